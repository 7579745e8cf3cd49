// vyre-cli flock25d run as a user would: count lines, exit status, dumps,
// rendered pictures and saved bird files.

#include "support/cli_run.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Outcome = testing_support::CliOutcome;

std::string Bytes(const fs::path& path) { return testing_support::ReadFile(path); }
std::vector<std::string> Lines(const fs::path& path) { return testing_support::ReadLines(path); }

// The sample frenzy shipped into the program folder.
const fs::path Samples = (fs::path(VYRE_FIXTURES) / "../../../assets/frenzy").lexically_normal();

class Flock25dCli : public testing_support::TempFolderTest {
protected:
    Outcome Run(const std::string& arguments)
    {
        return testing_support::RunCli(VYRE_CLI, "flock25d " + arguments, dir);
    }
    static std::string Quoted(const fs::path& path) { return testing_support::ShellQuoted(path); }
    std::string Path(const std::string& name) const { return Quoted(dir / name); }
    static std::string Sample(const std::string& name) { return Quoted(Samples / name); }
    static std::string Frenzy() { return "--list " + Sample("Frenzy.fnz") + " --dir " + Quoted(Samples); }
};

} // namespace

// The same arguments and seed give the same lines, dump and picture, byte for
// byte; the lines are numbered from 1 and end with the stop line.
TEST_F(Flock25dCli, SeededRunsReplayByteForByte)
{
    const std::string args = "--scenario predatorenzy " + Frenzy() + " --seed 9 --frames 40 --render-frame 30";
    const Outcome a = Run(args + " --dump " + Path("a.txt") + " --render " + Path("a.png"));
    const Outcome b = Run(args + " --dump " + Path("b.txt") + " --render " + Path("b.png"));
    ASSERT_EQ(a.status, 0) << (a.err.empty() ? "" : a.err[0]);
    ASSERT_EQ(a.out.size(), 41u);
    EXPECT_EQ(a.out.front().substr(0, 2), "1 ");
    EXPECT_EQ(a.out.back(), "stop frames 40");
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(Bytes(dir / "a.txt"), Bytes(dir / "b.txt"));
    EXPECT_EQ(Bytes(dir / "a.png"), Bytes(dir / "b.png"));
    EXPECT_EQ(Bytes(dir / "a.png").substr(1, 3), "PNG");
    // 57 birds of three flocks and one hunter line per frame.
    const std::vector<std::string> dump = Lines(dir / "a.txt");
    ASSERT_EQ(dump.size(), 40u * 58u);
    EXPECT_EQ(dump[57].substr(0, 7), "hunter ");
    std::istringstream bird(dump[0]);
    std::vector<std::string> fields{std::istream_iterator<std::string>(bird), std::istream_iterator<std::string>()};
    EXPECT_EQ(fields.size(), 16u);
    EXPECT_EQ(fields[0], "0");
    EXPECT_EQ(fields[14], "1"); // still prey
}

TEST_F(Flock25dCli, CountsOfTheFlatScenarios)
{
    const Outcome o = Run("--scenario mazepole --birds 150 --seed 1 --frames 2");
    ASSERT_EQ(o.status, 0);
    EXPECT_EQ(o.out, (std::vector<std::string>{"1 0 0 99 0", "2 0 0 99 0", "stop frames 2"}));
}

// A Birds eye start takes four draws a bird and a frame none: a draws file
// holds the whole flight, and running out of draws is an error.
TEST_F(Flock25dCli, DrawsFileReplaysTheStart)
{
    {
        std::ofstream draws(dir / "draws.txt");
        for (int i = 0; i < 8; ++i)
            draws << (i % 4 < 2 ? "0.5\n" : "0.99\n");
    }
    const Outcome o =
        Run("--scenario birdseye --birds 2 --draws " + Path("draws.txt") + " --frames 1 --dump " + Path("d.txt"));
    ASSERT_EQ(o.status, 0);
    // X = 201, Y = 199, heading (1, 1) / sqrt 2; after a frame alone with the
    // other: 90 % kept.
    const std::vector<std::string> dump = Lines(dir / "d.txt");
    ASSERT_EQ(dump.size(), 2u);
    EXPECT_EQ(dump[0], dump[1]);
    EXPECT_EQ(dump[0].substr(0, 4), "205.");

    const Outcome short_ = Run("--scenario birdseye --birds 3 --draws " + Path("draws.txt") + " --frames 1");
    EXPECT_EQ(short_.status, 2);
    EXPECT_EQ(short_.err.size(), 1u);
}

TEST_F(Flock25dCli, LoadAndSaveWithoutFlying)
{
    const Outcome o =
        Run("--scenario birdseye --bird " + Sample("Blue Jay.brd") + " --frames 0 --save-bird " + Path("copy.brd"));
    ASSERT_EQ(o.status, 0);
    EXPECT_TRUE(o.out.empty());
    EXPECT_EQ(Bytes(dir / "copy.brd"), Bytes(Samples / "Blue Jay.brd"));
}

// A bird file that ends early is refused whole: one line naming where it
// ends, status 2, nothing saved.
TEST_F(Flock25dCli, AShortBirdFileIsRefusedAndNothingIsSaved)
{
    const std::string whole = Bytes(Samples / "Blue Jay.brd");
    std::size_t at = 0;
    for (int line = 0; line < 15; ++line)
        at = whole.find('\n', at) + 1;
    {
        std::ofstream(dir / "Short.brd", std::ios::binary) << whole.substr(0, at);
    }
    const Outcome o =
        Run("--scenario birdseye --bird " + Path("Short.brd") + " --frames 0 --save-bird " + Path("copy.brd"));
    EXPECT_EQ(o.status, 2);
    ASSERT_EQ(o.err.size(), 1u);
    EXPECT_NE(o.err[0].find("Short.brd ends after line 15"), std::string::npos) << o.err[0];
    EXPECT_FALSE(fs::exists(dir / "copy.brd"));
}

TEST_F(Flock25dCli, BadArgumentsSayWhyInOneLine)
{
    {
        std::ofstream(dir / "empty.fnz") << "nothing.brd\r\n";
    }
    const char* cases[] = {
        "",
        "--scenario sideways",
        "--scenario birdseye --birds 0",
        "--scenario birdseye --canvas 99x400",
        "--scenario centersinn --scale 9",
        "--scenario birdseye --seed 1 --draws x.txt",
        "--scenario birdseye --render picture.gif",
        "--scenario flyrenzy",
        "--scenario birdseye --bird missing.brd",
        "--scenario birdseye --frames",
        "--scenario birdseye --wings 2",
    };
    for (const char* args : cases) {
        const Outcome o = Run(args);
        EXPECT_EQ(o.status, 2) << args;
        EXPECT_EQ(o.err.size(), 1u) << args;
        EXPECT_TRUE(o.out.empty()) << args;
    }
    const Outcome none = Run("--scenario feedrenzy --list " + Path("empty.fnz") + " --dir " + Path(""));
    EXPECT_EQ(none.status, 2);
    ASSERT_EQ(none.err.size(), 1u);
    EXPECT_NE(none.err[0].find("nothing.brd not found"), std::string::npos);
}

// The dump is streamed to its file: with the address space the command needs
// for a short run plus 48 MB, a run whose dump is far larger (over 80 MB)
// still completes, and the file holds every frame.
TEST_F(Flock25dCli, ADumpLargerThanMemoryIsStreamed)
{
    const auto run = [&](std::size_t megabytes, int frames) {
        const std::string command = "cd " + Quoted(dir) + " && prlimit --as=" + std::to_string(megabytes << 20) + " '" +
                                    VYRE_CLI + "' flock25d --scenario birdseye --seed 1 --birds 99 --frames " +
                                    std::to_string(frames) + " --dump " + Path("dump.txt") + " >/dev/null 2>" +
                                    Path("err.txt");
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
    };
    std::size_t base = 64;
    while (base < 4096 && !run(base, 10))
        base += 16;
    ASSERT_LT(base, 4096u) << Bytes(dir / "err.txt");
    EXPECT_TRUE(run(base + 48, 12000)) << Bytes(dir / "err.txt");
    EXPECT_GT(fs::file_size(dir / "dump.txt"), std::uintmax_t{80} << 20);
}

// A flight kept with --state-out goes on with --state-in exactly as the whole
// flight went on: the same birds after every frame, in every kind of
// scenario; the kept state names the frames flown in all.
TEST_F(Flock25dCli, AKeptFlightGoesOnAsTheWholeFlightDid)
{
    const std::string scenarios[] = {"mazepole", "centersinn", "predatorenzy " + Frenzy()};
    for (const std::string& scenario : scenarios) {
        SCOPED_TRACE(scenario);
        const std::string start = "--scenario " + scenario + " --seed 4 --canvas 320x280";
        const Outcome whole = Run(start + " --frames 50 --dump " + Path("whole.txt"));
        const Outcome first = Run(start + " --frames 20 --state-out " + Path("kept.dxstate"));
        const Outcome rest = Run("--state-in " + Path("kept.dxstate") + " --frames 30 --dump " + Path("rest.txt") +
                                 " --state-out " + Path("end.dxstate"));
        ASSERT_EQ(whole.status, 0) << (whole.err.empty() ? "" : whole.err[0]);
        ASSERT_EQ(first.status, 0) << (first.err.empty() ? "" : first.err[0]);
        ASSERT_EQ(rest.status, 0) << (rest.err.empty() ? "" : rest.err[0]);
        const std::vector<std::string> all = Lines(dir / "whole.txt"), tail = Lines(dir / "rest.txt");
        ASSERT_FALSE(tail.empty());
        ASSERT_GT(all.size(), tail.size());
        EXPECT_TRUE(std::equal(tail.begin(), tail.end(), all.end() - static_cast<std::ptrdiff_t>(tail.size())));
        // The counts of frames 21..50, numbered from 1 again.
        ASSERT_EQ(rest.out.size(), 31u);
        EXPECT_EQ(rest.out[0].substr(rest.out[0].find(' ')), whole.out[20].substr(whole.out[20].find(' ')));
        EXPECT_EQ(rest.out.back(), "stop frames 30");
        EXPECT_NE(Bytes(dir / "end.dxstate").find("\nframe 50\n"), std::string::npos);
    }
}

// The state file holds the scenario, the canvas, the birds and the numbers:
// options that would set them again are refused, and so is a bad state.
TEST_F(Flock25dCli, StateInRefusesWhatItHoldsAndBadFiles)
{
    ASSERT_EQ(Run("--scenario birdseye --seed 1 --frames 1 --state-out " + Path("s.dxstate")).status, 0);
    std::ofstream(dir / "bad.dxstate") << "flock25d-state 1\nscenario hawks\n";
    struct Case {
        std::string arguments, message;
    } cases[] = {
        {"--state-in " + Path("s.dxstate") + " --seed 3", "--seed does not go with it"},
        {"--state-in " + Path("s.dxstate") + " --scenario mazepole", "--scenario does not go with it"},
        {"--state-in " + Path("s.dxstate") + " --canvas 200x200", "--canvas does not go with it"},
        {"--frames 3", "--scenario or --state-in is needed"},
        {"--state-in " + Path("bad.dxstate"), "bad.dxstate: line 2: no scenario is called \"hawks\""},
        {"--state-in " + Path("none.dxstate"), "none.dxstate: not found"},
    };
    for (const Case& c : cases) {
        const Outcome o = Run(c.arguments);
        EXPECT_EQ(o.status, 2) << c.arguments;
        ASSERT_EQ(o.err.size(), 1u) << c.arguments;
        EXPECT_NE(o.err[0].find(c.message), std::string::npos) << o.err[0];
        EXPECT_TRUE(o.out.empty()) << c.arguments;
    }
}
