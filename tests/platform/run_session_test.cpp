#include "platform/run_session.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using platform::RunEnd;
using platform::RunHooks;
using platform::RunLoop;
using platform::RunSession;
using platform::StepVerdict;

namespace {

struct RunSessionTest : ::testing::Test {
    testing_support::CountingPump pump;
    testing_support::InstantClock clock;
    RunSession session{pump, clock};
    int steps = 0;

    // A step that counts itself, takes `ms` on the clock and runs for ever.
    std::function<StepVerdict()> endless(int ms = 0)
    {
        return [this, ms] {
            ++steps;
            clock.now += ms;
            return StepVerdict::Continue;
        };
    }
};

} // namespace

TEST_F(RunSessionTest, AStopIsAnsweredWithinOneGeneration)
{
    // Asked for during generation N (by a button whose event the pump after
    // it delivers): no generation N + 1.
    for (int pressedAt : {1, 2, 9}) {
        steps = 0;
        pump.onPump = [&](int) {
            if (steps == pressedAt)
                session.RequestStop();
        };
        EXPECT_EQ(session.Run(endless()), RunEnd::Stopped);
        EXPECT_EQ(steps, pressedAt);
        EXPECT_FALSE(session.Running());
    }
    // A stop asked for before the run is cleared by its beginning.
    session.RequestStop();
    steps = 0;
    pump.onPump = [&](int) {
        if (steps == 3)
            session.RequestStop();
    };
    EXPECT_EQ(session.Run(endless()), RunEnd::Stopped);
    EXPECT_EQ(steps, 3);
}

TEST_F(RunSessionTest, RunningIsTrueOnlyBetweenBeginAndFinish)
{
    EXPECT_FALSE(session.Running());
    std::vector<bool> seen;
    pump.onPump = [&](int) {
        seen.push_back(session.Running());
        session.RequestStop();
    };
    session.Run(endless());
    EXPECT_EQ(seen, std::vector<bool>{true});
    EXPECT_FALSE(session.Running());
}

TEST_F(RunSessionTest, AStartAskedForDuringARunIsCarriedOutOnceAfterIt)
{
    std::vector<std::string> log;
    int starts = 0;
    // The "Start" button: defers itself while a run goes, or runs.
    std::function<void()> start = [&] {
        if (session.DeferIfRunning(start)) {
            log.push_back("deferred");
            return;
        }
        ++starts;
        log.push_back("run " + std::to_string(starts));
        session.Begin();
        log.push_back(session.Loop([&] { return ++steps % 5 == 0 ? StepVerdict::Finished : StepVerdict::Continue; }) ==
                              RunEnd::Stopped
                          ? "stopped"
                          : "finished");
        log.push_back("end of run " + std::to_string(starts)); // the run's own end (saves, ...)
        session.Finish();
    };
    // Pressed twice during the first run: one deferred start, carried out once.
    pump.onPump = [&](int calls) {
        if (calls == 2) {
            start();
            start();
        }
    };
    start();
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"run 1", "deferred", "deferred", "stopped", "end of run 1", "run 2",
                                             "finished", "end of run 2"}));
    EXPECT_FALSE(session.Running());
    EXPECT_FALSE(session.HasDeferred());

    // Asked for when nothing runs: not deferred, the caller goes ahead.
    EXPECT_FALSE(session.DeferIfRunning([] { FAIL() << "nothing to defer"; }));
}

TEST_F(RunSessionTest, APosterCarriesTheDeferredRequestOutAfterTheRunsCallersReturn)
{
    std::vector<std::function<void()>> queue;
    session.SetPoster([&](std::function<void()> request) { queue.push_back(std::move(request)); });
    int carried = 0;
    pump.onPump = [&](int) {
        session.DeferIfRunning([&] { ++carried; });
        session.DeferIfRunning([&] { carried += 10; }); // replaces the first
    };
    session.Run(endless());
    EXPECT_EQ(carried, 0);
    ASSERT_EQ(queue.size(), 1u);
    queue.front()();
    EXPECT_EQ(carried, 10);

    // A dropped request is not carried out.
    queue.clear();
    session.Begin();
    session.DeferIfRunning([&] { ++carried; });
    session.DropDeferred();
    session.Finish();
    EXPECT_TRUE(queue.empty());
}

TEST_F(RunSessionTest, PauseHoldsStepGivesExactlyOneGenerationResumeRunsOn)
{
    std::vector<int> heldAt; // generations done whenever the hold was seen
    int pumpsWhileHeld = 0;
    pump.onPump = [&](int) {
        if (steps == 3 && !session.Paused()) {
            session.Pause(); // within generation 3: no generation 4 yet
        } else if (session.Held()) {
            ++pumpsWhileHeld;
            heldAt.push_back(steps);
            if (pumpsWhileHeld == 5 || pumpsWhileHeld == 8)
                session.Step();
            else if (pumpsWhileHeld == 12)
                session.Resume();
        }
        if (steps == 9)
            session.RequestStop();
    };
    EXPECT_EQ(session.Run(endless()), RunEnd::Stopped);
    EXPECT_EQ(steps, 9);
    // Held after 3, each step gave exactly one more generation.
    ASSERT_FALSE(heldAt.empty());
    EXPECT_EQ(heldAt.front(), 3);
    EXPECT_EQ(std::count(heldAt.begin(), heldAt.end(), 3), 5);
    EXPECT_EQ(std::count(heldAt.begin(), heldAt.end(), 4), 3);
    EXPECT_EQ(std::count(heldAt.begin(), heldAt.end(), 5), 4);
    EXPECT_EQ(heldAt.back(), 5);
    // The hold slept between its pumps instead of spinning.
    EXPECT_GE(clock.slept, 12 * RunLoop::SliceMs);
}

TEST_F(RunSessionTest, AStopEndsAHeldRunWithoutAnotherGeneration)
{
    pump.onPump = [&](int) {
        if (steps == 1 && !session.Paused())
            session.Step(); // pause after this generation
        else if (session.Held() && pump.calls > 20)
            session.RequestStop();
    };
    EXPECT_EQ(session.Run(endless()), RunEnd::Stopped);
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(session.Paused());
    // A new run is not paused.
    pump.onPump = [&](int) {
        if (steps == 4)
            session.RequestStop();
    };
    EXPECT_EQ(session.Run(endless()), RunEnd::Stopped);
    EXPECT_EQ(steps, 4);
}

TEST_F(RunSessionTest, PacingCapsTheRateAndUnlimitedIsTheEnginesSpeed)
{
    struct Case {
        double pace;   // steps a second; 0 unlimited
        int stepMs;    // what a step costs
        double rateLo; // steps a second over the run
        double rateHi;
    } cases[] = {
        {0, 2, 499, 501},   // unlimited: the engine's own 500 a second
        {0, 0, 1e9, 1e18},  // unlimited and free: no waiting at all
        {60, 2, 59, 61},    // capped
        {1, 0, 0.99, 1.01}, // the slider's slowest
        {200, 10, 99, 101}, // the engine is slower than the pace: its own speed
        {30, 0, 29.5, 30.5},
    };
    for (const Case& c : cases) {
        clock.now = 0;
        clock.slept = 0;
        steps = 0;
        session.SetPace(c.pace);
        pump.onPump = [&](int) {
            if (clock.now >= 10000 || steps >= 20000)
                session.RequestStop();
        };
        session.Run(endless(c.stepMs));
        const double seconds = static_cast<double>(clock.now) / 1000.0;
        const double rate = seconds > 0 ? steps / seconds : 1e12;
        EXPECT_GE(rate, c.rateLo) << c.pace << " a second, " << c.stepMs << " ms a step";
        EXPECT_LE(rate, c.rateHi) << c.pace << " a second, " << c.stepMs << " ms a step";
        if (c.pace <= 0) {
            EXPECT_EQ(clock.slept, 0) << "unlimited never waits";
        }
        if (c.pace > 0 && clock.now > 1000) {
            EXPECT_NEAR(session.Rate(), rate, rate * 0.05) << "the measured rate";
        }
    }
    // A run shorter than the measuring window reads its rate since it began.
    session.SetPace(0);
    clock.now = 0;
    steps = 0;
    pump.onPump = [&](int) {
        if (steps == 100)
            session.RequestStop();
    };
    session.Run(endless(2));
    EXPECT_DOUBLE_EQ(session.Rate(), 500) << "100 steps in 200 ms";
    // A pace that is no number is unlimited.
    session.SetPace(-3);
    EXPECT_TRUE(session.Unlimited());
}

TEST_F(RunSessionTest, APacedWaitIsCutShortByAStop)
{
    session.SetPace(1);
    pump.onPump = [&](int calls) {
        if (calls == 4)
            session.RequestStop();
    };
    EXPECT_EQ(session.Run(endless()), RunEnd::Stopped);
    EXPECT_EQ(steps, 1);
    EXPECT_LT(clock.slept, 100);
}

TEST_F(RunSessionTest, OwnersHooksStillStopHoldAndWait)
{
    bool ownStop = false;
    RunHooks hooks;
    hooks.StopRequested = [&] { return ownStop; };
    hooks.SlowMotionMs = [] { return 25; };
    int afterGeneration = 0;
    hooks.AfterGeneration = [&] { ++afterGeneration; };
    pump.onPump = [&](int) {
        if (steps == 2)
            ownStop = true;
    };
    EXPECT_EQ(session.Run(endless(), hooks), RunEnd::Stopped);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(afterGeneration, 2);
    EXPECT_EQ(clock.slept, 25) << "the first generation's slow motion; the stop cut the second's";
}

TEST_F(RunSessionTest, TicksFromOutsideFollowPauseStepAndPace)
{
    // Not running: no frame.
    EXPECT_FALSE(session.TakeTick());
    session.Begin();
    int frames = 0;
    auto tick = [&](int ms) {
        clock.now += ms;
        if (session.TakeTick())
            ++frames;
    };
    for (int i = 0; i < 10; ++i)
        tick(1);
    EXPECT_EQ(frames, 10) << "unlimited: every tick";
    session.Pause();
    tick(1);
    EXPECT_EQ(frames, 10);
    session.Step();
    tick(1);
    tick(1);
    EXPECT_EQ(frames, 11) << "a step is one frame";
    session.Resume();
    session.SetPace(10);
    frames = 0;
    for (int i = 0; i < 1000; ++i)
        tick(1); // a second of 1 ms ticks
    EXPECT_GE(frames, 10);
    EXPECT_LE(frames, 11);
    session.RequestStop();
    tick(200);
    EXPECT_FALSE(session.TakeTick());
    session.Finish();
    EXPECT_FALSE(session.TakeTick());
}

TEST_F(RunSessionTest, WaitSleepsInSlicesAndAStopCutsItShort)
{
    EXPECT_TRUE(session.Wait(35));
    EXPECT_EQ(clock.slept, 35);
    EXPECT_EQ(pump.calls, 4) << "slices of at most 10 ms, a pump after each";
    pump.onPump = [&](int calls) {
        if (calls == 6)
            session.RequestStop();
    };
    EXPECT_FALSE(session.Wait(1000));
    EXPECT_EQ(clock.slept, 35 + 2 * RunLoop::SliceMs);
}
