#include "ca2d/pattern_file.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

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
    const std::string command = std::string(VYRE_CLI) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 4096> buffer{};
    while (pipe && fgets(buffer.data(), buffer.size(), pipe))
        out += buffer.data();
    const int raw = pipe ? pclose(pipe) : -1;
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out};
}

class Ca2dCli : public testing_support::TempFolderTest {};

} // namespace

TEST_F(Ca2dCli, BlinkerRunsUntilSettledAndSavesStartAndEnd)
{
    std::vector<uint8_t> bytes(936, 0);
    for (int x = 18; x <= 20; ++x)
        bytes[static_cast<std::size_t>(x) * 24 + 12] = 7;
    const std::string in = write("blinker.llf", bytes);
    const std::string start = (dir / "start.llf").string(), end = (dir / "end.llf").string();
    const Result r = runCli("ca2d --size large --edge walled --load " + in + " --save-start " + start +
                            " --save-end " + end);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "1 4 3\n2 4 3\n3 4 3\n");
    EXPECT_EQ(ca2d::ReadPatternFile(start, ca2d::Grid39x24).Cells, bytes);
    const auto endBytes = ca2d::ReadPatternFile(end, ca2d::Grid39x24);
    ASSERT_TRUE(endBytes.Ok());
    EXPECT_EQ(endBytes.Cells[19 * 24 + 11], 1); // the vertical phase after three steps
}

TEST_F(Ca2dCli, GenerationLimitAndMediumPatternInFullPixel)
{
    std::vector<uint8_t> medium(3744, 0);
    for (int x = 30; x <= 32; ++x)
        medium[static_cast<std::size_t>(x) * 48 + 20] = 1;
    const std::string in = write("blinker.lmf", medium);
    const std::string end = (dir / "end.lrf").string();
    const Result r = runCli("ca2d --size fullpixel --edge torus --load " + in +
                            " --generations 2 --save-end " + end);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "1 4 3\n2 4 3\n");
    const auto endBytes = ca2d::ReadPatternFile(end, ca2d::Grid156x96);
    ASSERT_TRUE(endBytes.Ok());
    EXPECT_EQ(endBytes.Cells[(31 + 39) * 96 + 20 + 24], 1);
}

TEST_F(Ca2dCli, BadInputExitsWithStatusTwoAndOneLine)
{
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
