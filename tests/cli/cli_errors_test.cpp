// What every vyre-cli command does with bad input and failed output, run as a
// user would: exactly one line on stderr, "vyre-cli COMMAND: ...", exit
// status 2, and never a hang.

#include "support/cli_run.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Outcome = testing_support::CliOutcome;

class CliErrors : public testing_support::TempFolderTest {
protected:
    // `redirect` replaces the stdout file (for example "/dev/full"). A run
    // that takes longer than 20 seconds is killed and counts as a hang.
    Outcome Run(const std::string& arguments, const std::string& redirect = "")
    {
        return testing_support::RunCli(VYRE_CLI, arguments, dir, redirect, 20);
    }
    void ExpectOneLineError(const std::string& arguments, const std::string& expected, const std::string& redirect = "")
    {
        const Outcome o = Run(arguments, redirect);
        EXPECT_EQ(o.status, 2) << arguments;
        ASSERT_EQ(o.err.size(), 1u) << arguments;
        const std::string command = arguments.substr(0, arguments.find(' '));
        EXPECT_EQ(o.err[0].rfind("vyre-cli " + command + ": ", 0), 0u) << o.err[0];
        EXPECT_NE(o.err[0].find(expected), std::string::npos) << arguments << " -> " << o.err[0];
    }
    void WriteBytes(const std::string& name, std::size_t count)
    {
        std::ofstream(dir / name, std::ios::binary) << std::string(count, '\0');
    }
};

} // namespace

TEST_F(CliErrors, RepeatedAndUnknownOptionsAreRefusedByEveryCommand)
{
    WriteBytes("glider.llf", 936);
    const std::pair<std::string, std::string> cases[] = {
        {"ca2d --size large --edge torus --load glider.llf --size medium", "--size is given more than once"},
        {"ca2d --size large --edge torus --edge open --load glider.llf", "--edge is given more than once"},
        {"ca2d --size large --edge torus --load glider.llf --generations 12a", "position 3"},
        {"ca2d --size huge --edge torus --load glider.llf", "--size: 'huge'"},
        {"ca2d --size large --edge torus --load glider.llf --bogus 1", "unknown option '--bogus'"},
        {"ca3d --size 10 --size 64", "--size is given more than once"},
        {"ca3d --size 10 --generations 3 --generations 5", "--generations is given more than once"},
        {"flock25d --scenario birdseye --frames 1 --frames 2", "--frames is given more than once"},
    };
    for (const auto& [arguments, expected] : cases)
        ExpectOneLineError(arguments, expected);
}

// Files that are missing, unreadable or not files at all are told apart, and
// a pipe is refused at once instead of waiting for a writer.
TEST_F(CliErrors, FilesThatCannotBeReadSayWhy)
{
    ASSERT_EQ(::mkfifo((dir / "pipe.llf").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "pipe.l01").c_str(), 0600), 0);
    fs::create_symlink("/proc/self/mem", dir / "mem.l01");
    fs::create_symlink("/proc/self/mem", dir / "mem.lif");
    fs::create_symlink("/proc/self/mem", dir / "mem.llf");
    const std::pair<std::string, std::string> cases[] = {
        {"ca2d --size large --edge torus --load pipe.llf", "not a regular file"},
        {"ca2d --size large --edge torus --load mem.llf", "unreadable"},
        {"ca2d --size large --edge torus --load gone.llf", "not found"},
        {"ca3d --size 10 --load pipe.l01", "not a regular file"},
        {"ca3d --size 10 --load mem.l01", "unreadable"},
        {"ca3d --size 10 --load mem.lif", "unreadable"},
        {"ca3d --size 10 --load mem.llf", "unreadable"},
        {"ca3d --size 10 --load gone.lif", "not found"},
    };
    for (const auto& [arguments, expected] : cases)
        ExpectOneLineError(arguments, expected);
}

TEST_F(CliErrors, ShortAndUnplaceablePatternsSayWhatIsWrong)
{
    WriteBytes("short.lmf", 100);
    std::ofstream(dir / "wide.lif") << "#Life 1.05\n#P 0 0\n*\n#P 600 0\n*\n";
    std::ofstream(dir / "headless.lif") << "#Life 1.06\n0 0\n";
    const std::pair<std::string, std::string> cases[] = {
        // A full pixel run reads a .lmf as its 78 x 48 grid.
        {"ca2d --size fullpixel --edge torus --load short.lmf", "3744 bytes"},
        {"ca3d --size 10 --load wide.lif", "wider or taller than 512"},
        {"ca3d --size 10 --load headless.lif", "\"#Life 1.05\""},
    };
    for (const auto& [arguments, expected] : cases)
        ExpectOneLineError(arguments, expected);
}

// Output that cannot be written (a full disk) is a failure, not a success.
TEST_F(CliErrors, OutputThatCannotBeWrittenFailsTheRun)
{
    WriteBytes("empty.llf", 936);
    for (const std::string arguments :
         {"ca2d --size large --edge torus --load empty.llf", "ca3d --size 10 --generations 20",
          "flock25d --scenario birdseye --birds 3 --seed 1 --frames 5"}) {
        const Outcome o = Run(arguments, "/dev/full");
        EXPECT_EQ(o.status, 2) << arguments;
        EXPECT_EQ(o.err.size(), 1u) << arguments;
    }
}

TEST_F(CliErrors, HelpPerCommandAndTheListOfCommands)
{
    for (const std::string command : {"ca2d", "ca3d", "flock25d"}) {
        const Outcome o = Run(command + " --help");
        EXPECT_EQ(o.status, 0) << command;
        ASSERT_FALSE(o.out.empty()) << command;
        EXPECT_EQ(o.out[0].rfind("usage: vyre-cli " + command + " ", 0), 0u) << o.out[0];
        EXPECT_TRUE(o.err.empty()) << command;
    }
    const Outcome list = Run("--help");
    EXPECT_EQ(list.status, 0);
    EXPECT_GE(list.out.size(), 4u);
    const Outcome none = Run("");
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err.size(), 1u);
    const Outcome unknown = Run("ca4d --size 10");
    EXPECT_EQ(unknown.status, 2);
    ASSERT_EQ(unknown.err.size(), 1u);
    EXPECT_NE(unknown.err[0].find("unknown command 'ca4d'"), std::string::npos);
}
