#include "ca3d/universe.h"
#include "support/fakes.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

using namespace ca3d;
using ca3d_test::RecordingListener;
using platform::RunEnd;

namespace {

// A universe, its rule table and the run loop over a counting pump and an
// instant clock; `onPump` presses the viewer's buttons between generations.
struct RunFixture {
    platform::Random random{42};
    Universe3D u{random};
    RuleTable table{27};
    RecordingListener listener{table};
    testing_support::CountingPump pump;
    testing_support::InstantClock clock;
    platform::RunSession session{pump, clock};
    int displays = 0;

    platform::RunHooks Hooks()
    {
        platform::RunHooks hooks;
        hooks.Display = [this] { ++displays; };
        return hooks;
    }
    RunEnd Run(const std::string& name, int64_t cellLimit = 1000)
    {
        return u.RunCycle(name, cellLimit, listener, session, Hooks());
    }
};

} // namespace

// How long a run lasts before the automatic stop, by what the first
// generations give.
TEST(Cycle, AutomaticStop)
{
    struct Case {
        const char* what;
        std::vector<std::array<int, 3>> live;
        bool retainLoners; // rule table: only a count of 0 keeps a cell, nothing is created
        int64_t generations;
    };
    const Case cases[] = {
        {"empty universe: (0,0) three times", {}, false, 3},
        {"single cell: (1,0) then (0,0) three times", {{4, 4, 4}}, false, 4},
        // A lone survivor, and an interior cell that dies next to a fixed
        // boundary cell: one change, one live cell.
        {"first pair (1,1) stops at once", {{4, 4, 4}, {1, 7, 7}, {0, 7, 7}}, true, 1},
    };
    for (const Case& c : cases) {
        RunFixture run;
        for (const auto& at : c.live)
            run.u.Cell(at[0], at[1], at[2]) = 1;
        run.u.UseRuleTable = c.retainLoners;
        run.table.SetRetain(0, true);
        EXPECT_EQ(run.Run("pattern.l01"), RunEnd::Settled) << c.what;
        EXPECT_EQ(run.u.Cycle, c.generations) << c.what;
        EXPECT_EQ(run.listener.statuses.size(), static_cast<std::size_t>(c.generations)) << c.what;
        EXPECT_EQ(run.listener.titles, std::vector<std::string>{"Vyre: pattern.l01"}) << c.what;
        EXPECT_EQ(run.random.starts(), 0) << c.what; // not a "Random" run
    }
}

TEST(Cycle, StatusTextEveryGenerationAndDisplayAtDisplayRate)
{
    RunFixture run;
    run.u.Cell(4, 4, 4) = 1;
    // Each pump takes a display interval. The pump after a display carries
    // the frame that display queued, so its time counts as drawing: the next
    // display waits twice that long, and generations 1 and 4 are shown.
    run.pump.onPump = [&](int) { run.clock.now += 16; };
    run.Run("x");
    EXPECT_EQ(run.listener.statuses.front(), "Pixel Vyre:  Hamming:1 Cells:0 Cycle # 1 ");
    EXPECT_EQ(run.listener.statuses.back(), "Pixel Vyre:  Hamming:0 Cells:0 Cycle # 4 ");
    EXPECT_EQ(run.listener.statuses.size(), 4u);
    EXPECT_EQ(run.displays, 2);
}

TEST(Cycle, RandomRunFillsWithTheCellLimitAndUsesTheRuleTable)
{
    RunFixture run;
    testing_support::RecordingDataErrors errors;
    const auto limit = ReadCellLimit(" 40", errors);
    ASSERT_TRUE(limit);
    run.u.UseRuleTable = true;
    for (int c = 0; c < 27; ++c)
        run.table.SetRetain(c, true);
    run.Run("Random", *limit);
    EXPECT_EQ(run.random.starts(), 1);
    EXPECT_EQ(run.listener.titles, std::vector<std::string>{"Vyre: Random"});
    // Nothing is created and every live cell is retained: 40 cells, still.
    EXPECT_EQ(run.listener.statuses.front(), "Pixel Vyre:  Hamming:0 Cells:40 Cycle # 1 ");
    EXPECT_EQ(run.u.Cycle, 3); // a still universe stops after its third generation
}

TEST(Cycle, CellLimitThatIsNotAWholeNumberIsReportedAndGivesNoLimit)
{
    testing_support::RecordingDataErrors errors;
    EXPECT_FALSE(ReadCellLimit("12a", errors));
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].text, "12a");
    EXPECT_EQ(errors.reports[0].position, 3);
}

TEST(Cycle, SlowDownWaitsTheDelayOnlyWhenItIsAPositiveWholeNumber)
{
    for (const auto& [text, expected] : std::vector<std::pair<std::string, std::vector<int>>>{
             {"427", {427, 427, 427}}, {"abc", {}}, {"-5", {}}, {"0", {}}}) {
        RunFixture run;
        std::vector<int> waits;
        platform::RunHooks hooks = run.Hooks();
        hooks.SlowMotionMs = [&, text = text] {
            const int delay = ReadDelay(text);
            if (delay > 0)
                waits.push_back(delay);
            return delay;
        };
        run.u.RunCycle("x", 1000, run.listener, run.session, hooks);
        EXPECT_EQ(waits, expected) << text;
        int64_t total = 0;
        for (int ms : expected)
            total += ms;
        EXPECT_EQ(run.clock.slept, total) << text;
    }
}

// Pause, then single steps: each step request yields one generation; stop ends
// the run at once while it waits for a step.
TEST(Cycle, PauseStepAndStop)
{
    RunFixture run;
    // A random soup under a rule that grows and shrinks without settling early.
    platform::Random soup(5);
    for (int i = 1; i < 9; ++i)
        for (int j = 1; j < 9; ++j)
            for (int k = 1; k < 9; ++k)
                run.u.Cell(i, j, k) = soup.next(2);
    run.u.UseRuleTable = true;
    run.table.SetCreate(1, true);
    run.table.SetCreate(2, true);
    run.table.SetRetain(9, true);
    int64_t cycleAtPause = -1;
    int stepsGiven = 0;
    run.pump.onPump = [&](int) {
        platform::RunSession& control = run.session;
        if (run.u.Cycle == 1 && cycleAtPause < 0) {
            control.Step(); // pause: this generation went ahead, the next waits
            cycleAtPause = run.u.Cycle;
        } else if (control.Held()) {
            if (stepsGiven < 2) {
                ++stepsGiven;
                control.Step();
            } else {
                control.RequestStop();
            }
        }
    };
    EXPECT_EQ(run.Run("x"), RunEnd::Stopped);
    // Generation 1 ran and then paused (its step permission is used up at the
    // end of the generation), two step requests gave 2 and 3, and the stop
    // request ended the wait without another generation.
    EXPECT_EQ(run.u.Cycle, 3);
    EXPECT_TRUE(run.session.StopRequested());
    EXPECT_FALSE(run.session.Paused());
}

// Closing the window sets the stop request; a paused cycle must not wait
// forever for a step permission.
TEST(Cycle, StopRequestWhilePausedEndsTheRun)
{
    RunFixture run;
    run.u.Cell(4, 4, 4) = 1;
    run.pump.onPump = [&](int calls) {
        if (run.u.Cycle == 1 && !run.session.Paused())
            run.session.Step();
        else if (run.session.Held() && calls > 20)
            run.session.RequestStop();
    };
    EXPECT_EQ(run.Run("x"), RunEnd::Stopped);
    EXPECT_EQ(run.u.Cycle, 1);
    // The hold slept between its pumps instead of spinning.
    EXPECT_GE(run.clock.slept, 10 * platform::RunLoop::SliceMs);
}

// A stop pressed while a generation runs is answered before the next one.
TEST(Cycle, StopDuringAGenerationEndsTheRunAfterIt)
{
    RunFixture run;
    run.u.SetMaxIndex(24);
    platform::Random soup(8);
    for (int i = 1; i < 24; ++i)
        for (int j = 1; j < 24; ++j)
            for (int k = 1; k < 24; ++k)
                run.u.Cell(i, j, k) = soup.next(2);
    run.pump.onPump = [&](int) {
        if (run.u.Cycle == 2)
            run.session.RequestStop();
    };
    EXPECT_EQ(run.Run("x"), RunEnd::Stopped);
    EXPECT_EQ(run.u.Cycle, 2);
    EXPECT_EQ(run.displays, 1) << "the end of the run is shown";
}
