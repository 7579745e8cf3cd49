// The colour file "L_colors.clr": read, and a set that was read writes back
// to the same first sixteen bytes.

#include "ca2d/colour_file.h"
#include "input_file.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // A set comes back exactly when the input holds at least ColourFileSize bytes, and shorter
    // input gives none.
    const std::string path = fuzzing::WriteInput(data, size, "input.clr");
    const auto colours = ca2d::ReadColourFile(path);
    fuzzing::Check(colours.has_value() == (size >= ca2d::ColourFileSize), "a set is read exactly from 16 bytes on");
    if (!colours)
        return 0;
    const std::string back = (fuzzing::InputFolder() / "back.clr").string();
    fuzzing::Check(ca2d::WriteColourFile(back, *colours), "a set that was read can be written");
    // Only the first ColourFileSize bytes of the written file are read and compared with the same
    // bytes of the input, so any input bytes past that size go unchecked.
    std::ifstream in(back, std::ios::binary);
    char written[ca2d::ColourFileSize] = {};
    in.read(written, sizeof written);
    fuzzing::Check(in.gcount() == static_cast<std::streamsize>(sizeof written) &&
                       std::memcmp(written, data, sizeof written) == 0,
                   "the written bytes are the bytes read");
    return 0;
}
