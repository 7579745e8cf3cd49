// vyre-cli termites, ants and grf run as a user would: lines, exit status,
// state files, and replays from a draws file.

#include "support/cli_run.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Outcome = testing_support::CliOutcome;

std::string Text(const fs::path& path) { return testing_support::ReadFile(path); }

// A draws line that next(n) turns into `value`.
std::string Pick(int value, int n)
{
    // Writes the midpoint of the value's bucket of width 1/n, so the draw sits half a bucket away
    // from either neighbouring value; for example, Pick(1, 3) is 1.5 / 3 = 0.5 and Pick(2, 3) is
    // about 0.8333. %.17g keeps enough digits that the double read back is the one computed here.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g\n", (value + 0.5) / n);
    return buffer;
}

// Each test gets its own temporary folder as `dir`. Run passes the arguments unchanged, so every
// test names its command (termites, ants or grf) first.
class CreaturesCli : public testing_support::TempFolderTest {
protected:
    Outcome Run(const std::string& arguments) { return testing_support::RunCli(VYRE_CLI, arguments, dir); }
    // Writes `text` to `name` and returns its path, quoted for the shell.
    std::string File(const char* name, const std::string& text)
    {
        // Written in text mode and replacing any earlier file of that name; tests call this before
        // building the command line that refers to it.
        std::ofstream(dir / name) << text;
        return Path(name);
    }
    std::string Path(const char* name) const { return testing_support::ShellQuoted(dir / name); }
};

TEST_F(CreaturesCli, ATermiteCarriesItsChipToTheWall)
{
    // One termite on a 5 x 3 world, described by the line after the three rows, which shows the
    // termite on the middle row; after three generations the saved end shows the chip moved to the
    // right-hand column.
    const std::string start = File("start.txt", "termites 5 3 1\n.....\n..o..\n.....\n2 1 1 0\n");
    // Six draws, one Pick(2, 3) among five Pick(1, 3); the run must consume them in exactly this
    // order to reach the expected end file.
    const std::string draws =
        File("draws.txt", Pick(1, 3) + Pick(1, 3) + Pick(1, 3) + Pick(1, 3) + Pick(2, 3) + Pick(1, 3));
    const Outcome o =
        Run("termites --load " + start + " --draws " + draws + " --generations 3 --save-end " + Path("end.txt"));
    ASSERT_EQ(o.status, 0) << (o.err.empty() ? "" : o.err[0]);
    EXPECT_EQ(o.out, (std::vector<std::string>{"1 1 1", "2 1 1", "3 1 0"}));
    EXPECT_EQ(Text(dir / "end.txt"), "termites 5 3 1\n.....\n....o\n.....\n3 1 -1 0\n");
}

TEST_F(CreaturesCli, ARandomStartReplaysExactlyFromItsSavedStartAndTheRestOfTheDraws)
{
    // 6 x 5 cells and 3 termites take 30 + 3 * 4 draws; each sweep takes 6.
    std::string all, rest;
    // A 32-bit linear congruential sequence that wraps on overflow; each value becomes a six-digit
    // fraction in [0, 1), printed with %.6f so the file holds exactly what the test wrote.
    unsigned state = 12345;
    for (int i = 0; i < 42 + 6 * 25; ++i) {
        state = state * 1103515245u + 12345u;
        char line[32];
        std::snprintf(line, sizeof line, "%.6f\n", (state >> 8) % 1000000 / 1e6);
        all += line;
        // The first 42 draws are what the random start consumes. Leaving them out of `rest` lets
        // the run from the saved start pick up the sweep draws at the same point as the first run.
        if (i >= 42)
            rest += line;
    }
    const Outcome first =
        Run("termites --size 6x5 --termites 3 --termite-percent 50 --chips 40 --draws " + File("all.txt", all) +
            " --generations 25 --save-start " + Path("start.txt") + " --save-end " + Path("end1.txt"));
    ASSERT_EQ(first.status, 0) << (first.err.empty() ? "" : first.err[0]);
    ASSERT_EQ(first.out.size(), 25u);
    const Outcome again = Run("termites --load " + Path("start.txt") + " --draws " + File("rest.txt", rest) +
                              " --generations 25 --save-end " + Path("end2.txt"));
    ASSERT_EQ(again.status, 0) << (again.err.empty() ? "" : again.err[0]);
    EXPECT_EQ(again.out, first.out);
    EXPECT_EQ(Text(dir / "end2.txt"), Text(dir / "end1.txt"));
    // 15 characters cover the header line "termites 6 5 3\n", confirming the saved start kept the
    // size and the three termites.
    EXPECT_EQ(Text(dir / "start.txt").substr(0, 15), "termites 6 5 3\n");
}

TEST_F(CreaturesCli, SeededRunsRepeatAndChipsAreConserved)
{
    const Outcome a = Run("termites --size 30x20 --seed 7 --generations 50");
    const Outcome b = Run("termites --size 30x20 --seed 7 --generations 50");
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(a.out, b.out);
    ASSERT_EQ(a.out.size(), 50u);
    // The chip count of the first line becomes the reference, and the second field of every later
    // line must match it.
    std::string chips;
    for (const std::string& line : a.out) {
        std::istringstream in(line);
        long sweep, count, carried;
        in >> sweep >> count >> carried;
        if (chips.empty())
            chips = std::to_string(count);
        EXPECT_EQ(std::to_string(count), chips) << line;
    }
}

TEST_F(CreaturesCli, ATinyWorldCanHoldNoTermiteAtAll)
{
    // 2 x 2 cells, c = 5: the cap is 0 termites and the run is still valid.
    const Outcome o = Run("termites --size 2x2 --seed 1 --generations 2 --save-start " + Path("s.txt"));
    ASSERT_EQ(o.status, 0) << (o.err.empty() ? "" : o.err[0]);
    EXPECT_EQ(o.out.size(), 2u);
    // The header's third number is the termite count, 0 here.
    EXPECT_EQ(Text(dir / "s.txt").substr(0, 15), "termites 2 2 0\n");
}

TEST_F(CreaturesCli, AnAntTurnsWrapsAndFlipsTheFoodItLeaves)
{
    const std::string start = File("ants.txt", "ants 4 3 1\n.1..\n....\n....\n0 0 1 0\n");
    const Outcome o = Run("ants --load " + start + " --generations 2 --save-end " + Path("end.txt"));
    ASSERT_EQ(o.status, 0) << (o.err.empty() ? "" : o.err[0]);
    // Onto the first kind: north-east; leaving it: the second kind; north of
    // row 0 wraps to row 2.
    EXPECT_EQ(o.out, (std::vector<std::string>{"1 1 0", "2 0 1"}));
    EXPECT_EQ(Text(dir / "end.txt"), "ants 4 3 1\n.2..\n....\n....\n2 2 1 -1\n");
}

TEST_F(CreaturesCli, AFoxEatsTwoRabbitsAndTheRunEndsWithoutGrass)
{
    const std::string start = File("grf.txt",
                                   "grf 5 5\n.....\n.r...\n..fr.\n.....\n.....\n"
                                   "0 0 0 0 0\n0 4 0 0 0\n0 0 20 4 0\n0 0 0 0 0\n0 0 0 0 0\n");
    const Outcome o = Run("grf --load " + start + " --rabbit-move-cost 5 --draws " +
                          File("d.txt", Pick(1, 3) + Pick(1, 3)) + " --save-end " + Path("end.txt"));
    ASSERT_EQ(o.status, 0) << (o.err.empty() ? "" : o.err[0]);
    // Growth gives every inner cell one energy; the rabbits (5) stay; the fox
    // (21) eats both: 21 + 20 + 20 = 61 and keeps 30 on its own cell.
    EXPECT_EQ(o.out, (std::vector<std::string>{"1 0 2 1"}));
    EXPECT_EQ(Text(dir / "end.txt"),
              "grf 5 5\n.....\n.....\n..f..\n.....\n.....\n"
              "0 0 0 0 0\n0 5 2 2 0\n0 2 30 5 0\n0 2 2 2 0\n0 0 0 0 0\n");
}

TEST_F(CreaturesCli, ReincarnationDrawsAfterThePrintedLine)
{
    // No grass and no rabbits: the line shows 0 0, then 1001 grass and 101
    // rabbits are sown (x = 1 + next(W-1), y = 1 + next(H-1)) before the end.
    std::string draws = Pick(1, 3) + Pick(1, 3); // the fox stays on its cell
    // Each sown grass or rabbit takes two draws; Pick(0, 2) gives 0 in a 3 x 3 world (W - 1 = 2),
    // so every one lands on x = 1 + 0, y = 1 + 0, the centre. That makes 1102 pairs after the two
    // fox draws.
    for (int i = 0; i < 1001 + 101; ++i)
        draws += Pick(0, 2) + Pick(0, 2);
    const std::string start = File("grf.txt", "grf 3 3\n...\n.f.\n...\n0 0 0\n0 90 0\n0 0 0\n");
    const Outcome o = Run("grf --load " + start + " --reincarnation --generations 1 --draws " + File("d.txt", draws) +
                          " --save-end " + Path("end.txt"));
    ASSERT_EQ(o.status, 0) << (o.err.empty() ? "" : o.err[0]);
    EXPECT_EQ(o.out, (std::vector<std::string>{"1 0 0 1"}));
    // The rabbits, sown last, sit on (1, 1), where the fox was.
    EXPECT_EQ(Text(dir / "end.txt"), "grf 3 3\n...\n.r.\n...\n0 0 0\n0 15 0\n0 0 0\n");
}

TEST_F(CreaturesCli, DefaultWorldRunsToExtinctionOrTheGenerationLimit)
{
    const Outcome o = Run("grf --seed 3 --generations 40");
    ASSERT_EQ(o.status, 0) << (o.err.empty() ? "" : o.err[0]);
    ASSERT_FALSE(o.out.empty());
    // The run may stop before the limit, so only an upper bound on the line count holds.
    EXPECT_LE(o.out.size(), 40u);
    EXPECT_EQ(o.out[0].substr(0, 2), "1 ");
    // With no foxes the run prints exactly one line ending in a 0 field.
    const Outcome none = Run("grf --seed 3 --foxes 0");
    ASSERT_EQ(none.status, 0);
    ASSERT_EQ(none.out.size(), 1u);
    EXPECT_EQ(none.out[0].substr(none.out[0].size() - 2), " 0");
}

TEST_F(CreaturesCli, TheAutomataTakeADrawsFileToo)
{
    std::string draws;
    // 7919 shares no factor with 1000, so i * 7919 % 1000 cycles through all 1000 buckets; for
    // example, i = 1 gives 919. 60000 draws cover a random start of either automaton plus three
    // generations.
    for (int i = 0; i < 60000; ++i)
        draws += Pick(i * 7919 % 1000, 1000);
    const std::string file = File("draws.txt", draws);
    // A single draw, so both commands fail once the second draw is needed, reporting "ran out
    // after 1 draws".
    const std::string shortFile = File("short.txt", "0.5\n");
    for (const std::string command : {"ca2d --size large --edge torus --random", "ca3d --size 10 --random 50"}) {
        // Run twice from the same draws file; equal output shows the draws alone decide the run.
        const Outcome first = Run(command + " --generations 3 --draws " + file);
        const Outcome again = Run(command + " --generations 3 --draws " + file);
        ASSERT_EQ(first.status, 0) << command << (first.err.empty() ? "" : ": " + first.err[0]);
        EXPECT_FALSE(first.out.empty()) << command;
        EXPECT_EQ(again.out, first.out) << command;
        const Outcome out = Run(command + " --generations 3 --draws " + shortFile);
        EXPECT_EQ(out.status, 2) << command;
        ASSERT_EQ(out.err.size(), 1u) << command;
        EXPECT_NE(out.err[0].find("ran out after 1 draws"), std::string::npos) << out.err[0];
    }
}

TEST_F(CreaturesCli, BadArgumentsAndFilesAreOneLineAndStatusTwo)
{
    File("bad.txt", "termites 3 2 0\n...\n.x.\n");
    File("grfbad.txt", "grf 3 3\n...\n...\n...\n0 0 0\n0 0 0\n");
    File("short.txt", "0.5\n");
    struct Case {
        std::string arguments;
        std::string says;
    };
    // Loading a state file fixes the world, so options that would shape a new world (--chips,
    // --foxes) are refused alongside --load.
    const Case cases[] = {
        {"termites --size 6x5", "--generations is required"},
        {"termites --size 6x5 --generations -1", "--generations"},
        {"termites --termites -3 --generations 1", "--termites"},
        {"termites --size 1x5 --generations 1",
         "--size: '1x5' is not 148x228, 540x452, 135x113@4, 179x143@4 or WxH with sides from 2 to 5000"},
        {"termites --size big --generations 1", "--size: 'big' is not"},
        {"termites --load " + Path("bad.txt") + " --generations 1", "line 3: column 2"},
        {"termites --load " + Path("bad.txt") + " --chips 5 --generations 1", "--chips does not go with it"},
        {"termites --load " + Path("missing.txt") + " --generations 1", "cannot read"},
        {"termites --seed 1 --draws " + Path("short.txt") + " --generations 1",
         "--seed and --draws exclude each other"},
        {"termites --size 4x4 --draws " + Path("short.txt") + " --generations 1", "ran out after 1 draws"},
        {"ants --size 2x2 --food-percent -1 --generations 1", "--food-percent"},
        {"grf --size 2x9", "WxH with sides from 3 to 5000"},
        {"grf --grass-max-percent 0", "--grass-max-percent must be a number above 0"},
        {"grf --fox-max-percent nan", "--fox-max-percent: 'nan' is not a number"},
        {"grf --reincarnation", "--reincarnation runs for ever"},
        {"grf --load " + Path("grfbad.txt"), "line 7: expected a row of 3 energies"},
        {"grf --load " + Path("grfbad.txt") + " --foxes 3", "--foxes does not go with it"},
        {"grf --seed 1 --generations 1 --save-end " + Path("no/such/folder/x.txt"), "cannot write"},
    };
    // Each case must fail with status 2 and exactly one stderr line that contains the expected
    // fragment.
    for (const Case& c : cases) {
        const Outcome o = Run(c.arguments);
        EXPECT_EQ(o.status, 2) << c.arguments;
        ASSERT_EQ(o.err.size(), 1u) << c.arguments;
        EXPECT_NE(o.err[0].find(c.says), std::string::npos) << c.arguments << "\n  said: " << o.err[0];
    }
}

} // namespace
