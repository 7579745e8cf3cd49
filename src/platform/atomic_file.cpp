#include "platform/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool fail(std::string* error, const std::string& what, int code)
{
    if (error)
        *error = what + ": " + std::strerror(code);
    return false;
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Writing past the file-size limit (RLIMIT_FSIZE) raises SIGXFSZ, whose default
// action ends the process. While a save runs, the signal is held back in this
// thread so that the write fails with EFBIG instead; one that arrived meanwhile
// is taken off before the old mask comes back.
class FileSizeSignalHold {
public:
    FileSizeSignalHold()
    {
        sigemptyset(&signal_);
        sigaddset(&signal_, SIGXFSZ);
        ::pthread_sigmask(SIG_BLOCK, &signal_, &previous_);
        sigset_t pending;
        sigemptyset(&pending);
        ::sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGXFSZ) == 1;
    }
    ~FileSizeSignalHold()
    {
        if (!wasPending_) {
            sigset_t pending;
            sigemptyset(&pending);
            ::sigpending(&pending);
            if (sigismember(&pending, SIGXFSZ) == 1) {
                const timespec now{0, 0};
                while (::sigtimedwait(&signal_, nullptr, &now) < 0 && errno == EINTR) {}
            }
        }
        ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    FileSizeSignalHold(const FileSizeSignalHold&) = delete;
    FileSizeSignalHold& operator=(const FileSizeSignalHold&) = delete;

private:
    sigset_t signal_{};
    sigset_t previous_{};
    bool wasPending_ = false;
};

// Creates a new file with a short hidden name in `folder` (".vyre-" and six
// letters or digits), so that even a target name of 255 bytes can be saved.
// `mode` goes through the umask, as for any new file.
int createTemporary(const std::string& folder, mode_t mode, std::string& name)
{
    static std::atomic<uint64_t> counter{0};
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    uint64_t seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    (static_cast<uint64_t>(::getpid()) << 32) ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix;
        for (int i = 0; i < 6; ++i) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            suffix += letters[(seed >> 33) % (sizeof letters - 1)];
        }
        name = (folder == "/" ? "" : folder) + "/.vyre-" + suffix;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool writeAll(int fd, const uint8_t* data, std::size_t left)
{
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// Makes the rename itself durable. A file system that cannot sync a folder
// (EINVAL) has nothing more to do.
bool syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    const int code = errno;
    ::close(fd);
    errno = code;
    return synced;
}

} // namespace

bool writeFileAtomic(const std::string& path, std::span<const uint8_t> bytes, std::string* error)
{
    const std::string folder = folderOf(path);

    // A replaced file keeps its permission bits; a new one gets 0666 less the umask.
    struct stat old {};
    const bool replacing = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const mode_t keptMode = old.st_mode & 07777;

    FileSizeSignalHold hold;
    std::string temporary;
    const int fd = createTemporary(folder, replacing ? (keptMode & 0600) : 0666, temporary);
    if (fd < 0)
        return fail(error, "cannot create a temporary file in " + folder, errno);

    const auto abandon = [&](const std::string& what) {
        const int code = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return fail(error, what, code);
    };
    if (!writeAll(fd, bytes.data(), bytes.size()))
        return abandon("cannot write " + path);
    if (replacing && ::fchmod(fd, keptMode) != 0)
        return abandon("cannot keep the permissions of " + path);
    if (::fsync(fd) != 0)
        return abandon("cannot flush " + path);
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return fail(error, "cannot flush " + path, code);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return fail(error, "cannot replace " + path, code);
    }
    if (!syncFolder(folder))
        return fail(error, "saved " + path + ", but cannot flush its folder", errno);
    return true;
}

bool writeFileAtomic(const std::string& path, const std::string& text, std::string* error)
{
    return writeFileAtomic(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                           error);
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace platform
