// vyre-cli flock3d run as a user would: frame lines, exit status, written files.

#include "support/cli_run.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// stdout kept whole: the tests compare runs byte for byte.
struct Outcome {
    // Exit status of the command.
    int status;
    // All of stdout as one string, so comparisons include spacing and line ends.
    std::string out;
    // stderr split into lines; the tests expect one line per refusal.
    std::vector<std::string> err;
};

std::string Text(const fs::path& path) { return testing_support::ReadFile(path); }
std::vector<std::string> Lines(const std::string& text) { return testing_support::SplitLines(text); }

// Splits on any whitespace by stream extraction, so a blank line gives an empty vector.
std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

class Flock3dCli : public testing_support::TempFolderTest {
protected:
    Outcome Run(const std::string& arguments)
    {
        testing_support::CliOutcome run = testing_support::RunCli(VYRE_CLI, "flock3d " + arguments, dir);
        // Keeps RunCli's outText rather than its line list, so two runs can be compared byte for
        // byte.
        return {run.status, std::move(run.outText), std::move(run.err)};
    }
    // Binary mode writes "\r\n" unchanged, which the bird and list files below depend on.
    void WriteFile(const char* name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }
};

} // namespace

TEST_F(Flock3dCli, SameSeedSameBytesAndEveryLineAddsUp)
{
    const Outcome first = Run("--seed 7 --frames 40 --obstacles --attack 5 --attack-every 10");
    const Outcome again = Run("--seed 7 --frames 40 --obstacles --attack 5 --attack-every 10");
    ASSERT_EQ(first.status, 0) << (first.err.empty() ? "" : first.err[0]);
    EXPECT_EQ(first.out, again.out);
    // A different seed must change the output, so the equality above is not trivial.
    EXPECT_NE(first.out, Run("--seed 8 --frames 40 --obstacles").out);
    const auto lines = Lines(first.out);
    // Without --status there is one line per frame and no closing line: 40 frames give 40 lines.
    ASSERT_EQ(lines.size(), 40u);
    for (const auto& line : lines) {
        const auto w = Words(line);
        // Every frame line has 14 fields, and its second field is 1 for this run.
        ASSERT_EQ(w.size(), 14u) << line;
        EXPECT_EQ(w[1], "1");
        // dead + feeding + flying = the birds before this frame's births
        EXPECT_EQ(std::stoi(w[4]) + std::stoi(w[5]) + std::stoi(w[6]), std::stoi(w[2]) - std::stoi(w[8])) << line;
    }
}

TEST_F(Flock3dCli, TheHunterCatchesEveryBirdAndTheFlightEnds)
{
    // A 10 by 10 by 10 extent with an attack every frame keeps the run short; 20000 frames is only
    // an upper bound, because the flight stops once every bird is caught.
    const Outcome run = Run("--seed 2 --frames 20000 --attack-every 1 --status --extent 10,10,10");
    ASSERT_EQ(run.status, 0);
    const auto lines = Lines(run.out);
    ASSERT_FALSE(lines.empty());
    const std::string& last = lines.back();
    EXPECT_NE(last.find("All kkkilled"), std::string::npos) << last;
    const auto w = Words(last);
    EXPECT_EQ(w[3], "0"); // nobody alive
    // The search covers the whole of stdout, because the attack line need not be the last one.
    EXPECT_NE(run.out.find("attack 0: 19"), std::string::npos);
}

TEST_F(Flock3dCli, StatesRoundTripAndReplayExactly)
{
    ASSERT_EQ(Run("--seed 4 --frames 25 --state-out a.state").status, 0);
    // Loading a.state with another seed and flying 0 frames must write the same bytes, so a loaded
    // state is kept exactly as it was read.
    ASSERT_EQ(Run("--seed 9 --frames 0 --state-in a.state --state-out b.state").status, 0);
    EXPECT_EQ(Text(dir / "a.state"), Text(dir / "b.state"));
    const Outcome one = Run("--seed 5 --frames 30 --state-in a.state");
    const Outcome two = Run("--seed 5 --frames 30 --state-in a.state");
    // Two runs from the same state and seed must print the same lines.
    EXPECT_EQ(one.out, two.out);

    // A state for another number of flocks, or with a bad value, is refused.
    std::string state = Text(dir / "a.state");
    // std::string::replace changes state in place, turning the first "feed " value into "feed nan
    // "; if "feed " is not found, find gives npos and replace throws.
    WriteFile("bad.state", state.replace(state.find("feed "), 5, "feed nan "));
    const Outcome bad = Run("--frames 1 --state-in bad.state");
    EXPECT_EQ(bad.status, 2);
    ASSERT_EQ(bad.err.size(), 1u);
    EXPECT_NE(bad.err[0].find("--state-in"), std::string::npos);
}

TEST_F(Flock3dCli, FilesAndListsLoadAsTheWindowLoadsThem)
{
    // Saved after the run: the default flock as a bird file, and its report.
    ASSERT_EQ(Run("--frames 1 --save-brd Cardinal.brd --report report.txt").status, 0);
    // The first 27 characters are "Version 1.0\r\n" (13) plus "Cardinal.brd\r\n" (14).
    EXPECT_EQ(Text(dir / "Cardinal.brd").substr(0, 27), "Version 1.0\r\nCardinal.brd\r\n");
    EXPECT_NE(Text(dir / "report.txt").find(" Feed    0.380\r\n"), std::string::npos);

    // The list names Cardinal.brd twice and one file that does not exist.
    WriteFile("Frenzy.fnz", "Cardinal.brd\r\nMissing.brd\r\nCardinal.brd\r\n");
    const Outcome run = Run("--brd Cardinal.brd --fnz Frenzy.fnz --dir . --frames 2");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(Words(Lines(run.out)[0])[1], "3");
    EXPECT_EQ(Words(Lines(run.out)[0])[2], "60");
    // The missing file gives one warning line on stderr, but the run still exits with status 0.
    ASSERT_EQ(run.err.size(), 1u);
    EXPECT_EQ(run.err[0], "vyre-cli flock3d: Missing.brd not found");
}

TEST_F(Flock3dCli, BadArgumentsAreOneLineAndStatusTwo)
{
    // Each argument set has its own fault, such as a missing file, a malformed extent, a bad
    // number, an unknown option or a wrong extension.
    const char* cases[] = {
        "--brd missing.brd",   "--extent 0,1,1",     "--extent 1,2",   "--flock-weight 1",
        "--save-brd out.txt",  "--seed 1 --draws d", "--attack x",     "--frames -1",
        "--hunter missing.hk", "--state-in none",    "--fnz none.fnz", "--bogus",
    };
    for (const char* arguments : cases) {
        const Outcome run = Run(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(run.err.size(), 1u) << arguments;
        EXPECT_TRUE(run.out.empty()) << arguments;
    }
}

// Files the flight cannot take whole are refused in one line before anything
// flies or is written: a bird file that ends early, a flock list over 16 MB.
TEST_F(Flock3dCli, ShortBirdFilesAndHugeListsAreRefusedWhole)
{
    ASSERT_EQ(Run("--frames 0 --save-brd Cardinal.brd").status, 0);
    const std::string whole = Text(dir / "Cardinal.brd");
    std::size_t at = 0;
    for (int line = 0; line < 15; ++line)
        at = whole.find("\r\n", at) + 2;
    WriteFile("Short.brd", whole.substr(0, at));
    const Outcome cut = Run("--brd Short.brd --frames 1 --save-brd Out.brd");
    EXPECT_EQ(cut.status, 2);
    ASSERT_EQ(cut.err.size(), 1u);
    EXPECT_NE(cut.err[0].find("Short.brd ends after line 15"), std::string::npos) << cut.err[0];
    EXPECT_TRUE(cut.out.empty());
    // Out.brd not existing shows the refusal came before anything was saved.
    EXPECT_FALSE(fs::exists(dir / "Out.brd"));

    WriteFile("Huge.fnz", "Cardinal.brd\r\n");
    // resize_file pads with zero bytes up to 16 MiB plus one byte, just over the limit.
    fs::resize_file(dir / "Huge.fnz", (std::uintmax_t{16} << 20) + 1);
    const Outcome huge = Run("--fnz Huge.fnz --dir . --frames 1");
    EXPECT_EQ(huge.status, 2);
    ASSERT_EQ(huge.err.size(), 1u);
    EXPECT_NE(huge.err[0].find("16 MB"), std::string::npos) << huge.err[0];
}
