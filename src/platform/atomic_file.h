#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Writes `bytes` to a temporary file in the target's folder, flushes it to disk,
// renames it over `path` and flushes the folder. Either the new file is complete
// or the old one is untouched, and no temporary file is left behind. A replaced
// file keeps its permission bits; a new one gets 0666 less the umask. Returns
// false (and sets `error` when given) on any failure, a file-size limit included:
// that never ends the process.
bool writeFileAtomic(const std::string& path, std::span<const uint8_t> bytes, std::string* error = nullptr);
bool writeFileAtomic(const std::string& path, const std::string& text, std::string* error = nullptr);

// Reads a whole file; false when it cannot be opened or read.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes);

// Little-endian field access for binary layouts written field by field.
inline void putInt32LE(uint8_t* at, int32_t value)
{
    const auto u = static_cast<uint32_t>(value);
    at[0] = static_cast<uint8_t>(u);
    at[1] = static_cast<uint8_t>(u >> 8);
    at[2] = static_cast<uint8_t>(u >> 16);
    at[3] = static_cast<uint8_t>(u >> 24);
}
inline int32_t getInt32LE(const uint8_t* at)
{
    return static_cast<int32_t>(uint32_t{at[0]} | (uint32_t{at[1]} << 8) | (uint32_t{at[2]} << 16) |
                                (uint32_t{at[3]} << 24));
}

} // namespace platform
