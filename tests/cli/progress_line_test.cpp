// The progress line of a long run, with a fake terminal and a fake clock:
// nothing in the first second or off a terminal, then at most four lines a
// second, erased at the end; and the line's words.

#include "cli/progress_line.h"
#include "support/cli_run.h"
#include "support/fakes.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using cli::ProgressLine;

// What the line wrote into memory.
class Written {
public:
    Written() : file_(open_memstream(&data_, &size_)) {}
    ~Written()
    {
        std::fclose(file_);
        std::free(data_);
    }
    std::FILE* file() { return file_; }
    std::string text()
    {
        std::fflush(file_);
        return std::string(data_, size_);
    }
    // The lines shown, one a carriage return (the erasing one left out).
    std::vector<std::string> lines()
    {
        std::vector<std::string> shown;
        const std::string all = text();
        for (std::size_t at = all.find('\r'); at != std::string::npos;) {
            const std::size_t next = all.find('\r', at + 1);
            const std::string line = all.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
            if (line != "\033[K")
                shown.push_back(line);
            at = next;
        }
        return shown;
    }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_;
};

std::string InSeconds(double seconds) { return "in " + std::to_string(static_cast<int>(seconds)) + "s"; }

// Runs `steps` generations of `msEach` milliseconds each.
void Generations(ProgressLine& line, testing_support::InstantClock& clock, int64_t steps, int64_t msEach)
{
    for (int64_t n = 1; n <= steps; ++n) {
        clock.now += msEach;
        line.Reached(n);
    }
}

TEST(ProgressLine, ALongRunOnATerminalShowsAtMostFourLinesASecondAndErasesThem)
{
    const struct {
        const char* name;
        int64_t steps, msEach;
        int lowest, highest; // lines shown
    } cases[] = {
        {"shorter than a second", 900, 1, 0, 0},
        {"five seconds, a generation a millisecond", 5000, 1, 14, 17},
        {"twenty seconds, slow generations", 40, 500, 19, 39},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::InstantClock clock;
        Written out;
        {
            ProgressLine line("ants", "generation", c.steps, true, clock, out.file(), InSeconds);
            Generations(line, clock, c.steps, c.msEach);
            const auto lines = out.lines();
            EXPECT_GE(static_cast<int>(lines.size()), c.lowest);
            EXPECT_LE(static_cast<int>(lines.size()), c.highest);
            line.Done();
        }
        const std::string all = out.text();
        if (c.highest == 0)
            EXPECT_EQ(all, "");
        else
            EXPECT_EQ(all.substr(all.size() - 4), "\r\033[K"); // erased at the end, once
    }
}

TEST(ProgressLine, AFastRunReadsTheClockRarelyAndStillShowsItsLines)
{
    // A clock that counts its readings and moves a microsecond a generation.
    class CountingClock final : public platform::Clock {
    public:
        int64_t milliseconds() override
        {
            ++readings;
            return n / 1000;
        }
        void sleep(int) override {}
        int64_t n = 0, readings = 0;
    } clock;
    Written out;
    ProgressLine line("ants", "generation", std::nullopt, true, clock, out.file(), InSeconds);
    for (clock.n = 1; clock.n <= 3'000'000; ++clock.n)
        line.Reached(clock.n);
    EXPECT_LT(clock.readings, 3'000'000 / 1000);
    EXPECT_GE(out.lines().size(), 6u); // two seconds after the first: eight at most
    EXPECT_LE(out.lines().size(), 9u);
}

TEST(ProgressLine, ARunThatSlowsDownIsToldTheRateItHasNow)
{
    // Five seconds at a generation a millisecond, then thirty at ten
    // milliseconds each (a flock that grew): the line tells 100 a second and
    // the end that follows from it, not the mean since the start.
    testing_support::InstantClock clock;
    Written out;
    ProgressLine line("flock3d", "frame", 20000, true, clock, out.file(), InSeconds);
    int64_t n = 0;
    for (; n < 5000; ++n) {
        clock.now += 1;
        line.Reached(n + 1);
    }
    for (; n < 8000; ++n) {
        clock.now += 10;
        line.Reached(n + 1);
    }
    const auto lines = out.lines();
    ASSERT_FALSE(lines.empty());
    long long at = 0;
    ASSERT_EQ(std::sscanf(lines.back().c_str(), "vyre-cli flock3d: frame %lld", &at), 1) << lines.back();
    EXPECT_EQ(lines.back(), "vyre-cli flock3d: frame " + std::to_string(at) + " of 20000 (" +
                                std::to_string(at * 100 / 20000) + "%), 100 frames/s, ends about " +
                                InSeconds(static_cast<double>(20000 - at) / 100) + "\033[K");
}

TEST(ProgressLine, OffATerminalNothingIsWritten)
{
    testing_support::InstantClock clock;
    Written out;
    {
        ProgressLine line("grf", "generation", 10000, false, clock, out.file(), InSeconds);
        Generations(line, clock, 10000, 1);
    }
    EXPECT_EQ(out.text(), "");
}

TEST(ProgressLine, TheLineNamesTheStepTheRateAndTheEnd)
{
    testing_support::InstantClock clock;
    Written out;
    {
        ProgressLine line("ants", "generation", 5000, true, clock, out.file(), InSeconds);
        Generations(line, clock, 2500, 1); // a thousand a second
        const auto lines = out.lines();
        ASSERT_FALSE(lines.empty());
        long long n = 0;
        ASSERT_EQ(std::sscanf(lines.back().c_str(), "vyre-cli ants: generation %lld", &n), 1) << lines.back();
        EXPECT_EQ(lines.back(), "vyre-cli ants: generation " + std::to_string(n) + " of 5000 (" +
                                    std::to_string(n * 100 / 5000) + "%), 1000 generations/s, ends about " +
                                    InSeconds(static_cast<double>(5000 - n) / 1000) + "\033[K");
    }
    const struct {
        const char* unit;
        std::optional<int64_t> total;
        int64_t n;
        double rate;
        const char* endsAt;
        const char* expected;
    } cases[] = {
        {"frame", std::nullopt, 12, 2.54, "", "vyre-cli x: frame 12, 2.5 frames/s"},
        {"generation", 3, 1, 812345.4, "20:31:05",
         "vyre-cli x: generation 1 of 3 (33%), 812345 generations/s, ends about 20:31:05"},
        {"generation", 0, 0, 0, "", "vyre-cli x: generation 0, 0.0 generations/s"},
    };
    for (const auto& c : cases) {
        testing_support::InstantClock still;
        const ProgressLine line("x", c.unit, c.total, false, still, out.file());
        EXPECT_EQ(line.Text(c.n, c.rate, c.endsAt), c.expected);
    }
}

TEST(ProgressLine, TheEnvironmentForcesTheLineOnOrOff)
{
    // Tests never run on a terminal, so unset means off here.
    ::unsetenv("VYRE_PROGRESS");
    EXPECT_FALSE(ProgressLine::Wanted());
    ::setenv("VYRE_PROGRESS", "1", 1);
    EXPECT_TRUE(ProgressLine::Wanted());
    ::setenv("VYRE_PROGRESS", "0", 1);
    EXPECT_FALSE(ProgressLine::Wanted());
    ::unsetenv("VYRE_PROGRESS");
}

// The command wires its line in: a run of a few seconds, told that stderr is
// a terminal, shows lines and leaves none behind.
class ProgressLineCli : public testing_support::TempFolderTest {};

TEST_F(ProgressLineCli, ALongRunToldItIsOnATerminalShowsItsLineAndErasesIt)
{
    ::setenv("VYRE_PROGRESS", "1", 1);
    const auto o = testing_support::RunCli(VYRE_CLI, "ants --seed 1 --generations 5000000", dir, "/dev/null");
    ::unsetenv("VYRE_PROGRESS");
    ASSERT_EQ(o.status, 0);
    ASSERT_EQ(o.err.size(), 1u); // rewritten in place: no line end
    const std::string& err = o.err[0];
    EXPECT_EQ(err.rfind("\rvyre-cli ants: generation ", 0), 0u) << err;
    EXPECT_NE(err.find(" of 5000000 ("), std::string::npos) << err;
    EXPECT_NE(err.find(" generations/s, ends about "), std::string::npos) << err;
    EXPECT_EQ(err.substr(err.size() - 4), "\r\033[K");
}

} // namespace
