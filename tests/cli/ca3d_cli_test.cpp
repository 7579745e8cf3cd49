// vyre-cli ca3d run as a user would: output lines, exit status, written bytes.

#include "support/cli_run.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testing_support::CliOutcome;
using Outcome = CliOutcome;

std::vector<uint8_t> Bytes(const fs::path& path)
{
    const std::string bytes = testing_support::ReadFile(path);
    return {bytes.begin(), bytes.end()};
}


std::string Fixture(const char* name) { return std::string(VYRE_FIXTURES) + "/" + name; }

class Ca3dCli : public testing_support::TempFolderTest {
protected:
    Outcome Run(const std::string& arguments) { return testing_support::RunCli(VYRE_CLI, "ca3d " + arguments, dir); }
    // Quoted for the shell.
    std::string Path(const char* name) const { return testing_support::ShellQuoted(dir / name); }
};

} // namespace

// A lone cell dies in the first generation and the run stops by itself after
// the fourth; the start, end and marks cubes are the universe's bytes.
TEST_F(Ca3dCli, LoneCellRunAndItsCubes)
{
    const Outcome o = Run("--size 10 --load '" + Fixture("ca3d_single.l01") + "' --save-start " + Path("start.l01") +
                          " --save-end " + Path("end.l01") + " --save-marks " + Path("marks.l01"));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, (std::vector<std::string>{"1 1 0", "2 0 0", "3 0 0", "4 0 0"}));
    EXPECT_TRUE(o.err.empty());
    EXPECT_EQ(Bytes(dir / "start.l01"), Bytes(Fixture("ca3d_single.l01")));
    EXPECT_EQ(Bytes(dir / "end.l01"), std::vector<uint8_t>(1000, 0));
    const std::vector<uint8_t> marks = Bytes(dir / "marks.l01");
    ASSERT_EQ(marks.size(), 1000u);
    EXPECT_EQ(marks[(4 * 10 + 4) * 10 + 4], 0); // quiet
    EXPECT_EQ(marks[0], 123);                   // boundary: never evaluated
}

TEST_F(Ca3dCli, GenerationLimitAndSeededRandomRuns)
{
    const Outcome a = Run("--size 25 --random 500 --seed 9 --generations 2 --edge warp");
    const Outcome b = Run("--size 25 --random 500 --seed 9 --generations 2 --edge warp");
    EXPECT_EQ(a.status, 0);
    ASSERT_EQ(a.out.size(), 2u);
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.out[0].substr(0, 2), "1 ");
    EXPECT_EQ(a.out[1].substr(0, 2), "2 ");

    // The start cube of a random run holds exactly LIMIT live cells.
    EXPECT_EQ(Run("--size 25 --random 500 --generations 1 --save-start " + Path("s.l02")).status, 0);
    int live = 0;
    for (uint8_t cell : Bytes(dir / "s.l02"))
        live += cell;
    EXPECT_EQ(live, 500);
}

// A rule line in a .lif switches to the rule table: three in a row under 45/5
// all die (counts 1, 2, 1) and nothing is born.
TEST_F(Ca3dCli, RuleFromTheFileAndFromTheOptions)
{
    Outcome o = Run("--size 10 --load '" + Fixture("ca3d_rule45.lif") + "' --generations 1");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, std::vector<std::string>{"1 3 0"});
    // The file's rule line replaces the rule given on the command line, as a
    // load does in the viewer.
    o = Run("--size 10 --load '" + Fixture("ca3d_rule45.lif") + "' --retain 2,3 --create 3 --generations 1");
    EXPECT_EQ(o.out, std::vector<std::string>{"1 3 0"});
    // Create at 0 around a lone cell: every inner cell with no live neighbour
    // is created (the lone cell too), its 26 neighbours are crowded.
    o = Run("--size 10 --load '" + Fixture("ca3d_single.l01") +
            "' --retain '' --create 0 --generations 1 "
            "--color-all --save-marks " +
            Path("m.l01"));
    EXPECT_EQ(o.out, std::vector<std::string>{"1 485 486"});
    const std::vector<uint8_t> marks = Bytes(dir / "m.l01");
    EXPECT_EQ(marks[(4 * 10 + 4) * 10 + 4], 3); // born
    EXPECT_EQ(marks[(4 * 10 + 4) * 10 + 5], 4); // crowded: above the only create count
    EXPECT_EQ(marks[(1 * 10 + 1) * 10 + 1], 3);
}

// A grid file enlarges the universe to 50: the end cube has 50^3 bytes.
TEST_F(Ca3dCli, GridFileEnlargesTheUniverse)
{
    std::vector<uint8_t> grid(39 * 24, 0);
    std::ofstream(dir / "empty.llf", std::ios::binary).write(reinterpret_cast<const char*>(grid.data()), 936);
    const Outcome o = Run("--size 10 --load " + Path("empty.llf") + " --save-end " + Path("end.l05"));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, (std::vector<std::string>{"1 0 0", "2 0 0", "3 0 0"}));
    EXPECT_EQ(fs::file_size(dir / "end.l05"), 125000u);
}

TEST_F(Ca3dCli, ErrorsGiveOneLineAndStatusTwo)
{
    std::ofstream(dir / "notes.txt") << "hello";
    const std::pair<std::string, std::string> cases[] = {
        {"", "--size is required"},
        {"--size 64", "--size: '64'"},
        {"--size 10 --edge infinity", "--edge"},
        {"--size 10 --retain 2,3", "--retain and --create"},
        {"--size 10 --retain 2,27 --create 3", "--retain: '27'"},
        {"--size 10 --retain 2 --create x", "--create: 'x'"},
        {"--size 10 --random 12a", "--random: '12a' is not a whole number (position 3)"},
        {"--size 10 --generations 0", "--generations"},
        {"--size 10 --bogus", "unknown option '--bogus'"},
        {"--size 10 --load " + Path("missing.l01"), "cannot open"},
        {"--size 10 --load " + Path("notes.txt"), "FATAL FILE ERROR"},
        {"--size 10 --load '" + Fixture("ca3d_bad_rule.lif") + "'", "'23/3x' does not convert at position 5"},
        {"--size 10 --random 10 --load x.l01", "exclude each other"},
        {"--size 10 --generations 1 --save-end " + Path("no/such/folder/end.l01"), "--save-end: cannot write"},
    };
    for (const auto& [arguments, expected] : cases) {
        const Outcome o = Run(arguments);
        EXPECT_EQ(o.status, 2) << arguments;
        ASSERT_EQ(o.err.size(), 1u) << arguments;
        EXPECT_NE(o.err[0].find(expected), std::string::npos) << arguments << " -> " << o.err[0];
        EXPECT_EQ(o.err[0].rfind("vyre-cli ca3d: ", 0), 0u) << o.err[0];
    }
}

// The start of a run is copied only when --save-start asks for it: at 512 the
// copy is a fourth cube of 128 MiB. Measured as the peak memory of the run.
TEST_F(Ca3dCli, TheStartCopyIsKeptOnlyForSaveStart)
{
    auto peakKiB = [&](const std::string& arguments) {
        std::string command = "'";
        command.append(VYRE_CLI).append("' ca3d ").append(arguments).append(" >/dev/null");
        EXPECT_EQ(std::system(command.c_str()), 0) << arguments;
        struct rusage usage {};
        getrusage(RUSAGE_CHILDREN, &usage);
        return static_cast<int64_t>(usage.ru_maxrss); // the largest child so far
    };
    constexpr int64_t cubeKiB = 512 * 512 * 512 / 1024;
    const int64_t without = peakKiB("--size 512 --random 10 --seed 1 --generations 1");
    EXPECT_LT(without, cubeKiB * 7 / 2) << "three cubes and no copy";
    const int64_t with = peakKiB("--size 512 --random 10 --seed 1 --generations 1 --save-start " + Path("s.l50"));
    EXPECT_GT(with, cubeKiB * 7 / 2) << "the copy shows in the measure";
}
