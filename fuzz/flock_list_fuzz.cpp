// Flock lists ".fnz": any bytes read without a crash; the items written and
// read again are the same items (line breaks inside an item become blanks).

#include "flock3d/bird_file.h"
#include "input_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    using namespace flock3d;
    const std::string path = fuzzing::WriteInput(data, size, "input.fnz");
    std::vector<std::string> items;
    fuzzing::Check(ReadFlockList(path, items), "a small regular file is always read");
    std::vector<std::string> expected = items;
    for (auto& item : expected)
        std::replace_if(
            item.begin(), item.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    fuzzing::Check(ParseFlockList(FormatFlockList(items)) == expected, "write then read gives the items");
    return 0;
}
