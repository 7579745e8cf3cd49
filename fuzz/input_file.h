#pragma once

// The readers take a path, so every fuzz input goes through a real file in a
// folder of this fuzzing process's own (in /dev/shm when there is one),
// rewritten for each input and removed when the process ends. Also the
// do-nothing doubles of the seams a reader reports through.

#include "platform/data_error_sink.h"
#include "platform/dialogs.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fuzzing {

inline const std::filesystem::path& InputFolder()
{
    namespace fs = std::filesystem;
    static const fs::path folder = [] {
        std::error_code error;
        const fs::path base = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path made = base / ("vyre-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(made, error);
        return made;
    }();
    static const struct Remover {
        ~Remover()
        {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } remover;
    return folder;
}

// Writes `data` to the file `name` in the input folder and returns its path.
inline std::string WriteInput(const uint8_t* data, std::size_t size, const std::string& name)
{
    const std::string path = (InputFolder() / name).string();
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

// A property the reader's header promises; a broken one is a finding like a crash.
inline void Check(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

class IgnoredDataErrors final : public platform::DataErrorSink {
public:
    void reportDataError(const std::string&, int) override {}
};

// Answers every message with Ok and cancels every file and colour dialog.
class CancellingDialogs final : public platform::Dialogs {
public:
    platform::Answer message(const platform::MessageRequest&) override { return platform::Answer::Ok; }
    bool question(const std::string&) override { return false; }
    std::optional<std::string> openFile(const platform::FileRequest&) override { return std::nullopt; }
    std::optional<std::string> saveFile(const platform::FileRequest&) override { return std::nullopt; }
    std::optional<uint32_t> chooseColour(uint32_t, bool) override { return std::nullopt; }
};

} // namespace fuzzing
