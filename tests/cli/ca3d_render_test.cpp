// vyre-cli ca3d --render: pictures of the universe, as a user makes them.

#include "support/film_decode.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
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
                      " --render-size 320x200 --render-dir " + Q("frames") + " --render-every 2",
                  "env -u XDG_RUNTIME_DIR"),
              0)
        << Err();
    // The toolkit's start-up warnings ("XDG_RUNTIME_DIR not set") are not the command's output.
    EXPECT_EQ(Err(), "");
    EXPECT_EQ(PngSize(dir / "last.png"), (std::pair{320, 200}));
    for (const char* frame : {"frame000001.png", "frame000002.png", "frame000003.png"})
        EXPECT_EQ(PngSize(dir / "frames" / frame), (std::pair{320, 200})) << frame;
    EXPECT_FALSE(fs::exists(dir / "frames" / "frame000004.png"));
}

TEST_F(Ca3dRender, AFilmIsDrawnAtItsOwnSize)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no display to draw on";
    // A film of --film-size is drawn at that size, not drawn at 800x600 and
    // shrunk: its last picture is the picture --render draws at that size.
    const std::string run = "--size 25 --random 2000 --seed 6 --generations 2 ";
    ASSERT_EQ(Run(run + "--render " + Q("last.png") + " --render-size 200x120"), 0) << Err();
    ASSERT_EQ(Run(run + "--film " + Q("frames") + " --film-size 200x120"), 0) << Err();
    const auto rendered = testing_support::DecodeFilm((dir / "last.png").string());
    const auto filmed = testing_support::DecodeFilm((dir / "frames" / "frame000003.png").string());
    ASSERT_TRUE(rendered.opened && filmed.opened);
    EXPECT_EQ(filmed.width, 200);
    EXPECT_EQ(filmed.height, 120);
    EXPECT_TRUE(filmed.lastRgb == rendered.lastRgb);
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
        // A display that is named but not there is told, not an abort in the toolkit.
        {"--size 10 --render x.png", "env DISPLAY=:4729 QT_QPA_PLATFORM=xcb", "the display ':4729' cannot be reached"},
        {"--size 10 --render x.png", "env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY=:4729",
         "the display ':4729' cannot be reached"},
        // Outputs are checked before the run: nothing is computed for a picture that cannot be written.
        {"--size 10 --generations 3 --render /nonexistent/x.png", "",
         "--render: cannot write /nonexistent/x.png: No such file or directory"},
        {"--size 10 --generations 3 --render-dir /sys/vyre-frames", "", "--render-dir: cannot make /sys/vyre-frames: "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.arguments, c.environment), 2) << c.arguments;
        const std::string err = Err();
        EXPECT_NE(err.find(c.says), std::string::npos) << c.arguments << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.arguments << ": " << err;
        EXPECT_EQ(err.find("No such file", err.find("/sys/")), std::string::npos) << err;
        std::ifstream out(dir / "stdout");
        EXPECT_EQ(out.peek(), std::ifstream::traits_type::eof()) << c.arguments << ": no generation before the check";
    }
    EXPECT_FALSE(fs::exists(dir / "x.png"));
}

} // namespace
