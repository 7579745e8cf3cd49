// vyre-cli ca3d --render: pictures of the universe, as a user makes them.

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Ca3dRender : public testing_support::TempFolderTest {
protected:
    int Run(const std::string& arguments, const std::string& environment = "")
    {
        const std::string command = environment + " '" + VYRE_CLI + "' ca3d " + arguments + " >'" +
                                    (dir / "stdout").string() + "' 2>'" + (dir / "stderr").string() + "'";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::string Err() const
    {
        std::ifstream in(dir / "stderr");
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return all;
    }
    // Width and height from a PNG's header; 0, 0 when it is no PNG.
    static std::pair<int, int> PngSize(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::vector<unsigned char> head(24);
        in.read(reinterpret_cast<char*>(head.data()), 24);
        if (!in || head[1] != 'P' || head[2] != 'N' || head[3] != 'G')
            return {0, 0};
        auto be = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
        return {be(16), be(20)};
    }
    std::string Q(const char* name) const { return "'" + (dir / name).string() + "'"; }
};

TEST_F(Ca3dRender, WritesTheLastGenerationAndNumberedFrames)
{
    // Drawing needs a display connection (the test command runs this under
    // xvfb-run; the sanitizer stage has none).
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no display to draw on";
    ASSERT_EQ(Run("--size 25 --random 2000 --seed 4 --retain 4 --create 4 --generations 6 --render " + Q("last.png") +
                  " --render-size 320x200 --render-dir " + Q("frames") + " --render-every 2"),
              0)
        << Err();
    EXPECT_EQ(PngSize(dir / "last.png"), (std::pair{320, 200}));
    for (const char* frame : {"frame000001.png", "frame000002.png", "frame000003.png"})
        EXPECT_EQ(PngSize(dir / "frames" / frame), (std::pair{320, 200})) << frame;
    EXPECT_FALSE(fs::exists(dir / "frames" / "frame000004.png"));
}

TEST_F(Ca3dRender, BadPictureOptionsAreOneLineAndStatusTwo)
{
    struct Case {
        std::string arguments;
        std::string environment;
        std::string says;
    };
    const Case cases[] = {
        {"--size 10 --render x.png --render-size 300", "", "--render-size: '300' is not WxH"},
        {"--size 10 --render x.png --render-size 0x10", "", "sides from 16 to 8192"},
        {"--size 10 --render-every 3", "", "--render-every goes with --render-dir"},
        {"--size 10 --render-size 30x30", "", "--render-size goes with --render or --render-dir"},
        {"--size 10 --render x.png", "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM", "needs a display"},
        {"--size 10 --render x.png", "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb", "needs a display"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.arguments, c.environment), 2) << c.arguments;
        EXPECT_NE(Err().find(c.says), std::string::npos) << c.arguments << ": " << Err();
    }
    EXPECT_FALSE(fs::exists(dir / "x.png"));
}

} // namespace
