// vyre-cli --film on the commands whose pictures need no display: films that
// decode to the frames asked for, at the window's picture size, showing what
// the saved picture shows; outputs that cannot be written refused before the run.

#include "support/cli_run.h"
#include "support/film_decode.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Outcome = testing_support::CliOutcome;
using testing_support::DecodeFilm;

// Each test gets its own temporary folder `dir` from TempFolderTest; the helpers below run the
// command there and name files inside it.
class FilmCli : public testing_support::TempFolderTest {
protected:
    // The arguments travel as one string that is spliced into a command, so every path inside it
    // must come from Path.
    Outcome Run(const std::string& arguments) { return testing_support::RunCli(VYRE_CLI, arguments, dir); }
    // The quoted form keeps a name with spaces or shell characters as one argument once it is
    // spliced into the argument string.
    std::string Path(const std::string& name) const { return testing_support::ShellQuoted(dir / name); }
    // Counts only the direct entries of dir/folder whose extension is exactly ".png", with each
    // match adding 1; std::filesystem::directory_iterator throws if the folder does not exist.
    int Pictures(const std::string& folder) const
    {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(dir / folder))
            count += entry.path().extension() == ".png";
        return count;
    }
};

TEST_F(FilmCli, EveryWorldFilmsTheFramesAskedForAtItsPictureSize)
{
    struct Case {
        const char* name;
        std::string arguments; // without --film
        // For example, termites with 5 generations and --film-every 2 films 0, 2, 4 and 5, which
        // is 4 frames; flock25d with 10 frames and every 3 gives 4, which matches 3, 6, 9 and 10
        // without a start frame.
        int frames;            // the start (grids), every N-th and the last
        // The picture size is the grid times the cell size: 135x113@4 gives 135*4 = 540 by 113*4 =
        // 452.
        int width, height;
    } cases[] = {
        {"termites", "termites --size 40x30 --seed 2 --generations 5 --film-every 2", 4, 40, 30},
        {"termites 4x4 cells", "termites --size 135x113@4 --seed 2 --generations 2", 3, 540, 452},
        {"ants scaled", "ants --size 40x30 --seed 3 --generations 3 --film-size 160x120", 4, 160, 120},
        {"grf", "grf --seed 4 --generations 4", 5, 392, 240},
        {"flock25d", "flock25d --scenario birdseye --seed 1 --frames 10 --film-every 3", 4, 404, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.name) + ".mp4";
        const Outcome o = Run(c.arguments + " --film " + Path(name));
        // A failed run stops this test here, and the message shows the first error line if there
        // is one.
        ASSERT_EQ(o.status, 0) << (o.err.empty() ? "" : o.err[0]);
        const auto film = DecodeFilm((dir / name).string());
        ASSERT_TRUE(film.opened);
        EXPECT_EQ(film.frames, c.frames);
        EXPECT_EQ(film.width, c.width);
        EXPECT_EQ(film.height, c.height);
    }
}

TEST_F(FilmCli, ThePictureFolderEndsOnTheSavedPicture)
{
    const Outcome o = Run("ca2d --size large --edge torus --random --seed 3 --generations 6 --film " + Path("frames") +
                          " --save-picture " + Path("last.png"));
    ASSERT_EQ(o.status, 0) << (o.err.empty() ? "" : o.err[0]);
    EXPECT_EQ(Pictures("frames"), 7); // the start and six generations
    const auto last = DecodeFilm((dir / "frames" / "frame000007.png").string());
    const auto saved = DecodeFilm((dir / "last.png").string());
    ASSERT_TRUE(last.opened && saved.opened);
    EXPECT_EQ(last.width, saved.width);
    EXPECT_EQ(last.height, saved.height);
    // The last filmed picture must match the --save-picture output pixel for pixel, not just in
    // size.
    EXPECT_TRUE(last.lastRgb == saved.lastRgb);
    const auto first = DecodeFilm((dir / "frames" / "frame000001.png").string());
    // This keeps the equality above from passing just because every picture is the same.
    EXPECT_FALSE(first.lastRgb == saved.lastRgb); // the start differs from the end
}

TEST_F(FilmCli, FilmMistakesAreRefusedBeforeTheRun)
{
    {
        // plain.txt is a regular file, so any path that goes through it as a folder cannot be
        // created.
        std::ofstream(dir / "plain.txt") << "x";
    }
    struct Case {
        std::string arguments;
        std::string says;
    } cases[] = {
        {"termites --size 20x20 --generations 3 --film " + Path("plain.txt/f.mp4"), "--film: cannot write the film"},
        {"ants --size 20x20 --generations 3 --film " + Path("plain.txt"), "it is a file, not a folder"},
        {"grf --generations 3 --film " + Path("f.avi"), "a film is a .mp4 file or a folder"},
        {"termites --size 20x20 --generations 3 --film-every 2", "--film-every and --film-size go with --film"},
        {"termites --size 20x20 --generations 3 --film " + Path("f.mp4") + " --film-size 20", "is not WxH"},
        {"termites --size 20x20 --generations 3 --film " + Path("f.mp4") + " --film-every 0", "--film-every"},
        {"flock25d --scenario birdseye --frames 3 --film " + Path("plain.txt/d"), "cannot write pictures into"},
        {"ca2d --size large --edge torus --random --generations 3 --film " + Path("plain.txt/f.mp4"),
         "cannot write the film"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome o = Run(c.arguments);
        // Status 2 with nothing on stdout shows the options were refused before any generation
        // ran.
        EXPECT_EQ(o.status, 2);
        EXPECT_TRUE(o.out.empty()) << "the run went ahead: " << o.out.size() << " lines";
        ASSERT_EQ(o.err.size(), 1u);
        EXPECT_NE(o.err[0].find(c.says), std::string::npos) << o.err[0];
    }
    // None of the refused runs may leave f.mp4 behind, even those whose film path itself was
    // valid.
    EXPECT_FALSE(fs::exists(dir / "f.mp4"));
}

} // namespace
