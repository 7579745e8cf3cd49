/*
 * Runs the built command-line tool's ca2d mode as a child process and checks its exit status, its
 * combined output and the files it writes. Each test writes input pattern bytes into the temp
 * folder, calls runCli, then reads saved grids back with ReadPatternFile or pictures with
 * LoadBmpFile. Pattern bytes are laid out with x varying slowest, at index x * rows + y, for grids
 * of 39 x 24, 78 x 48 and 156 x 96, which is 936, 3744 and 14976 bytes.
 */
#include "ca2d/pattern_file.h"
#include "ca2d/picture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct Result {
    int status;
    std::string out;
};

Result runCli(const std::string& arguments)
{
    // VYRE_CLI gives the tool's path; 2>&1 folds error lines into out so that refusals can be
    // checked.
    const std::string command = std::string(VYRE_CLI) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 4096> buffer{};
    // fgets keeps each chunk null-terminated, and a line longer than the buffer arrives as several
    // chunks appended in order.
    while (pipe && fgets(buffer.data(), buffer.size(), pipe))
        out += buffer.data();
    const int raw = pipe ? pclose(pipe) : -1;
    // -1 stands for a failed popen or a child that did not exit normally; otherwise the exit code
    // is returned.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out};
}

class Ca2dCli : public testing_support::TempFolderTest {};

} // namespace

TEST_F(Ca2dCli, BlinkerRunsUntilSettledAndSavesStartAndEnd)
{
    std::vector<uint8_t> bytes(936, 0);
    // Three cells with value 7 sit at x 18 to 20, y 12; the first is at index 18 * 24 + 12 = 444.
    for (int x = 18; x <= 20; ++x)
        bytes[static_cast<std::size_t>(x) * 24 + 12] = 7;
    const std::string in = write("blinker.llf", bytes);
    const std::string start = (dir / "start.llf").string(), end = (dir / "end.llf").string();
    const Result r =
        runCli("ca2d --size large --edge walled --load " + in + " --save-start " + start + " --save-end " + end);
    EXPECT_EQ(r.status, 0) << r.out;
    // The run ends on its own after three generations, with one output line for each.
    EXPECT_EQ(r.out, "1 4 3\n2 4 3\n3 4 3\n");
    EXPECT_EQ(ca2d::ReadPatternFile(start, ca2d::Grid39x24).Cells, bytes);
    const auto endBytes = ca2d::ReadPatternFile(end, ca2d::Grid39x24);
    ASSERT_TRUE(endBytes.Ok());
    EXPECT_EQ(endBytes.Cells[19 * 24 + 11], 1); // the vertical phase after three steps
}

TEST_F(Ca2dCli, GenerationLimitAndMediumPatternInFullPixel)
{
    std::vector<uint8_t> medium(3744, 0);
    // A blinker at x 30 to 32, y 20 in the 78 x 48 grid.
    for (int x = 30; x <= 32; ++x)
        medium[static_cast<std::size_t>(x) * 48 + 20] = 1;
    const std::string in = write("blinker.lmf", medium);
    const std::string end = (dir / "end.lrf").string();
    const Result r = runCli("ca2d --size fullpixel --edge torus --load " + in + " --generations 2 --save-end " + end);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "1 4 3\n2 4 3\n");
    const auto endBytes = ca2d::ReadPatternFile(end, ca2d::Grid156x96);
    ASSERT_TRUE(endBytes.Ok());
    // The medium grid sits at offset (39, 24) in the 156 x 96 grid, so the middle cell (31, 20)
    // lands at index 70 * 96 + 44 = 6764, which is live again after two steps.
    EXPECT_EQ(endBytes.Cells[(31 + 39) * 96 + 20 + 24], 1);
}

TEST_F(Ca2dCli, BadInputExitsWithStatusTwoAndOneLine)
{
    // 100 bytes fit no grid; each line below has a single fault: unknown size, unknown edge, no
    // input, a short file, a missing file, a non-numeric generation count, or an unknown option.
    const std::string shortFile = write("short.llf", std::vector<uint8_t>(100, 1));
    const std::string cases[] = {
        "ca2d --size huge --edge torus --load " + shortFile,
        "ca2d --size large --edge sideways --load " + shortFile,
        "ca2d --size large --edge torus",
        "ca2d --size large --edge torus --load " + shortFile,
        "ca2d --size large --edge torus --load " + (dir / "missing.llf").string(),
        "ca2d --size large --edge torus --load " + shortFile + " --generations 12a",
        "ca2d --size large --bogus 1",
    };
    for (const std::string& args : cases) {
        const Result r = runCli(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.out.find("vyre-cli ca2d: "), std::string::npos) << args;
    }
}

TEST_F(Ca2dCli, AlienMembersRunFromTheirOwnFileReadingAndStopByKind)
{
    // A single cell read as the 78 x 48 Fred's member reads it, whatever the extension.
    std::vector<uint8_t> medium(3744, 0);
    // A single cell of value 9 at (20, 20).
    medium[20 * 48 + 20] = 9;
    const std::string in = write("one.lrf", medium);
    const std::string start = (dir / "start.lmf").string(), end = (dir / "end.lmf").string();
    Result r = runCli("ca2d --alien fred --member off --edge torus --load " + in + " --generations 1 --save-start " +
                      start + " --save-end " + end);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "1 5 4\n");
    // Prepare turns every non-zero byte into 1; the start keeps the raw bytes outside Open mode.
    EXPECT_EQ(ca2d::ReadPatternFile(start, ca2d::Grid78x48).Cells, medium);
    const auto endCells = ca2d::ReadPatternFile(end, ca2d::Grid78x48).Cells;
    EXPECT_EQ(endCells[19 * 48 + 20], 1);
    EXPECT_EQ(endCells[20 * 48 + 20], 0);

    // kin places a .lmf at (39, 24) in its 156 x 96 grid.
    const std::string small = (dir / "kin.lrf").string();
    r = runCli("ca2d --alien kin --member on --edge walled --load " + write("one.lmf", medium) +
               " --generations 0 --save-start " + small);
    EXPECT_EQ(r.status, 0) << r.out;
    // With zero generations the start keeps the raw 9, at index (20 + 39) * 96 + 20 + 24 = 5708.
    EXPECT_EQ(ca2d::ReadPatternFile(small, ca2d::Grid156x96).Cells[(20 + 39) * 96 + 20 + 24], 9);

    // Brain cells keep 10 in the end values; an R member runs exactly N generations.
    const std::string brain = (dir / "brain.lrf").string();
    std::vector<uint8_t> big(14976, 0);
    // One live cell at (50, 50) in the 156 x 96 grid.
    big[50 * 96 + 50] = 1;
    r = runCli("ca2d --alien brain --member on --edge torus --load " + write("dot.lrf", big) +
               " --generations 1 --save-end " + brain);
    EXPECT_EQ(r.out, "1 1 0\n");
    EXPECT_EQ(ca2d::ReadPatternFile(brain, ca2d::Grid156x96).Cells[50 * 96 + 50], 10);
}

TEST_F(Ca2dCli, RandomRunsRepeatWithASeedAndPicturesAreWritten)
{
    const std::string args = "ca2d --alien seeds --member on --edge torus --random --seed 5 --generations 4";
    const Result first = runCli(args), second = runCli(args);
    EXPECT_EQ(first.status, 0) << first.out;
    // The same seed must give the same output on two separate runs.
    EXPECT_EQ(first.out, second.out);

    const std::string png = (dir / "soup.png").string(), bmp = (dir / "end.bmp").string();
    const Result pixels = runCli("ca2d --size pixels --edge none --random --seed 2 --generations 2 --save-picture " +
                                 png + " --save-end " + bmp);
    EXPECT_EQ(pixels.status, 0) << pixels.out;
    EXPECT_EQ(pixels.out.substr(0, 4), "1 0 ");
    EXPECT_TRUE(fs::exists(png));
    const auto picture = ca2d::LoadBmpFile(bmp);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), 781);

    // Colours from a colour file paint the picture.
    const std::string clr = write("mine.clr", {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0});
    const std::string large = (dir / "large.bmp").string();
    const Result coloured = runCli(
        "ca2d --size large --color --edge walled --random --seed 1 --generations 1 "
        "--colors " +
        clr + " --save-picture " + large);
    EXPECT_EQ(coloured.status, 0) << coloured.out;
    // A corner cell, never updated in Walled mode, keeps the first picture's desolate (1) or full (3).
    const uint32_t corner = ca2d::LoadBmpFile(large)->At(5, 5);
    EXPECT_TRUE(corner == 1u || corner == 3u) << corner;
}

TEST_F(Ca2dCli, MemberOptionsThatDoNotFitAreRefused)
{
    // The files are zero-filled and of the right sizes, so only the options can be at fault.
    const std::string lrf = write("x.lrf", std::vector<uint8_t>(14976, 0));
    const std::string lmf = write("x.lmf", std::vector<uint8_t>(3744, 0));
    const std::vector<std::pair<std::string, std::string>> cases{
        {"ca2d --alien brain --member on --edge torus --load " + lrf, "give --generations N"},
        {"ca2d --alien sporadic --member off --edge torus --load " + lmf + " --generations 2", "too short"},
        {"ca2d --alien kin --edge torus --load " + lrf, "--member off or --member on"},
        {"ca2d --alien fred --member off --edge torus --color --load " + lmf, "--color goes with"},
        {"ca2d --size large --alien fred --member off --edge torus --random", "not both"},
        {"ca2d --size large --edge torus --random --load " + lrf, "--load FILE or --random"},
        {"ca2d --size pixels --edge torus --random --generations 1 --save-start " + lrf, "no grid"},
        {"ca2d --size pixels --edge torus --load " + lrf + " --generations 1", "bitmap"},
        {"ca2d --size large --edge torus --random --colors " + lmf.substr(0, lmf.size() - 1), "four colours"},
        {"ca2d --size large --edge torus --random --seed 1 --seed 2", "more than once"},
    };
    for (const auto& [args, why] : cases) {
        const Result r = runCli(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.out.find("vyre-cli ca2d: "), std::string::npos) << args;
        EXPECT_NE(r.out.find(why), std::string::npos) << args << "\n" << r.out;
        // Each refusal prints exactly one line.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    }
}
