// vyre-cli flock3d --film: the flight drawn as the Birds 3D window draws it,
// off-screen. Drawing needs a display (the test command runs under xvfb-run;
// where there is none the drawing tests are skipped and only the refusal is
// tested).

#include "support/cli_run.h"
#include "support/film_decode.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Outcome = testing_support::CliOutcome;
using testing_support::DecodeFilm;
using testing_support::ReadFile;

// True only when DISPLAY is set and not empty; WAYLAND_DISPLAY is not checked here.
bool HaveDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

// Unsets an environment variable for the length of a scope.
class WithoutVariable {
public:
    // Saves the current value, if any, and then removes the variable, so commands started in this
    // scope do not see it.
    explicit WithoutVariable(const char* name) : name_(name)
    {
        if (const char* value = std::getenv(name))
            saved_ = value;
        ::unsetenv(name);
    }
    // Puts back only a value that existed, so a variable that was absent before stays absent;
    // name_ must still point to valid text at this point, as the string literals used here do.
    ~WithoutVariable()
    {
        if (saved_)
            ::setenv(name_, saved_->c_str(), 1);
    }
    // Copying is deleted because two copies would each restore the variable.
    WithoutVariable(const WithoutVariable&) = delete;
    WithoutVariable& operator=(const WithoutVariable&) = delete;

private:
    const char* name_;
    // Empty when the variable was not set at construction.
    std::optional<std::string> saved_;
};

class Flock3dFilm : public testing_support::TempFolderTest {
protected:
    Outcome Run(const std::string& arguments) { return testing_support::RunCli(VYRE_CLI, "flock3d " + arguments, dir); }
    std::string Path(const std::string& name) const { return testing_support::ShellQuoted(dir / name); }
    // The program folder's bird and hunter models.
    static std::string Models() { return testing_support::ShellQuoted(fs::path(VYRE_ASSETS) / "birds"); }
    // Counts only the .png files directly inside dir/folder; directory_iterator throws if the
    // folder is missing.
    int Pictures(const std::string& folder) const
    {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(dir / folder))
            count += entry.path().extension() == ".png";
        return count;
    }
};

TEST_F(Flock3dFilm, FilmsTheFramesAskedForAndLeavesTheRunAsItWas)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display to draw on";
    struct Case {
        const char* name;
        std::string arguments; // the flight, without --film
        std::string film;      // the film's options
        bool mp4;
        // For example, 7 frames with every 3 gives 0, 3, 6 and 7, so 4; 3 frames with no step
        // gives 0 to 3, so 4; 0 frames gives only the start.
        int frames; // the start, every N-th and the last
        // The viewer draws 443 by 443, and the MP4 rounds this up to 444 because its sides must be
        // even.
        int width, height;
    } cases[] = {
        // The window's viewer; an MP4 film's sides are even.
        {"mp4 every 3", "--seed 3 --frames 7 --attack 2", "--film-every 3", true, 4, 444, 444},
        {"pictures sized", "--seed 5 --frames 5 --obstacles", "--film-every 2 --film-size 200x150", false, 4, 200, 150},
        {"every frame", "--seed 5 --frames 3", "", false, 4, 443, 443},
        {"no frames: the start", "--seed 5 --frames 0", "", false, 1, 443, 443},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base =
            c.arguments + " --dir " + Models() + " --csv " + Path("plain.csv") + " --state-out " + Path("plain.state");
        // The run without a film saves the CSV, the state and stdout for comparison with the
        // filmed run.
        const Outcome plain = Run(base);
        ASSERT_EQ(plain.status, 0) << (plain.err.empty() ? "" : plain.err[0]);
        const std::string csv = ReadFile(dir / "plain.csv"), state = ReadFile(dir / "plain.state");

        const std::string target = c.mp4 ? "film.mp4" : "frames";
        // The filmed run writes to the same CSV and state paths, so the files read afterwards are
        // its own output.
        const Outcome filmed = Run(base + " --film " + Path(target) + " " + c.film);
        ASSERT_EQ(filmed.status, 0) << (filmed.err.empty() ? "" : filmed.err[0]);
        EXPECT_TRUE(filmed.err.empty()) << filmed.err[0];
        // The lines and files are the same bytes with and without the film.
        EXPECT_EQ(filmed.outText, plain.outText);
        EXPECT_EQ(ReadFile(dir / "plain.csv"), csv);
        EXPECT_EQ(ReadFile(dir / "plain.state"), state);

        if (c.mp4) {
            const auto film = DecodeFilm((dir / target).string());
            ASSERT_TRUE(film.opened);
            EXPECT_EQ(film.frames, c.frames);
            EXPECT_EQ(film.width, c.width);
            EXPECT_EQ(film.height, c.height);
        } else {
            EXPECT_EQ(Pictures(target), c.frames);
            // This builds the six-digit name only while c.frames is a single digit, which holds
            // for every case here.
            const auto last = DecodeFilm((dir / target / ("frame00000" + std::to_string(c.frames) + ".png")).string());
            ASSERT_TRUE(last.opened);
            EXPECT_EQ(last.width, c.width);
            EXPECT_EQ(last.height, c.height);
        }
        // Removing the output keeps a later case from counting pictures or reading frames left by
        // this one.
        fs::remove_all(dir / target);
    }
}

TEST_F(Flock3dFilm, TheBirdsShowAndAMissingModelIsTold)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display to draw on";
    // An empty models folder makes the film draw without the bird model.
    fs::create_directories(dir / "empty");
    const std::string flight = "--seed 4 --frames 2 --film-size 160x160 --film ";
    const Outcome withModels = Run(flight + Path("birds") + " --dir " + Models());
    ASSERT_EQ(withModels.status, 0) << (withModels.err.empty() ? "" : withModels.err[0]);
    const Outcome without = Run(flight + Path("sky") + " --dir " + Path("empty"));
    ASSERT_EQ(without.status, 0) << (without.err.empty() ? "" : without.err[0]);
    ASSERT_EQ(without.err.size(), 1u);
    EXPECT_NE(without.err[0].find("Plumex.3ds file is missing"), std::string::npos) << without.err[0];
    // A missing model changes only the pictures; stdout must stay the same.
    EXPECT_EQ(without.outText, withModels.outText);

    // The start and 2 frames make 3 pictures, so frame000003.png is the last one.
    const auto birds = DecodeFilm((dir / "birds" / "frame000003.png").string());
    const auto sky = DecodeFilm((dir / "sky" / "frame000003.png").string());
    ASSERT_TRUE(birds.opened && sky.opened);
    ASSERT_EQ(birds.lastRgb.size(), sky.lastRgb.size());
    std::size_t differing = 0;
    // Steps by 3 over the RGB bytes and counts each pixel where any channel differs.
    for (std::size_t i = 0; i < birds.lastRgb.size(); i += 3)
        differing += birds.lastRgb[i] != sky.lastRgb[i] || birds.lastRgb[i + 1] != sky.lastRgb[i + 1] ||
                     birds.lastRgb[i + 2] != sky.lastRgb[i + 2];
    EXPECT_GT(differing, 0u) << "no bird was drawn";
}

TEST_F(Flock3dFilm, WithoutADisplayOneLineAndNothingFlies)
{
    // All three are removed so the child process cannot find any display; the destructors restore
    // them in reverse order at the end of the test.
    WithoutVariable display("DISPLAY"), wayland("WAYLAND_DISPLAY"), platform("QT_QPA_PLATFORM");
    const Outcome o =
        Run("--seed 1 --frames 5 --dir " + Models() + " --film " + Path("f.mp4") + " --csv " + Path("rows.csv"));
    EXPECT_EQ(o.status, 2);
    // An empty stdout shows the display check came before the first frame was flown.
    EXPECT_TRUE(o.outText.empty()) << "the flight flew";
    ASSERT_EQ(o.err.size(), 1u);
    EXPECT_NE(o.err[0].find("--film needs a display"), std::string::npos) << o.err[0];
    // The refusal happens before the film file is opened, so nothing is written.
    EXPECT_FALSE(fs::exists(dir / "f.mp4"));
}

} // namespace
