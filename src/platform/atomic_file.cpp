#include "platform/atomic_file.h"

#include "platform/file_read.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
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

// Follows symbolic links from `path` to the node a save writes (at most 40
// of them, as the system does). The last name need not exist.
bool resolveTarget(const std::string& path, std::string& target, std::string* error)
{
    target = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return true;
        std::string link(4096, '\0');
        const ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
        if (length < 0 || static_cast<std::size_t>(length) >= link.size())
            return fail(error, "cannot follow the link " + path, length < 0 ? errno : ENAMETOOLONG);
        link.resize(static_cast<std::size_t>(length));
        target = link[0] == '/' ? link : (folderOf(target) == "/" ? "" : folderOf(target)) + "/" + link;
    }
    return fail(error, "cannot follow the link " + path, ELOOP);
}

enum class Node { New, Regular, Stream, Refused };

// What a save to `path` meets: nothing yet (a new file at `target`, links
// followed), a regular file (`target` is its real path), a character device
// or pipe (written through `path` itself, which the system follows), or a
// node no save may touch.
Node findNode(const std::string& path, std::string& target, struct stat& info, std::string* error)
{
    if (::stat(path.c_str(), &info) != 0)
        return resolveTarget(path, target, error) ? Node::New : Node::Refused;
    if (S_ISDIR(info.st_mode))
        return fail(error, "cannot write " + path, EISDIR), Node::Refused;
    if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) {
        target = path;
        return Node::Stream;
    }
    if (!S_ISREG(info.st_mode)) {
        if (error)
            *error = "cannot write " + path + ": not a regular file, a character device or a pipe";
        return Node::Refused;
    }
    char* real = ::realpath(path.c_str(), nullptr);
    target = real ? std::string(real) : path;
    std::free(real);
    return Node::Regular;
}

} // namespace

struct AtomicFileWriter::State {
    std::string path;      // as given, for messages
    std::string target;    // the node written, links followed
    std::string temporary; // empty when writing straight into a device or pipe
    int fd = -1;
    bool replacing = false;
    mode_t keptMode = 0;
    FileSizeSignalHold hold;
};

AtomicFileWriter::AtomicFileWriter() = default;

AtomicFileWriter::~AtomicFileWriter() { abandon(); }

void AtomicFileWriter::abandon()
{
    if (!state_)
        return;
    if (state_->fd >= 0)
        ::close(state_->fd);
    if (!state_->temporary.empty())
        ::unlink(state_->temporary.c_str());
    state_.reset();
}

bool AtomicFileWriter::open(const std::string& path, std::string* error)
{
    abandon();
    auto state = std::make_unique<State>();
    state->path = path;
    struct stat old {};
    const Node node = findNode(path, state->target, old, error);
    if (node == Node::Refused)
        return false;
    const std::string& target = state->target;
    const bool exists = node == Node::Regular;
    if (node == Node::Stream) {
        // A device or a pipe takes the bytes as they come; a pipe nobody reads
        // is refused instead of waited on.
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0 && errno == ENXIO) {
            if (error)
                *error = "cannot write " + path + ": no program reads from the pipe";
            return false;
        }
        if (fd < 0)
            return fail(error, "cannot write " + path, errno);
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0)
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        state->fd = fd;
        state_ = std::move(state);
        return true;
    }

    // A replaced file keeps its permission bits; a new one gets 0666 less the umask.
    state->replacing = exists;
    state->keptMode = old.st_mode & 07777;
    const std::string folder = folderOf(target);
    state->fd = createTemporary(folder, exists ? (state->keptMode & 0600) : 0666, state->temporary);
    if (state->fd < 0) {
        const int code = errno;
        state->temporary.clear();
        return fail(error, "cannot write " + path, code);
    }
    state_ = std::move(state);
    return true;
}

bool AtomicFileWriter::write(std::span<const uint8_t> bytes, std::string* error)
{
    if (!state_)
        return fail(error, "cannot write", EBADF);
    if (writeAll(state_->fd, bytes.data(), bytes.size()))
        return true;
    const int code = errno;
    const std::string path = state_->path;
    abandon();
    return fail(error, "cannot write " + path, code);
}

bool AtomicFileWriter::write(const std::string& text, std::string* error)
{
    return write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error);
}

bool AtomicFileWriter::commit(std::string* error)
{
    if (!state_)
        return fail(error, "cannot write", EBADF);
    State& s = *state_;
    const std::string path = s.path;
    const auto failed = [&](const std::string& what) {
        const int code = errno;
        abandon();
        return fail(error, what, code);
    };
    if (s.temporary.empty()) {
        const int fd = s.fd;
        s.fd = -1;
        state_.reset();
        if (::close(fd) != 0)
            return fail(error, "cannot write " + path, errno);
        return true;
    }
    if (s.replacing && ::fchmod(s.fd, s.keptMode) != 0)
        return failed("cannot keep the permissions of " + path);
    if (::fsync(s.fd) != 0)
        return failed("cannot flush " + path);
    const int fd = s.fd;
    s.fd = -1;
    if (::close(fd) != 0)
        return failed("cannot flush " + path);
    if (::rename(s.temporary.c_str(), s.target.c_str()) != 0)
        return failed("cannot replace " + path);
    s.temporary.clear();
    const std::string folder = folderOf(s.target);
    state_.reset();
    if (!syncFolder(folder))
        return fail(error, "saved " + path + ", but cannot flush its folder", errno);
    return true;
}

namespace {

// Creates and removes a temporary file in `folder`: does it take new files?
bool folderTakesFiles(const std::string& folder, int& code)
{
    std::string temporary;
    const int fd = createTemporary(folder, 0600, temporary);
    if (fd < 0) {
        code = errno;
        return false;
    }
    ::close(fd);
    ::unlink(temporary.c_str());
    return true;
}

} // namespace

bool checkCanSave(const std::string& path, std::string* error)
{
    std::string target;
    struct stat info {};
    const Node node = findNode(path, target, info, error);
    if (node == Node::Refused)
        return false;
    if (node == Node::Stream)
        return true;
    int code = 0;
    if (!folderTakesFiles(folderOf(target), code))
        return fail(error, "cannot write " + path, code);
    return true;
}

bool makeOutputFolder(const std::string& path, std::string* error)
{
    // Each missing folder from the top down, so the reason is that of the
    // first one that cannot be made.
    std::string made;
    std::size_t from = 0;
    while (from <= path.size()) {
        std::size_t slash = path.find('/', from);
        if (slash == std::string::npos)
            slash = path.size();
        made = path.substr(0, slash);
        from = slash + 1;
        if (made.empty())
            continue;
        struct stat info {};
        if (::stat(made.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return fail(error, "cannot make " + path, ENOTDIR);
            continue;
        }
        if (::mkdir(made.c_str(), 0777) != 0 && errno != EEXIST)
            return fail(error, "cannot make " + path, errno);
    }
    int code = 0;
    if (!folderTakesFiles(path, code))
        return fail(error, "cannot make " + path, code);
    return true;
}

bool writeFileAtomic(const std::string& path, std::span<const uint8_t> bytes, std::string* error)
{
    AtomicFileWriter writer;
    return writer.open(path, error) && writer.write(bytes, error) && writer.commit(error);
}

bool writeFileAtomic(const std::string& path, const std::string& text, std::string* error)
{
    return writeFileAtomic(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                           error);
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    FileBytes file = readRegularFile(path, SIZE_MAX - 1);
    bytes = std::move(file.bytes);
    return file.ok();
}

} // namespace platform
