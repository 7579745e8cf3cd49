#pragma once

// The fixture the 3-D file tests share: a temporary folder, a universe of 10
// and a Life pattern to read into.

#include "ca3d/lif_reader.h"
#include "ca3d/universe.h"
#include "support/fakes.h"
#include "support/temp_folder.h"
#include "test_helpers.h"

#include <string>
#include <vector>

namespace ca3d_test {

inline std::string Fixture(const char* name) { return std::string(VYRE_FIXTURES) + "/" + name; }

class UniverseFiles : public testing_support::TempFolderTest {
protected:
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) { return write(name, bytes); }
    static std::vector<uint8_t> Read(const std::string& path) { return read(path); }
    static std::vector<uint8_t> Counting(std::size_t n)
    {
        std::vector<uint8_t> bytes(n);
        for (std::size_t i = 0; i < n; ++i)
            bytes[i] = static_cast<uint8_t>(i % 251 + 1);
        return bytes;
    }

    platform::Random random{42};
    ca3d::Universe3D u{random};
    ca3d::LifPattern pattern;
    testing_support::RecordingDataErrors errors;
};

} // namespace ca3d_test
