/*
 * Decides whether a run's progress line is shown, and writes it. Reached (in the header) counts
 * calls down and hands off to Check, which reads the clock, re-aims the countdown, holds lines
 * back until FirstAfterMs and then to one per EveryMs, keeps marks in recent_ for the rate over
 * roughly RecentMs, and asks wallClock_ for the end time. Text builds the line, and Done erases it
 * with a carriage return and a clear to the end of the line. The clock and output are given to the
 * second constructor, so tests can drive it; the destructor calls Done, so leaving scope erases
 * the line.
 */
#include "cli/progress_line.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unistd.h>

namespace cli {

namespace {

// The time of day `seconds` from now, with the weekday when that is not
// within the next day.
std::string TimeFromNow(double seconds)
{
    // The offset is capped at 1e9 seconds, so a huge or infinite estimate from a rate near zero
    // still makes a valid time_t.
    const std::time_t when = std::time(nullptr) + static_cast<std::time_t>(std::min(seconds, 1e9));
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    // Within 20 hours the time of day alone is clear; further ahead the weekday, day and month are
    // added.
    std::strftime(text, sizeof text, seconds < 20 * 3600 ? "%H:%M:%S" : "%a %d %b %H:%M", &local);
    return text;
}

// One steady clock, made on first use and shared by every line built with the three-argument
// constructor.
platform::Clock& SteadyTime()
{
    static platform::SteadyClock clock;
    return clock;
}

// Whether two descriptors are the same terminal.
bool SameTerminal(int a, int b)
{
    // ttyname may return a static buffer that the next call overwrites, so the first name is
    // copied before the second call.
    const char* first = ttyname(a);
    if (!first)
        return false;
    const std::string name = first;
    const char* second = ttyname(b);
    return second && name == second;
}

} // namespace

bool ProgressLine::Wanted()
{
    // A non-empty VYRE_PROGRESS overrides the terminal test: any value but "0" shows the line.
    if (const char* forced = std::getenv("VYRE_PROGRESS"); forced && *forced)
        return std::string(forced) != "0";
    // Shown only when stderr is a terminal and stdout is not that same terminal; stdout redirected
    // to a file or pipe leaves it shown.
    return isatty(STDERR_FILENO) == 1 && !(isatty(STDOUT_FILENO) == 1 && SameTerminal(STDOUT_FILENO, STDERR_FILENO));
}

ProgressLine::ProgressLine(const char* command, const char* unit, std::optional<int64_t> total)
    : ProgressLine(command, unit, total, Wanted(), SteadyTime(), stderr)
{}

ProgressLine::ProgressLine(const char* command, const char* unit, std::optional<int64_t> total, bool shown,
                           platform::Clock& clock, std::FILE* out, std::function<std::string(double)> wallClock)
    : command_(command),
      unit_(unit),
      total_(total),
      shown_(shown),
      clock_(&clock),
      out_(out),
      wallClock_(wallClock ? std::move(wallClock) : TimeFromNow)
{
    // The clock is read only when shown, so a hidden line never touches it.
    if (shown_)
        startMs_ = lastMs_ = clock_->milliseconds();
}

ProgressLine::~ProgressLine() { Done(); }

void ProgressLine::Check(int64_t n)
{
    const int64_t now = clock_->milliseconds();
    if (firstN_ < 0) {
        // The rate counts from the first step seen (a loaded world starts
        // at its own generation).
        firstN_ = n;
        recent_.push_back({n, now});
    }
    // Read the clock again after about 50 ms worth of calls.
    const int64_t calls = std::max<int64_t>(1, n - lastN_);
    const int64_t ms = std::max<int64_t>(1, now - lastMs_);
    // Example: 1000 steps over 10 ms since the last read gives 1000 * 50 / 10 = 5000 calls before
    // the next read, kept between 1 and 2^20.
    countdown_ = std::clamp<int64_t>(calls * 50 / ms, 1, int64_t{1} << 20);
    // No line before FirstAfterMs from the start, nor within EveryMs of the last line. Before the
    // first line, lastMs_ and lastN_ still advance, so the countdown follows the current pace;
    // after it, they stay at the last line written.
    if (now - startMs_ < FirstAfterMs || (written_ && now - lastMs_ < EveryMs)) {
        if (!written_) {
            lastMs_ = now;
            lastN_ = n;
        }
        return;
    }
    lastMs_ = now;
    lastN_ = n;
    recent_.push_back({n, now});
    // Old marks are dropped while the second one is still at least RecentMs old, so the front is
    // the newest mark at or beyond the window and two marks always remain.
    while (recent_.size() > 2 && now - recent_[1].ms >= RecentMs)
        recent_.pop_front();
    const Mark& from = recent_.front();
    // Example: 50000 steps since the front mark, 10000 ms ago, give 5000 a second; the max keeps a
    // zero span from dividing by zero.
    const double rate =
        1000.0 * static_cast<double>(n - from.n) / static_cast<double>(std::max<int64_t>(1, now - from.ms));
    std::string endsAt;
    // An end time is given only with a total, a positive rate and the run not yet at the total.
    if (total_ && rate > 0 && n < *total_)
        endsAt = wallClock_(static_cast<double>(*total_ - n) / rate);
    const std::string line = "\r" + Text(n, rate, endsAt) + "\033[K";
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fflush(out_);
    written_ = true;
}

void ProgressLine::Done()
{
    // written_ is reset, so a second call, such as the destructor's after an explicit Done, writes
    // nothing.
    if (!written_)
        return;
    written_ = false;
    std::fputs("\r\033[K", out_);
    std::fflush(out_);
}

std::string ProgressLine::Text(int64_t n, double rate, const std::string& endsAt) const
{
    std::string text = "vyre-cli " + command_ + ": " + unit_ + " " + std::to_string(n);
    if (total_ && *total_ > 0) {
        // Floor keeps 99.9% at 99 until the last step; the clamp keeps n past the total at 100.
        const auto percent =
            static_cast<int>(std::floor(100.0 * static_cast<double>(n) / static_cast<double>(*total_)));
        text += " of " + std::to_string(*total_) + " (" + std::to_string(std::clamp(percent, 0, 100)) + "%)";
    }
    char number[32];
    // From 100 a second up the rate has no decimals, below it one: 812345.2 prints 812345, 3.27
    // prints 3.3.
    std::snprintf(number, sizeof number, rate >= 100 ? "%.0f" : "%.1f", rate);
    text += std::string(", ") + number + " " + unit_ + "s/s";
    if (!endsAt.empty())
        text += ", ends about " + endsAt;
    return text;
}

} // namespace cli
