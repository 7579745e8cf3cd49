#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Every save goes through here. What a save does depends on what stands at
// its path (symbolic links are followed to the node they name, which is then
// replaced):
//   - nothing, or a regular file: the bytes go to a temporary file in the
//     same folder, flushed to disk, renamed over the path, and the folder is
//     flushed. Either the new file is complete or the old one is untouched,
//     and no temporary file is left behind. A replaced file keeps its
//     permission bits; a new one gets 0666 less the umask;
//   - a character device or a pipe: the bytes are written straight into it
//     (a pipe nobody reads is refused at once, never waited on);
//   - a folder or any other node: refused.
// Failures return false and set `error` when given ("cannot write PATH: why",
// naming the path once), a file-size limit included: that never ends the
// process.
class AtomicFileWriter {
public:
    AtomicFileWriter();
    ~AtomicFileWriter(); // abandons a save not committed
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool open(const std::string& path, std::string* error = nullptr);
    // Appends; a failure abandons the save.
    bool write(std::span<const uint8_t> bytes, std::string* error = nullptr);
    bool write(const std::string& text, std::string* error = nullptr);
    // Puts the new file in place.
    bool commit(std::string* error = nullptr);
    bool isOpen() const { return state_ != nullptr; }

private:
    void abandon();
    struct State;
    std::unique_ptr<State> state_;
};

// Whether a save to `path` could be made now, checked without touching what
// stands there: a new or regular file needs a folder that takes a new file
// (tried with a temporary file, removed at once); a device or pipe is taken
// as it is; a folder or any other node is refused. False and the reason
// ("cannot write PATH: why") otherwise.
bool checkCanSave(const std::string& path, std::string* error = nullptr);

// Makes the folder `path` (and the folders above it) and checks that it takes
// new files. False and the reason ("cannot make PATH: why") otherwise.
bool makeOutputFolder(const std::string& path, std::string* error = nullptr);

// One whole save through AtomicFileWriter.
bool writeFileAtomic(const std::string& path, std::span<const uint8_t> bytes, std::string* error = nullptr);
bool writeFileAtomic(const std::string& path, const std::string& text, std::string* error = nullptr);

// Reads a whole regular file; false when it cannot be opened or read, or is
// not a regular file (a pipe or a device is never waited on).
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
