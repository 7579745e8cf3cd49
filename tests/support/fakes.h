#pragma once

// Test doubles of the platform seams. Engines and windows under test get these
// instead of the Qt-backed services, so a test never waits on a real dialog,
// a real clock or the event loop.

#include "platform/clock.h"
#include "platform/data_error_sink.h"
#include "platform/dialogs.h"
#include "platform/pump.h"
#include "platform/random.h"
#include "platform/services.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// Counts calls; runs `onPump` (if set) with the running count, for example to
// press Stop after N generations.
class CountingPump final : public platform::Pump {
public:
    void processPendingEvents() override
    {
        ++calls;
        if (onPump)
            onPump(calls);
    }
    int calls = 0;
    std::function<void(int)> onPump;
};

class InstantClock final : public platform::Clock {
public:
    int64_t milliseconds() override { return now; }
    void sleep(int ms) override
    {
        now += ms;
        slept += ms;
    }
    int64_t now = 0;
    int64_t slept = 0;
};

class RecordingDataErrors final : public platform::DataErrorSink {
public:
    struct Report {
        std::string text;
        int position;
    };
    void reportDataError(const std::string& text, int position) override { reports.push_back({text, position}); }
    std::vector<Report> reports;
};

// Records every dialog shown and answers from queues. A dialog for which no
// answer was queued is a test failure (a message box is answered Ok / Yes by
// default only when `acceptMessages` is set).
class ScriptedDialogs final : public platform::Dialogs {
public:
    platform::Answer message(const platform::MessageRequest& request) override;
    bool question(const std::string& text) override;
    std::optional<std::string> openFile(const platform::FileRequest& request) override;
    std::optional<std::string> saveFile(const platform::FileRequest& request) override;
    std::optional<uint32_t> chooseColour(uint32_t initial, bool full) override;

    // What was shown, in order.
    std::vector<platform::MessageRequest> messages;
    std::vector<std::string> questions;
    std::vector<platform::FileRequest> openRequests;
    std::vector<platform::FileRequest> saveRequests;

    // Answers, consumed front first.
    std::deque<platform::Answer> messageAnswers;
    std::deque<bool> questionAnswers;
    std::deque<std::optional<std::string>> openAnswers;
    std::deque<std::optional<std::string>> saveAnswers;
    std::deque<std::optional<uint32_t>> colourAnswers;

    // When true, a message box without a queued answer is answered Ok
    // (or Cancel for a confirmation) instead of failing the test.
    bool acceptMessages = true;

    std::vector<std::string> messageTexts() const;
};

// Help, shell, sound and screen recorders.
class RecordingHelp final : public platform::Help {
public:
    void showContext(const std::string& helpFile, int context) override { opened.push_back({helpFile, context}); }
    std::vector<std::pair<std::string, int>> opened;
};

class RecordingShell final : public platform::Shell {
public:
    struct Call {
        std::string file, parameters, folder;
        int showMode;
    };
    bool open(const std::string& file, const std::string& parameters, const std::string& folder, int showMode) override
    {
        calls.push_back({file, parameters, folder, showMode});
        return opens;
    }
    std::vector<Call> calls;
    bool opens = true; // what open() answers: false plays a desktop without a viewer
};

class SilentSound final : public platform::Sound {
public:
    bool available() override { return false; }
    bool play(const std::string& wavPath) override
    {
        played.push_back(wavPath);
        return false;
    }
    std::vector<std::string> played;
};

class FixedScreen final : public platform::Screen {
public:
    explicit FixedScreen(int depth = 24) : depth(depth) {}
    int colourDepth() override { return depth; }
    int depth;
};

// Everything a window test needs, wired into a platform::Services.
struct FakeServices {
    CountingPump pump;
    platform::Random* random = nullptr; // set by the test to script the draws
    platform::Random seededRandom{1};   // used when `random` is not set
    InstantClock clock;
    ScriptedDialogs dialogs;
    RecordingDataErrors dataErrors;
    RecordingHelp help;
    RecordingShell shell;
    SilentSound sound;
    FixedScreen screen;

    platform::Services services();
};

} // namespace testing_support
