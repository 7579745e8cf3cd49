#pragma once

#include <csignal>
#include <sys/resource.h>

namespace testing_support {

// Makes every write beyond `bytes` fail while in scope, even for root, for whom
// a read-only folder is no obstacle. Such a write raises SIGXFSZ, which is left
// at its default action (ending the process) so that a test also proves the
// code under test survives it. Used to prove that a failed save leaves the old
// file intact.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

} // namespace testing_support
