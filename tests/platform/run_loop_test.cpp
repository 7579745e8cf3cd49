#include "platform/run_loop.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using platform::RunEnd;
using platform::RunHooks;
using platform::RunLoop;
using platform::StepVerdict;

namespace {

struct RunLoopTest : ::testing::Test {
    testing_support::CountingPump pump;
    testing_support::InstantClock clock;
    RunLoop loop{pump, clock};
    bool stop = false;
    int steps = 0;
    int displays = 0;

    RunHooks hooks()
    {
        RunHooks h;
        h.StopRequested = [this] { return stop; };
        h.Display = [this] { ++displays; };
        return h;
    }
    // A step that counts itself and runs for ever.
    std::function<StepVerdict()> endless()
    {
        return [this] {
            ++steps;
            return StepVerdict::Continue;
        };
    }
};

} // namespace

TEST_F(RunLoopTest, StopIsAnsweredBeforeTheNextGeneration)
{
    for (int pressedAt : {1, 2, 7}) {
        pump.calls = 0;
        steps = 0;
        stop = false;
        pump.onPump = [&](int calls) {
            if (calls == pressedAt)
                stop = true;
        };
        EXPECT_EQ(loop.Run(endless(), hooks()), RunEnd::Stopped);
        EXPECT_EQ(steps, pressedAt) << "no generation after the pump that saw the stop";
    }
}

TEST_F(RunLoopTest, SlowMotionWaitsInShortSlicesThatAStopCutsShort)
{
    RunHooks h = hooks();
    h.SlowMotionMs = [] { return 1000; };
    pump.onPump = [&](int calls) {
        // Pump 1 follows the first step; pumps 2.. follow slices of its wait.
        if (calls == 4)
            stop = true;
    };
    EXPECT_EQ(loop.Run(endless(), h), RunEnd::Stopped);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(clock.slept, 3 * RunLoop::SliceMs) << "three slices, then the stop ended the wait";

    // Without a stop the whole wait is served, generation after generation.
    stop = false;
    steps = 0;
    clock.slept = 0;
    pump.onPump = nullptr;
    h.SlowMotionMs = [] { return 25; };
    EXPECT_EQ(loop.Run(
                  [&] {
                      ++steps;
                      return steps == 3 ? StepVerdict::Finished : StepVerdict::Continue;
                  },
                  h),
              RunEnd::Finished);
    EXPECT_EQ(clock.slept, 3 * 25) << "the last generation is held too";
}

TEST_F(RunLoopTest, DisplayIsCalledAtMostAtDisplayRateAndOnceAtTheEnd)
{
    struct Case {
        int msPerStep;
        int generations;
        int displays; // at the rate, plus the one at the end
    } cases[] = {
        {1, 200, 200 / 16 + 1}, // fast steps: one display every 16 generations
        {0, 50, 1},             // steps in no time: only the final display
        {40, 10, 10},           // slow steps: every generation, the last one only once
    };
    for (const Case& c : cases) {
        displays = 0;
        steps = 0;
        clock.now = 0;
        const RunEnd end = loop.Run(
            [&] {
                clock.now += c.msPerStep;
                return ++steps == c.generations ? StepVerdict::Finished : StepVerdict::Continue;
            },
            hooks());
        EXPECT_EQ(end, RunEnd::Finished);
        EXPECT_EQ(steps, c.generations);
        EXPECT_EQ(displays, c.displays) << c.msPerStep << " ms a step";
    }
}

TEST_F(RunLoopTest, AHeldRunSleepsBetweenPumpsAndLeavesAtOnceOnStop)
{
    bool held = true;
    RunHooks h = hooks();
    h.Held = [&] { return held; };
    pump.onPump = [&](int calls) {
        if (calls == 5)
            stop = true;
    };
    EXPECT_EQ(loop.Run(endless(), h), RunEnd::Stopped);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(pump.calls, 5);
    EXPECT_EQ(clock.slept, 5 * RunLoop::SliceMs);
    EXPECT_EQ(displays, 1);

    // Stepping on request: release the hold for exactly one generation.
    stop = false;
    pump.calls = 0;
    pump.onPump = [&](int calls) {
        if (calls == 3)
            held = false; // the Step button
        if (calls == 10)
            stop = true;
    };
    EXPECT_EQ(loop.Run(
                  [&] {
                      ++steps;
                      held = true; // hold again after one generation
                      return StepVerdict::Continue;
                  },
                  h),
              RunEnd::Stopped);
    EXPECT_EQ(steps, 1);
}

TEST_F(RunLoopTest, TheRunEndsAsTheStepSaysAndAStopBeforeTheStartRunsNothing)
{
    EXPECT_EQ(loop.Run([] { return StepVerdict::Settled; }, hooks()), RunEnd::Settled);
    EXPECT_EQ(displays, 1);
    stop = true;
    EXPECT_EQ(loop.Run(endless(), hooks()), RunEnd::Stopped);
    EXPECT_EQ(steps, 0);
    // No hooks at all: the loop runs until the step ends it.
    EXPECT_EQ(loop.Run([&] { return ++steps == 4 ? StepVerdict::Finished : StepVerdict::Continue; }), RunEnd::Finished);
    EXPECT_EQ(steps, 4);
}

TEST(RepeatedPairStop, SettlesWhenARepeatRepeatsTheRepeatBeforeIt)
{
    struct Case {
        std::vector<std::pair<int64_t, int64_t>> pairs; // (changes, population) per generation
        int settledAt;                                  // 1-based generation, 0: never
    } cases[] = {
        {{{4, 3}, {4, 3}, {4, 3}}, 3},                 // a blinker: two repeats of the same pair
        {{{1, 1}}, 1},                                 // the starting pairs are (1, 1)
        {{{0, 0}, {0, 0}, {0, 0}}, 3},                 // an empty world
        {{{5, 9}, {5, 9}, {6, 9}, {6, 9}}, 0},         // two different repeats
        {{{5, 9}, {5, 9}, {6, 9}, {5, 9}, {5, 9}}, 5}, // a repeat equal to the last one recorded
    };
    for (const Case& c : cases) {
        platform::RepeatedPairStop rule;
        int settledAt = 0;
        for (std::size_t g = 0; g < c.pairs.size() && !settledAt; ++g)
            if (rule.Record(c.pairs[g].first, c.pairs[g].second))
                settledAt = static_cast<int>(g) + 1;
        EXPECT_EQ(settledAt, c.settledAt) << "case starting " << c.pairs[0].first << "," << c.pairs[0].second;
    }
}

// A display slower than the screen: the next one waits a display interval
// after the end of the last, and at least twice as long as that took, so the
// drawing's share of a run stays at about a third whatever it costs.
TEST_F(RunLoopTest, ASlowDisplayTakesAtMostAThirdOfTheRun)
{
    struct Case {
        int displayMs;
        int stepMs;
        double maxShare;
    } cases[] = {
        {0, 1, 0.0},    {5, 1, 5.0 / 21 + 0.02}, {16, 1, 0.34},   {50, 1, 0.34},
        {300, 1, 0.34}, {40, 7, 0.34},           {1000, 3, 0.34},
    };
    for (const Case& c : cases) {
        clock.now = 0;
        displays = 0;
        steps = 0;
        int64_t drawing = 0;
        RunHooks h = hooks();
        h.Display = [&] {
            ++displays;
            clock.now += c.displayMs;
            drawing += c.displayMs;
        };
        loop.Run(
            [&] {
                clock.now += c.stepMs;
                ++steps;
                return clock.now >= 600000 || steps >= 1000000 ? StepVerdict::Finished : StepVerdict::Continue;
            },
            h);
        const double share = static_cast<double>(drawing) / static_cast<double>(std::max<int64_t>(clock.now, 1));
        EXPECT_LE(share, c.maxShare) << c.displayMs << " ms a display, " << c.stepMs << " ms a step";
        if (c.stepMs > 0 && c.displayMs > 0) {
            // Still drawn regularly: not starved either.
            EXPECT_GE(share, 0.5 * std::min(c.maxShare, static_cast<double>(c.displayMs) / (c.displayMs + 16)))
                << c.displayMs << " ms a display";
        }
    }
}

// A display that only asks for a frame, drawn by the next event pump: that
// pump counts as drawing, so the bound holds as well.
TEST_F(RunLoopTest, AFrameDrawnOnTheNextPumpCountsAsDrawing)
{
    bool frameAsked = false;
    int64_t drawing = 0;
    RunHooks h = hooks();
    h.Display = [&] { frameAsked = true; };
    pump.onPump = [&](int) {
        if (frameAsked) {
            clock.now += 60;
            drawing += 60;
            frameAsked = false;
        }
    };
    steps = 0;
    loop.Run(
        [&] {
            clock.now += 1;
            return ++steps == 100000 ? StepVerdict::Finished : StepVerdict::Continue;
        },
        h);
    EXPECT_LE(static_cast<double>(drawing) / static_cast<double>(clock.now), 0.34);
    EXPECT_GE(static_cast<double>(drawing) / static_cast<double>(clock.now), 0.25);
}

// A run whose owner showed its start leaves that frame to the first pump:
// the pump counts as a display, so the first display of the run comes a
// cost-factor gap later (not one interval in), and a run stopped before its
// first step is not drawn again.
TEST_F(RunLoopTest, AShownStartCountsAsTheFirstDisplay)
{
    for (bool startShown : {false, true}) {
        clock.now = 0;
        steps = 0;
        bool frameAsked = startShown;
        std::vector<int> shownAt;
        RunHooks h = hooks();
        h.StartShown = startShown;
        h.Display = [&] {
            frameAsked = true;
            shownAt.push_back(steps);
        };
        pump.onPump = [&](int) {
            if (frameAsked) {
                clock.now += 20; // the frame drawn on this pump
                frameAsked = false;
            }
        };
        loop.Run(
            [&] {
                clock.now += 10;
                return ++steps == 20 ? StepVerdict::Finished : StepVerdict::Continue;
            },
            h);
        ASSERT_FALSE(shownAt.empty());
        // Shown start: 20 ms of drawing and the default factor 2 leave 40 ms
        // between the start's frame and the first display (four steps, the
        // frame drawn after the first). Otherwise the first display comes one
        // interval (16 ms, two steps) in.
        EXPECT_EQ(shownAt.front(), startShown ? 4 : 2) << (startShown ? "start shown" : "start not shown");
        EXPECT_EQ(shownAt.back(), 20) << "the last generation is always shown";
    }

    displays = 0;
    stop = true;
    RunHooks h = hooks();
    h.StartShown = true;
    EXPECT_EQ(loop.Run(endless(), h), RunEnd::Stopped);
    EXPECT_EQ(displays, 0) << "the start is on the screen already";
    stop = false;
}

// A larger cost factor keeps a slow display to a smaller share: three times
// the cost between displays gives at most a quarter of the run.
TEST_F(RunLoopTest, TheCostFactorBoundsTheDrawingShare)
{
    struct Case {
        int factor, displayMs;
        double maxShare, minShare;
    } cases[] = {{3, 30, 0.26, 0.2}, {3, 200, 0.26, 0.2}, {5, 40, 1.0 / 6 + 0.01, 0.12}, {1, 40, 0.51, 0.4}};
    for (const Case& c : cases) {
        clock.now = 0;
        steps = 0;
        int64_t drawing = 0;
        RunHooks h = hooks();
        h.DisplayCostFactor = c.factor;
        h.Display = [&] {
            clock.now += c.displayMs;
            drawing += c.displayMs;
        };
        loop.Run(
            [&] {
                clock.now += 1;
                return clock.now >= 300000 ? StepVerdict::Finished : StepVerdict::Continue;
            },
            h);
        const double share = static_cast<double>(drawing) / static_cast<double>(clock.now);
        EXPECT_LE(share, c.maxShare) << "factor " << c.factor << ", " << c.displayMs << " ms a display";
        EXPECT_GE(share, c.minShare) << "factor " << c.factor << ", " << c.displayMs << " ms a display";
    }
}

// Slow generations switch to the slow-step factor: with 20 ms steps and 15 ms
// displays, factor 6 leaves drawing at most a seventh of the run. Steps faster
// than the screen but costing half a display or more (8 ms against 15) are
// slow too; quicker ones (2 and 7 ms) keep the ordinary factor.
TEST_F(RunLoopTest, SlowGenerationsUseTheSlowStepFactor)
{
    struct Case {
        int stepMs, slowFactor;
        double maxShare, minShare;
    } cases[] = {{20, 6, 1.0 / 7 + 0.01, 0.09}, {20, 0, 0.26, 0.18}, {2, 6, 0.26, 0.18},
                   {16, 9, 0.101, 0.06},         {8, 9, 0.101, 0.06},  {7, 9, 0.26, 0.18}};
    for (const Case& c : cases) {
        clock.now = 0;
        steps = 0;
        int64_t drawing = 0;
        RunHooks h = hooks();
        h.DisplayCostFactor = 3;
        h.SlowStepCostFactor = c.slowFactor;
        h.Display = [&] {
            clock.now += 15;
            drawing += 15;
        };
        loop.Run(
            [&] {
                clock.now += c.stepMs;
                return clock.now >= 300000 ? StepVerdict::Finished : StepVerdict::Continue;
            },
            h);
        const double share = static_cast<double>(drawing) / static_cast<double>(clock.now);
        EXPECT_LE(share, c.maxShare) << c.stepMs << " ms a step, slow factor " << c.slowFactor;
        EXPECT_GE(share, c.minShare) << c.stepMs << " ms a step, slow factor " << c.slowFactor;
    }
}

// A run paused between displays shows the generation it is held at at once,
// not the one the last display showed.
TEST_F(RunLoopTest, APausedRunShowsTheGenerationItHolds)
{
    bool held = false;
    int shownAt = -1;
    RunHooks h = hooks();
    h.Held = [&] { return held; };
    h.Display = [&] { shownAt = steps; };
    h.DisplayIntervalMs = 1000; // no display falls due while the clock stands
    pump.onPump = [&](int calls) {
        if (calls == 5)
            held = true; // Pause, after the fifth generation
        if (calls == 7) {
            EXPECT_EQ(shownAt, 5) << "while held";
            stop = true;
        }
    };
    EXPECT_EQ(loop.Run(endless(), h), RunEnd::Stopped);
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(shownAt, 5);
}
