/*
 * Drives the 2.5-D flock engine one scenario at a time. Each engine is given a seeded
 * platform::Random whose used() and starts() counters show how many draws each startup, frame or
 * jolt takes. Each test builds an engine around its own generator, calls a startup method, then
 * steps Frame and checks the returned FrameCounts against the bird arrays it can read directly.
 * The frenzy tests call SetFrenzyFlocks before their startup. The stop tests attach a
 * platform::RunSession built over the fake pump and clock, and call Begin before the frame or jolt
 * they observe.
 */
#include "flock25d/dx_engine.h"
#include "platform/run_session.h"
#include "recording_canvas.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

using namespace flock25d;
using flock25d_test::RecordingCanvas;

namespace {

// Builds three parameter sets with 5, 7 and 4 birds, 16 in all, so frenzy tests can check totals
// and clamping; fields not set keep their DxBirdParams defaults.
std::vector<DxBirdParams> ThreeFlocks()
{
    std::vector<DxBirdParams> flocks(3);
    flocks[0].BirdCount = 5;
    flocks[1].BirdCount = 7;
    flocks[1].Size = 30;
    flocks[1].Speed = 40;
    flocks[1].WingColor = 0x00FF00;
    flocks[2].BirdCount = 4;
    flocks[2].Size = 8;
    return flocks;
}

} // namespace

// Birds eye startup takes four draws for each of its 20 birds, 80 in all, and starts() reports 1;
// the frame after it takes none, so used() is still 80.
TEST(Scenarios, BirdsEyeStartsWithUnitHeadingsAndDrawsNoRandomPerFrame)
{
    platform::Random random{11};
    DxEngine e(random);
    e.BirdseyeStartup();
    EXPECT_EQ(random.starts(), 1);
    EXPECT_EQ(random.used(), 4u * 20);
    ASSERT_EQ(e.Flat.Count(), 20u);
    for (std::size_t i = 0; i < e.Flat.Count(); ++i) {
        const double length = std::hypot(e.Flat.Vx[i], e.Flat.Vy[i]);
        // A heading is either zero or normalised to length 1 within 1e-15; the check accepts both.
        EXPECT_TRUE(length == 0.0 || std::fabs(length - 1.0) < 1e-15) << i;
        EXPECT_LT(e.Flat.X[i], 403.0);
        EXPECT_LT(e.Flat.Y[i], 399.0);
    }
    const FrameCounts counts = e.Frame();
    EXPECT_EQ(random.used(), 80u);
    // A flat run reports 0 in the pi, 0 grounded and all 20 birds flying.
    EXPECT_EQ(DxEngine::CountsText(counts), "0  birds in the pi 0 grounded 20 flying");
    // The angles stay in degrees after a flat run.
    EXPECT_EQ(e.Params.ViewAngle, 270.0);
    EXPECT_EQ(e.Params.AvoidAngle, 90.0);
}

TEST(Scenarios, MazePoleObstacleAndLookAhead)
{
    platform::Random random{11};
    DxEngine e(random);
    e.Params.BirdCount = 1;
    e.Params.Size = 10; // look-ahead 3 x 10 = 30 along the unit heading
    e.MazepoleStartup();
    ASSERT_EQ(e.Obstacles.size(), 1u);
    // The pole's box runs 195..209 across and 193..207 down, a 14 by 14 square.
    EXPECT_EQ(e.Obstacles[0].Left, 195);
    EXPECT_EQ(e.Obstacles[0].Right, 209);
    EXPECT_EQ(e.Obstacles[0].Top, 193);
    EXPECT_EQ(e.Obstacles[0].Bottom, 207);

    // Each case sets the single bird's position and heading and runs one frame. The bird counts as
    // nudged when that frame takes exactly two draws, and as not nudged when it takes none.
    struct Case {
        const char* what;
        double x, y, vx, vy;
        bool nudged;
    } cases[] = {
        // Heading (0.6, 0.8): the look-ahead ends 18 right and 24 down.
        {"ends exactly on Left", 177, 180, 3, 4, false},
        {"Left and Top strictly inside", 178, 180, 3, 4, true},
        {"straight through: no row edge strictly inside", 170, 200, 1, 0, false},
        {"Right edge from the right", 225, 180, -3, 4, true},
    };
    // From x 177 the look-ahead ends at x 195, exactly on Left, so there is no nudge. From x 178
    // it ends at x 196 and y 204, strictly inside both ranges, so the bird is nudged. From x 225
    // heading left it ends at x 207, which is inside Right 209.
    for (const Case& c : cases) {
        e.Flat.X[0] = c.x;
        e.Flat.Y[0] = c.y;
        e.Flat.Vx[0] = c.vx;
        e.Flat.Vy[0] = c.vy;
        // Draws are measured from the count before each frame, because every case reuses the same
        // engine and generator.
        const auto before = random.used();
        e.Frame();
        EXPECT_EQ(random.used() - before, c.nudged ? 2u : 0u) << c.what;
    }
}

TEST(Scenarios, CentersInnCountsAndCountChangeDuringARun)
{
    platform::Random random{11};
    DxEngine e(random);
    e.CentersinnStartup();
    // Centers inn startup takes seven draws for each of its 20 birds.
    EXPECT_EQ(random.used(), 7u * 20);
    EXPECT_EQ(e.Shades.InverseWing, 0xFFFF00u);
    for (int frame = 0; frame < 50; ++frame) {
        const FrameCounts c = e.Frame();
        int perched = 0;
        for (const DxBird& b : e.Birds)
            perched += b.Perched ? 1 : 0;
        // Over 50 frames, Flying always equals 20 minus the birds marked Perched.
        EXPECT_EQ(c.Flying, 20 - perched);
    }
    // The count button grows and shrinks the running flock's own array.
    e.SetBirdCount(35);
    EXPECT_EQ(e.Birds.size(), 35u);
    e.Frame();
    e.SetBirdCount(4);
    EXPECT_EQ(e.Birds.size(), 4u);
    // After shrinking the flock to 4, no more than 4 birds can fly.
    EXPECT_LE(e.Frame().Flying, 4);
    // While idle only the count changes.
    e.Cancel();
    e.SetBirdCount(50);
    // Once idle, the bird array stays empty and only Params.BirdCount takes the new count.
    EXPECT_TRUE(e.Birds.empty());
    EXPECT_EQ(e.Params.BirdCount, 50);
}

// Growing a running flat flock keeps the existing birds where they are: bird 0's x is unchanged,
// and all 30 birds fly on the next frame.
TEST(Scenarios, CountButtonAddsFlatBirdsWhileTheOldOnesFly)
{
    platform::Random random{11};
    DxEngine e(random);
    e.BirdseyeStartup();
    e.Frame();
    const double x0 = e.Flat.X[0];
    e.SetBirdCount(30);
    EXPECT_EQ(e.Flat.Count(), 30u);
    EXPECT_EQ(e.Flat.X[0], x0);
    EXPECT_EQ(e.Frame().Flying, 30);
}

// A flock of zero birds is dropped, so four flocks in give three kept. A name is cut to its first
// 15 characters, and a size of 0 is raised to 3.
TEST(Scenarios, FrenzyFlocksSkipEmptyOnesAndClampSizes)
{
    platform::Random random{11};
    DxEngine e(random);
    std::vector<DxBirdParams> flocks = ThreeFlocks();
    flocks[1].Size = 0;
    flocks.push_back(DxBirdParams{});
    flocks.back().BirdCount = 0;
    flocks[0].Name = "A very long bird name.brd";
    e.SetFrenzyFlocks(flocks);
    ASSERT_EQ(e.Flocks.size(), 3u);
    EXPECT_EQ(e.Flocks[0].Name, "A very long bir");
    EXPECT_EQ(e.Flocks[1].Size, 3);
    // 5 + 7 + 4 birds; the dropped flock adds nothing.
    EXPECT_EQ(e.FrenzyBirdTotal(), 16);
    e.FrilightStartup();
    // The startup derives the flock's sizes from the clamped size 3.
    EXPECT_EQ(e.Flocks[1].FlapRange, 4);
    EXPECT_EQ(e.Flocks[1].MidBody, 3);
    for (int frame = 0; frame < 30; ++frame) {
        const FrameCounts c = e.Frame();
        int flying = 0;
        // Flying is summed over every bird of every flock, counting the birds that are not
        // perched.
        for (const auto& flock : e.FrenzyBirds)
            for (const DxBird& b : flock)
                flying += b.Perched ? 0 : 1;
        EXPECT_EQ(c.Flying, flying);
    }
}

TEST(Scenarios, FeedRenzyFoodStaysAndBirdsReachIt)
{
    platform::Random random{11};
    DxEngine e(random);
    e.SetFrenzyFlocks(ThreeFlocks());
    e.FeedrenzyStartup();
    // Feed renzy puts the food at 202, 200, 606, and it is still at depth 606 after 400 frames.
    EXPECT_EQ(e.Food.x, 202.0);
    EXPECT_EQ(e.Food.y, 200.0);
    EXPECT_EQ(e.Food.z, 606.0);
    RecordingCanvas canvas(404, 400);
    // A recording canvas is attached so that every frame also draws.
    e.AttachCanvas(&canvas);
    int mostInPie = 0;
    for (int frame = 0; frame < 400; ++frame) {
        const FrameCounts c = e.Frame();
        // Keeps the largest InPie count seen in any frame; at least one bird must reach the food.
        mostInPie = std::max(mostInPie, c.InPie);
        int flying = 0;
        for (const auto& flock : e.FrenzyBirds)
            for (const DxBird& b : flock)
                flying += b.Perched || b.Feeding ? 0 : 1;
        EXPECT_EQ(c.Flying, flying);
    }
    EXPECT_EQ(e.Food.z, 606.0);
    EXPECT_GT(mostInPie, 0);
    // The dump holds the food's position as a line of its own.
    EXPECT_NE(e.Dump().find("food 202 200 606\n"), std::string::npos);
}

TEST(Scenarios, HunterCatchesEveryPrey)
{
    // With seed 5 and the default HunterSpec, all 16 prey are caught within 5000 frames. The
    // startup sets Params.Speed to 123 and the hunter's FlapRange to 63.
    platform::Random random{5};
    DxEngine e(random);
    e.SetFrenzyFlocks(ThreeFlocks());
    e.PredrenzyStartup(HunterSpec{});
    EXPECT_EQ(e.Params.Speed, 123);
    EXPECT_EQ(e.TheHunter.Sizes.FlapRange, 63);
    int frames = 0;
    FrameCounts last;
    // The 5000-frame cap keeps the loop from running forever if Ended never turns true.
    while (!e.Ended() && frames < 5000) {
        last = e.Frame();
        ++frames;
    }
    EXPECT_TRUE(e.AllCaught) << frames << " frames, " << last.InPie << " caught";
    EXPECT_EQ(last.InPie, 16);
    for (const auto& flock : e.FrenzyBirds)
        for (const DxBird& b : flock)
            EXPECT_FALSE(b.Prey);
    // The run stops after the frame that counts the last catch.
    testing_support::CountingPump pump;
    testing_support::InstantClock clock;
    platform::RunSession session(pump, clock);
    e.AttachSession(&session);
    // Begin comes before the extra frame so that the frame's count of the last catch can ask the
    // session to stop.
    session.Begin();
    EXPECT_EQ(e.Frame().InPie, 16);
    EXPECT_TRUE(session.StopRequested());
}

TEST(Scenarios, HunterValuesAreKeptInTheirRanges)
{
    // The top byte of the body colour is dropped, size 0 becomes 20 and speed 900 becomes 200.
    const HunterSpec h = ClampedHunter(HunterSpec{0xFF123456, 5, 0, 900});
    EXPECT_EQ(h.BodyColor, 0x123456u);
    EXPECT_EQ(h.Size, 20);
    EXPECT_EQ(h.Speed, 200);
}

// One Birds eye frame, replayed from the dump of the frame before it, gives
// the next dump exactly: the dump holds the whole flat state.
TEST(Scenarios, BirdsEyeFrameReplayedFromADump)
{
    platform::Random random{11};
    DxEngine first(random);
    first.BirdseyeStartup();
    for (int frame = 0; frame < 25; ++frame)
        first.Frame();
    // The dump is taken after 25 frames, just before the frame being replayed.
    const std::string before = first.Dump();
    first.Frame();
    const std::string after = first.Dump();

    // A different seed shows nothing carries over from the generator; a Birds eye frame takes no
    // draws, so only the copied state decides the result.
    platform::Random other{99};
    DxEngine replay(other);
    replay.BirdseyeStartup();
    std::istringstream lines(before);
    std::string line;
    std::size_t i = 0;
    // Each dump line gives one bird's x, y, vx and vy, which strtod reads back into the flat
    // arrays in order.
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string x, y, vx, vy;
        fields >> x >> y >> vx >> vy;
        replay.Flat.X[i] = std::strtod(x.c_str(), nullptr);
        replay.Flat.Y[i] = std::strtod(y.c_str(), nullptr);
        replay.Flat.Vx[i] = std::strtod(vx.c_str(), nullptr);
        replay.Flat.Vy[i] = std::strtod(vy.c_str(), nullptr);
        ++i;
    }
    // One line per bird, 20 in all.
    ASSERT_EQ(i, 20u);
    replay.Frame();
    EXPECT_EQ(replay.Dump(), after);
}

TEST(Scenarios, SameSeedSameFlight)
{
    // Two engines seeded with 3 and given the same flocks must give identical dumps for 60 frames,
    // in Centers inn and in the hunter scenario.
    for (Scenario s : {Scenario::CentersInn, Scenario::Predatorenzy}) {
        std::string dumps[2];
        for (std::string& dump : dumps) {
            platform::Random random{3};
            DxEngine e(random);
            e.SetFrenzyFlocks(ThreeFlocks());
            if (s == Scenario::CentersInn)
                e.CentersinnStartup();
            else
                e.PredrenzyStartup(HunterSpec{});
            for (int frame = 0; frame < 60; ++frame) {
                e.Frame();
                dump += e.Dump();
            }
        }
        EXPECT_EQ(dumps[0], dumps[1]) << ScenarioText(s);
    }
}

TEST(Scenarios, FranticJoltOnlyShakesRunningFlatBirds)
{
    platform::Random random{11};
    DxEngine e(random);
    e.CentersinnStartup();
    auto before = random.used();
    // No flat birds are running under Centers inn, so the jolt takes no draws.
    e.FranticJolt();
    EXPECT_EQ(random.used(), before);
    e.BirdseyeStartup();
    before = random.used();
    e.FranticJolt();
    // After Birds eye startup the jolt takes four draws for each of the 20 flat birds.
    EXPECT_EQ(random.used(), before + 4u * 20);
    // Not while the run is being stopped, nor once it has ended.
    testing_support::CountingPump pump;
    testing_support::InstantClock clock;
    platform::RunSession session(pump, clock);
    e.AttachSession(&session);
    session.Begin();
    before = random.used();
    e.FranticJolt();
    EXPECT_EQ(random.used(), before + 4u * 20);
    // Once a stop is requested, and again after Finish, the jolt takes no draws.
    session.RequestStop();
    before = random.used();
    e.FranticJolt();
    EXPECT_EQ(random.used(), before);
    session.Finish();
    e.FranticJolt();
    EXPECT_EQ(random.used(), before);
}

TEST(Scenarios, TooManyCrashesStopTheLoop)
{
    platform::Random random{11};
    DxEngine e(random);
    e.Params.BirdCount = 1;
    e.CentersinnStartup();
    testing_support::CountingPump pump;
    testing_support::InstantClock clock;
    platform::RunSession session(pump, clock);
    e.AttachSession(&session);
    session.Begin();
    // Starting from a crash count of 11, one frame ends the run, asks the session to stop, and
    // CrashText reports 11.
    e.CrashCount = 11;
    e.Frame();
    EXPECT_TRUE(e.Ended());
    EXPECT_TRUE(session.StopRequested());
    EXPECT_EQ(e.CrashText(), " Crashed: 11");
}

TEST(Scenarios, CancelEmptiesEverything)
{
    platform::Random random{11};
    DxEngine e(random);
    e.SetFrenzyFlocks(ThreeFlocks());
    e.PredrenzyStartup(HunterSpec{});
    e.Frame();
    // Cancel after a hunter frame leaves nothing flying, no flocks or birds, no running scenario
    // and an empty dump.
    e.Cancel();
    EXPECT_FALSE(e.Flying());
    EXPECT_TRUE(e.Flocks.empty());
    EXPECT_TRUE(e.FrenzyBirds.empty());
    EXPECT_EQ(e.Running, Scenario::None);
    EXPECT_EQ(e.Dump(), "");
}
