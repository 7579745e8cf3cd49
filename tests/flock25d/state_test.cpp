/*
 * Checks the text form of a flight state from end to end: capture from a running engine, format,
 * parse, restore into another engine, and save and load as files. Start and Fly drive an engine
 * the way the tests need, and RecordingCanvas lets two engines' drawings be compared stroke by
 * stroke. The cases cover exact continuation in every scenario, refusal when nothing flies,
 * escaping of awkward text, line-numbered refusal of damaged text, and failures at the file level.
 */
#include "flock25d/dx_state.h"
#include "recording_canvas.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

using namespace flock25d;

namespace {

// Starts `scenario` on `engine` as the window and the command line do.
void Start(DxEngine& e, Scenario scenario)
{
    // Two flocks that differ in count, size, speed and name, so a frenzy state has to carry more
    // than one distinct flock.
    std::vector<DxBirdParams> flocks(2);
    flocks[0].BirdCount = 6;
    flocks[1].BirdCount = 5;
    flocks[1].Size = 30;
    flocks[1].Speed = 40;
    flocks[1].Name = "A long name of a flock";
    switch (scenario) {
    case Scenario::BirdsEye: e.BirdseyeStartup(); break;
    case Scenario::MazePole: e.MazepoleStartup(); break;
    case Scenario::CentersInn: e.CentersinnStartup(); break;
    // The three frenzy scenarios take their flocks before their startup call; the other scenarios
    // start from the engine's own Params.
    case Scenario::FlyRenzy:
        e.SetFrenzyFlocks(flocks);
        e.FrilightStartup();
        break;
    case Scenario::FeedRenzy:
        e.SetFrenzyFlocks(flocks);
        e.FeedrenzyStartup();
        break;
    case Scenario::Predatorenzy:
        e.SetFrenzyFlocks(flocks);
        e.PredrenzyStartup(HunterSpec{});
        break;
    case Scenario::None: break;
    }
}

// The dump and counts of the next `frames` frames.
std::vector<std::string> Fly(DxEngine& e, int frames)
{
    std::vector<std::string> out;
    // Stops early once the engine reports it has ended, so the result can be shorter than frames;
    // comparing two results then also compares when each run ended.
    for (int i = 0; i < frames && !e.Ended(); ++i) {
        const FrameCounts c = e.Frame();
        // Each entry joins the frame's counts, the crash text and the full dump, so any divergence
        // in position, count or crash shows up.
        out.push_back(DxEngine::CountsText(c) + e.CrashText() + "\n" + e.Dump());
    }
    return out;
}

} // namespace

// A state taken half way and put into a fresh engine, with a generator that
// has drawn other numbers, continues exactly as the first engine does, in
// every scenario; the drawing is the same stroke for stroke; and the text
// reads back to the very text it was.
TEST(DxStateFile, EveryScenarioContinuesExactlyFromItsState)
{
    for (int s = 0; s < ScenarioCount; ++s) {
        const auto scenario = static_cast<Scenario>(s);
        SCOPED_TRACE(ScenarioName(scenario));
        // The engine draws from this generator, and the capture takes its state along with the
        // flight.
        platform::Random random{77};
        DxEngine first(random);
        first.CanvasWidth = 300;
        first.CanvasHeight = 260;
        first.Params.Scale = 30;
        Start(first, scenario);
        // Twenty-five frames, matching the frame number handed to CaptureDxState and checked again
        // after the parse.
        Fly(first, 25);
        if (IsFlat(scenario))
            first.FranticJolt(); // the jolt draws numbers too
        const auto state = CaptureDxState(first, random, 25);
        ASSERT_TRUE(state);
        const std::string text = FormatDxState(*state);

        std::string error;
        const auto read = ParseDxState(text, error);
        ASSERT_TRUE(read) << error;
        // Formatting what was parsed gives back the same text, so nothing is lost or reordered in
        // the round trip.
        EXPECT_EQ(FormatDxState(*read), text);
        EXPECT_EQ(read->Frame, 25);

        // A different seed plus one extra draw put this generator in another state, so the two
        // engines can only match if the restore overwrote the generator too.
        platform::Random other{5};
        other.next(1000);
        DxEngine second(other);
        RestoreDxState(*read, second, other);
        EXPECT_EQ(second.CanvasWidth, 300);
        EXPECT_EQ(second.Running, scenario);

        // The canvases are attached only after the restore, so each one records just the 60
        // compared frames.
        flock25d_test::RecordingCanvas canvasA(300, 260), canvasB(300, 260);
        first.AttachCanvas(&canvasA);
        second.AttachCanvas(&canvasB);
        EXPECT_EQ(Fly(first, 60), Fly(second, 60));
        EXPECT_EQ(canvasA.ops, canvasB.ops);
        // Guards against passing by comparing two empty recordings.
        EXPECT_FALSE(canvasA.ops.empty());
    }
}

TEST(DxStateFile, NoFlightNoState)
{
    platform::Random random{1};
    DxEngine e(random);
    // A fresh engine with no scenario started gives no state, and neither does one whose flight
    // was cancelled.
    EXPECT_FALSE(CaptureDxState(e, random, 0));
    e.BirdseyeStartup();
    e.Cancel();
    EXPECT_FALSE(CaptureDxState(e, random, 3));
}

// Texts with blanks, backslashes and line ends come back as they were.
TEST(DxStateFile, TextsKeepTheirBlanksBackslashesAndLineEnds)
{
    platform::Random random{2};
    DxEngine e(random);
    // Leading and trailing blanks, a backslash, LF and CR all have to survive escaping; the empty
    // SongFile checks that an empty text comes back empty rather than missing.
    e.Params.Name = " Big \\ Red\nbird\r ";
    e.Params.SongFile = "";
    e.CentersinnStartup();
    const auto state = CaptureDxState(e, random, 0);
    ASSERT_TRUE(state);
    std::string error;
    const auto read = ParseDxState(FormatDxState(*state), error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->Params.Name, e.Params.Name);
    EXPECT_EQ(read->Params.SongFile, "");
    // Windows line ends read the same.
    std::string crlf;
    // Putting a CR before every LF turns the whole text into CRLF line ends.
    for (char c : FormatDxState(*state)) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    const auto fromCrlf = ParseDxState(crlf, error);
    ASSERT_TRUE(fromCrlf) << error;
    EXPECT_EQ(fromCrlf->Params.Name, e.Params.Name);
}

// Each spoilt state is refused whole with the line it went wrong on.
TEST(DxStateFile, SpoiltStatesAreRefusedNamingTheLine)
{
    platform::Random random{3};
    DxEngine e(random);
    e.Params.BirdCount = 3;
    e.BirdseyeStartup();
    e.Frame();
    // good is a valid state of a three-bird birds-eye flight one frame in; every case below is
    // derived from it.
    const std::string good = FormatDxState(*CaptureDxState(e, random, 1));
    // The text with the `nth` line that starts with `start` replaced.
    const auto replaced = [&](const std::string& start, const std::string& with, int nth = 1) {
        std::istringstream in(good);
        std::string line, text;
        while (std::getline(in, line))
            text += (line.rfind(start, 0) == 0 && --nth == 0 ? with : line) + "\n";
        return text;
    };
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    } cases[] = {
        {"another file", "termites 2 2 0\n", "line 1: not a 2.5-D flight state"},
        {"an empty file", "", "the state ends early, after line 0"},
        {"cut short", good.substr(0, good.find("flat 3")), "the state ends early"},
        {"no end line", good.substr(0, good.rfind("end")), "the state ends early"},
        {"an unknown scenario", replaced("scenario", "scenario boids"), "no scenario is called \"boids\""},
        {"a small canvas", replaced("canvas", "canvas 50 400"), "the canvas width 50 is not from 100 to 10000"},
        {"a generator of zeros", replaced("random", "random 1 0 0 0 0"), "the generator's words are all 0"},
        {"a seed that is no number", replaced("random", "random x 1 2 3 4"), "the seed \"x\""},
        {"a speed beyond its bar", replaced("param Speed", "param Speed 500"), "Speed lies outside its bar's range"},
        {"a feed beyond its bar", replaced("param Feed", "param Feed 4.5"), "Feed lies outside its bar's range"},
        {"a bad escape", replaced("param Name", "param Name a\\tb"), "backslash"},
        {"a NaN position", replaced("flat ", "flat nan 1 1 0 1 0", 2), "\"nan\" is not a real number"},
        {"a far position", replaced("flat ", "flat 1e12 1 1 0 1 0", 2), "lies beyond 1e9"},
        {"a short bird line", replaced("flat ", "flat 1 1 1 0", 2), "expected \"flat X Y VX VY NEWVX NEWVY\""},
        {"more birds claimed than given", replaced("flat 3", "flat 4"), "expected \"flat X Y VX VY NEWVX NEWVY\""},
        {"a count beyond reason", replaced("flat 3", "flat 99999999999"), "flat 99999999999 is not from 0 to"},
        {"a colour beyond 24 bits", replaced("param WingColor", "param WingColor 16777216"), "WingColor 16777216"},
        {"a flat scenario without birds", replaced("flat 3", "flat 0"), "expected \"birds N\""},
        {"text after the end", good + "more\n", "text after \"end\""},
    };
    // Every case must fail, its error must contain the expected words, and it must begin either
    // with "line " or with the early-end message, so the user is told where reading stopped.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseDxState(c.text, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        const bool named = error.rfind("line ", 0) == 0 || error.rfind("the state ends early", 0) == 0;
        EXPECT_TRUE(named) << c.what << ": " << error;
    }
}

// Gives each test its own temporary folder, dir.
class DxStateFiles : public testing_support::TempFolderTest {};

// Saving a flight whose numbers ran wild fails with a reason and leaves the
// file there as it was; loading names the file and the reason.
TEST_F(DxStateFiles, SaveRefusesWhatCannotBeReadAndKeepsTheOldFile)
{
    platform::Random random{4};
    DxEngine e(random);
    e.BirdseyeStartup();
    const std::string path = (dir / "flight.dxstate").string();
    std::string error;
    // This valid state becomes the file's contents that the failed save below must leave
    // untouched.
    ASSERT_TRUE(SaveDxState(path, *CaptureDxState(e, random, 0), error)) << error;
    const auto before = read(path);

    // A NaN in one bird's X cannot be read back, so saving it has to fail and must not overwrite
    // the earlier file.
    e.Flat.X[1] = std::nan("");
    EXPECT_FALSE(SaveDxState(path, *CaptureDxState(e, random, 0), error));
    EXPECT_NE(error.find("cannot be kept"), std::string::npos) << error;
    EXPECT_EQ(read(path), before);

    const auto loaded = LoadDxState(path, error);
    ASSERT_TRUE(loaded) << error;
    // What loads is the first, valid save; 20 is the bird count of that birds-eye flight.
    EXPECT_EQ(loaded->Flat.Count(), 20u);

    // A missing file gets an exact message naming the path, and a directory is refused as not a
    // regular file.
    EXPECT_FALSE(LoadDxState((dir / "none.dxstate").string(), error));
    EXPECT_EQ(error, "cannot read " + (dir / "none.dxstate").string() + ": not found");
    EXPECT_FALSE(LoadDxState(dir.string(), error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    // A file that stops after its second line fails, with the path put in front of the parser's
    // early-end message.
    std::ofstream(dir / "bad.dxstate") << "flock25d-state 1\nscenario birdseye\n";
    EXPECT_FALSE(LoadDxState((dir / "bad.dxstate").string(), error));
    EXPECT_EQ(error, (dir / "bad.dxstate").string() + ": the state ends early, after line 2");
}
