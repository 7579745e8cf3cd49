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
        // One rule for whole numbers: no blanks, no sign where the value cannot be negative.
        {"ca2d --size large --edge torus --load glider.llf --generations ' 5'", "' 5' is not a whole number"},
        {"ca2d --size large --edge torus --load glider.llf --generations '5 '", "'5 ' is not a whole number"},
        {"ca3d --size 10 --random -1", "--random: '-1' is not a whole number of at least 0"},
        {"ca3d --size 10 --retain ' 4' --create 5", "--retain: ' 4' is not a count"},
        {"flock3d --attack ' 3'", "--attack: ' 3' is not a frame number"},
        {"flock3d --extent '4, 4,4'", "--extent: '4, 4,4' needs whole numbers"},
        // --seed and --draws, which every command takes, with one message.
        {"ca2d --size large --edge torus --random --seed 1 --draws d.txt", "--seed and --draws exclude each other"},
        {"ca3d --size 10 --seed 1 --draws d.txt", "--seed and --draws exclude each other"},
        {"flock25d --scenario birdseye --seed 1 --draws d.txt", "--seed and --draws exclude each other"},
        {"flock3d --seed 1 --draws d.txt", "--seed and --draws exclude each other"},
        {"grf --seed 1 --draws d.txt", "--seed and --draws exclude each other"},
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

// --seed and --draws are listed, and taken, only by the commands that draw
// random numbers: an experiment's seeds are in its file.
TEST_F(CliErrors, OnlyCommandsThatDrawRandomNumbersTakeASeed)
{
    const struct {
        const char* command;
        bool seeded;
    } cases[] = {{"ca2d", true}, {"ca3d", true},    {"flock25d", true}, {"termites", true},    {"ants", true},
                 {"grf", true},  {"flock3d", true}, {"sweep", false},   {"sweep-merge", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const Outcome help = Run(std::string(c.command) + " --help");
        ASSERT_EQ(help.status, 0);
        std::string text;
        for (const std::string& line : help.out)
            text += line + "\n";
        EXPECT_EQ(text.find("--seed N") != std::string::npos, c.seeded) << text;
        EXPECT_EQ(text.find("--draws FILE") != std::string::npos, c.seeded) << text;
        if (!c.seeded)
            ExpectOneLineError(std::string(c.command) + " x.toml --seed 3", "unknown option '--seed'");
    }
}

// Readers take regular files only and name the file: a pipe never hangs a
// command (every command's --draws, a state file's --load), a folder says
// which file it is, and /dev/zero is refused instead of read for ever.
TEST_F(CliErrors, ReadersTakeRegularFilesOnlyAndNameThem)
{
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    const std::string commands[] = {
        "ca2d --size large --edge torus --random",
        "ca3d --size 10",
        "flock25d --scenario birdseye",
        "termites --generations 1",
        "ants --generations 1",
        "grf --generations 1",
        "flock3d --frames 1",
    };
    for (const std::string& command : commands) {
        ExpectOneLineError(command + " --draws pipe", "--draws: cannot read the draws file pipe: not a regular file");
        ExpectOneLineError(command + " --draws folder",
                           "--draws: cannot read the draws file folder: not a regular file");
        ExpectOneLineError(command + " --draws /dev/zero",
                           "--draws: cannot read the draws file /dev/zero: not a regular file");
    }
    for (const std::string command : {"termites", "ants", "grf"}) {
        ExpectOneLineError(command + " --load pipe --generations 1", "cannot read pipe: not a regular file");
        ExpectOneLineError(command + " --load folder --generations 1", "cannot read folder: not a regular file");
    }
}

// A save writes into a device or pipe where one stands, follows a link to
// its file, and refuses a folder: the node at the path is never replaced.
TEST_F(CliErrors, SavesKeepTheNodeAtTheirPath)
{
    fs::create_symlink("/dev/null", dir / "mynull");
    std::ofstream(dir / "real.txt") << "old";
    fs::create_symlink(dir / "real.txt", dir / "link.txt");
    fs::create_directory(dir / "folder");
    for (const std::string option : {"--save-start", "--save-end"}) {
        const Outcome o = Run("termites --size 6x5 --seed 1 --generations 2 " + option + " mynull");
        EXPECT_EQ(o.status, 0) << option;
        EXPECT_EQ(fs::symlink_status(dir / "mynull").type(), fs::file_type::symlink);
        EXPECT_TRUE(fs::is_character_file(dir / "mynull"));
    }
    const Outcome linked = Run("termites --size 6x5 --seed 1 --generations 2 --save-end link.txt");
    EXPECT_EQ(linked.status, 0);
    EXPECT_EQ(fs::symlink_status(dir / "link.txt").type(), fs::file_type::symlink);
    EXPECT_EQ(testing_support::ReadFile(dir / "real.txt").rfind("termites 6 5", 0), 0u);
    // A folder is refused before the run: nothing is printed.
    const Outcome folder = Run("termites --size 6x5 --seed 1 --generations 2 --save-end folder");
    EXPECT_EQ(folder.status, 2);
    ASSERT_EQ(folder.err.size(), 1u);
    EXPECT_EQ(folder.err[0], "vyre-cli termites: --save-end: cannot write folder: Is a directory");
    EXPECT_TRUE(folder.out.empty());
}

// Every command checks every output before it runs, and a failed save names
// its option and file once.
TEST_F(CliErrors, OutputsAreCheckedBeforeTheRun)
{
    const std::string nowhere = "no/such/folder/out";
    const std::pair<std::string, std::string> cases[] = {
        {"ca2d --size large --edge torus --random --generations 3", "--save-start"},
        {"ca2d --size large --edge torus --random --generations 3", "--save-end"},
        {"ca2d --size large --edge torus --random --generations 3", "--save-picture"},
        {"ca3d --size 10 --generations 3", "--save-start"},
        {"ca3d --size 10 --generations 3", "--save-end"},
        {"ca3d --size 10 --generations 3", "--save-marks"},
        {"flock25d --scenario birdseye --frames 3", "--dump"},
        {"flock25d --scenario birdseye --frames 3", "--save-bird"},
        {"termites --size 6x5 --generations 3", "--save-start"},
        {"ants --size 6x5 --generations 3", "--save-end"},
        {"grf --size 6x5 --generations 3", "--save-end"},
        {"flock3d --frames 3", "--state-out"},
        {"flock3d --frames 3", "--save-brd"},
        {"flock3d --frames 3", "--report"},
    };
    for (const auto& [command, option] : cases) {
        const Outcome o = Run(command + " " + option + " " + nowhere);
        EXPECT_EQ(o.status, 2) << command << " " << option;
        ASSERT_EQ(o.err.size(), 1u) << command << " " << option;
        const std::string name = command.substr(0, command.find(' '));
        EXPECT_EQ(o.err[0],
                  "vyre-cli " + name + ": " + option + ": cannot write " + nowhere + ": No such file or directory");
        EXPECT_TRUE(o.out.empty()) << command << " " << option << ": the run started";
    }
}

// A message never cuts off at a NUL and never sends a file's control bytes
// to the terminal.
TEST_F(CliErrors, ControlBytesInMessagesAreShownEscaped)
{
    const std::string rule = std::string("#R 4\x1b[31m") + '\0' + "5/5";
    std::ofstream(dir / "escape.lif", std::ios::binary) << "#Life 1.05\n" << rule << "\n*\n";
    const Outcome o = Run("ca3d --size 10 --load escape.lif");
    EXPECT_EQ(o.status, 2);
    ASSERT_EQ(o.err.size(), 1u);
    EXPECT_NE(o.err[0].find("'4\\x1b[31m\\x005/5' does not convert"), std::string::npos) << o.err[0];
    const std::string raw = testing_support::ReadFile(dir / "stderr");
    EXPECT_EQ(raw.find('\x1b'), std::string::npos);
    EXPECT_EQ(raw.find('\0'), std::string::npos);
}

// A flock list naming a text file that is not a bird file shows at most one
// line of that file.
TEST_F(CliErrors, AListedTextFileShowsOneLineOfItAtMost)
{
    std::ofstream text(dir / "notes.brd");
    for (int i = 1; i <= 40; ++i)
        text << "some text line " << i << "\n";
    text.close();
    std::ofstream(dir / "list.fnz") << "notes.brd\n";
    for (const std::string arguments : {"flock3d --fnz list.fnz --dir . --frames 1",
                                        "flock25d --scenario flyrenzy --list list.fnz --dir . --frames 1"}) {
        const Outcome o = Run(arguments);
        int shown = 0;
        for (const std::string& line : o.err)
            shown += line.find("some text line") != std::string::npos ? 1 : 0;
        EXPECT_LE(shown, 1) << arguments;
    }
}
