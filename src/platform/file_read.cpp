/*
 * Opens files through POSIX descriptors and keeps one only after the opened descriptor proves to
 * be a regular file. The readers then take a fixed-length start or a whole file under a size cap,
 * recording a ReadProblem instead of failing silently. Each reader goes through openRegular, then
 * readUpTo, and closes its descriptor itself. The bytes are cleared whenever the result is not ok,
 * so a caller sees either all the data or none.
 */
#include "platform/file_read.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Opens `path` for reading if it is a regular file. O_NONBLOCK keeps the open
// of a pipe without a writer from waiting; the type is checked on the opened
// descriptor, so a file swapped after a check cannot slip through.
int openRegular(const std::string& path, ReadProblem& problem, off_t* size = nullptr)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // A missing file or an unusable path component counts as NotFound; permission and every
        // other open error count as Unreadable.
        problem = (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG) ? ReadProblem::NotFound
                                                                                 : ReadProblem::Unreadable;
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        problem = ReadProblem::Unreadable;
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        problem = ReadProblem::NotRegularFile;
        return -1;
    }
    // The descriptor goes back to blocking mode for the reads; if the flags cannot be fetched, it
    // stays non-blocking.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (size)
        *size = info.st_size;
    problem = ReadProblem::None;
    return fd;
}

// Reads up to `count` bytes; false on a read error.
bool readUpTo(int fd, std::vector<uint8_t>& bytes, std::size_t count)
{
    // Sized to `count` first so that reads land directly in the vector; the loop retries
    // interrupted reads, stops at end of file and trims to the bytes actually read.
    bytes.resize(count);
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd, bytes.data() + got, count - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return true;
}

} // namespace

FileBytes readFileStart(const std::string& path, std::size_t count)
{
    FileBytes result;
    const int fd = openRegular(path, result.problem);
    if (fd < 0)
        return result;
    if (!readUpTo(fd, result.bytes, count))
        result.problem = ReadProblem::Unreadable;
    else if (result.bytes.size() < count)
        result.problem = ReadProblem::TooShort;
    ::close(fd);
    if (!result.ok())
        result.bytes.clear();
    return result;
}

FileBytes readRegularFile(const std::string& path, std::size_t limit)
{
    FileBytes result;
    off_t size = 0;
    const int fd = openRegular(path, result.problem, &size);
    if (fd < 0)
        return result;
    // With a 100-byte file and a 100-byte limit, 101 bytes are asked for; getting all 101 means
    // the file grew past the limit, so it is TooLarge.
    if (size < 0 || static_cast<uint64_t>(size) > limit) {
        result.problem = ReadProblem::TooLarge;
    } else {
        // Read one byte past the size the folder gave, to notice a file that grew.
        if (!readUpTo(fd, result.bytes, static_cast<std::size_t>(size) + 1))
            result.problem = ReadProblem::Unreadable;
        else if (result.bytes.size() > limit)
            result.problem = ReadProblem::TooLarge;
    }
    ::close(fd);
    if (!result.ok())
        result.bytes.clear();
    return result;
}

int openRegularFile(const std::string& path, ReadProblem& problem, long long* size)
{
    off_t length = 0;
    const int fd = openRegular(path, problem, &length);
    // The caller owns a returned descriptor and must close it.
    if (fd >= 0 && size)
        *size = static_cast<long long>(length);
    return fd;
}

ReadProblem checkReadableFile(const std::string& path)
{
    ReadProblem problem = ReadProblem::None;
    const int fd = openRegular(path, problem);
    if (fd >= 0)
        ::close(fd);
    return problem;
}

std::string describeReadProblem(ReadProblem problem)
{
    switch (problem) {
    case ReadProblem::None: return {};
    case ReadProblem::NotFound: return "not found";
    case ReadProblem::NotRegularFile: return "not a regular file";
    case ReadProblem::Unreadable: return "unreadable";
    case ReadProblem::TooShort: return "too short";
    case ReadProblem::TooLarge: return "too large";
    }
    // Reached only for a value outside the enumerators.
    return {};
}

} // namespace platform
