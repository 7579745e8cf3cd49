#pragma once

// Reading outside files with a reason when it fails: a missing file, a folder
// or pipe given where a file belongs, a file the user may not read, and a
// file that is too short are different messages.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class ReadProblem { None, NotFound, NotRegularFile, Unreadable, TooShort, TooLarge };

struct FileBytes {
    std::vector<uint8_t> bytes;
    ReadProblem problem = ReadProblem::None;
    bool ok() const { return problem == ReadProblem::None; }
};

// Reads the first `count` bytes of a regular file (bytes after them are left
// unread). TooShort when the file holds fewer. Never blocks on a pipe or a
// device: only regular files are opened for reading.
FileBytes readFileStart(const std::string& path, std::size_t count);

// Reads a whole regular file, refusing one larger than `limit` bytes
// (TooLarge then).
FileBytes readRegularFile(const std::string& path, std::size_t limit);

// Opens `path` for reading if it is a regular file, without waiting on a pipe
// or a device; -1 and the reason otherwise. `size` gets the file's length.
int openRegularFile(const std::string& path, ReadProblem& problem, long long* size = nullptr);

// Checks that `path` names a regular file this process may read.
ReadProblem checkReadableFile(const std::string& path);

// "not found", "not a regular file", "unreadable", "too short", "too large";
// empty for None.
std::string describeReadProblem(ReadProblem problem);

} // namespace platform
