#pragma once

// The progress line of a long run: once a run has gone on for a second, one
// line on stderr, rewritten in place at most four times a second, tells the
// generation (or frame) reached, the rate, and when the run should end:
//
//   vyre-cli ants: generation 1200000 of 5000000 (24%), 812345 generations/s, ends about 20:31:05
//
// The rate is the one of the last ten seconds or so, and the end is told by
// it: a flight whose birds multiply slows as it goes, and the rate since the
// start would promise an end long before the real one.
//
// It is shown only where someone watches it: stderr a terminal and stdout
// not the same screen (the per-generation lines would break it up). The
// environment variable VYRE_PROGRESS=1 shows it anyway, VYRE_PROGRESS=0 never.
// The line is erased when the run ends.

#include "platform/clock.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace cli {

class ProgressLine {
public:
    // Milliseconds after the start before the first line, and between lines.
    static constexpr int64_t FirstAfterMs = 1000;
    static constexpr int64_t EveryMs = 250;
    // How far back the rate looks.
    static constexpr int64_t RecentMs = 10000;

    // For a command's run on the real terminal: `unit` is "generation" or
    // "frame"; `total` the planned number, when the run has one.
    ProgressLine(const char* command, const char* unit, std::optional<int64_t> total);
    // With the terminal decided, the clock and the output given (for tests).
    // `wallClock` turns seconds from now into the time of day shown.
    ProgressLine(const char* command, const char* unit, std::optional<int64_t> total, bool shown,
                 platform::Clock& clock, std::FILE* out, std::function<std::string(double)> wallClock = {});
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // The run has reached generation `n`. Cheap when nothing is shown, and
    // reads the clock only about every 50 ms when something is.
    void Reached(int64_t n)
    {
        if (!shown_ || --countdown_ > 0)
            return;
        Check(n);
    }
    // The run is over: the line, if one was written, is erased.
    void Done();

    // Whether this run's line is to be shown, by the rules above.
    static bool Wanted();
    // The line itself, for `n` reached at `rate` a second, the run to end at
    // `endsAt` (empty: not known).
    std::string Text(int64_t n, double rate, const std::string& endsAt) const;

private:
    void Check(int64_t n);

    std::string command_, unit_;
    std::optional<int64_t> total_;
    bool shown_;
    platform::Clock* clock_;
    std::FILE* out_;
    std::function<std::string(double)> wallClock_;
    int64_t startMs_ = 0, lastMs_ = 0, lastN_ = 0, firstN_ = -1, countdown_ = 1;
    bool written_ = false;
    // Where the run was at the first step seen and at each line written
    // since, back to RecentMs before the last one.
    struct Mark {
        int64_t n, ms;
    };
    std::deque<Mark> recent_;
};

} // namespace cli
