#include "ca3d/universe.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

using namespace ca3d;
using ca3d_test::RecordingListener;
using ca3d_test::SeededRandom;

namespace {

struct RunFixture {
    SeededRandom random;
    TUniverse3D u{random};
    TRuleTable table{27};
    RecordingListener listener{table};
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
        ASSERT_TRUE(run.u.RunCycle("pattern.l01", run.listener)) << c.what;
        EXPECT_EQ(run.u.Cycle, c.generations) << c.what;
        EXPECT_EQ(run.listener.statuses.size(), static_cast<std::size_t>(c.generations)) << c.what;
        EXPECT_EQ(run.listener.titles, std::vector<std::string>{"Vyre: pattern.l01"}) << c.what;
        EXPECT_EQ(run.listener.controls, (std::vector<bool>{true, false})) << c.what;
        EXPECT_EQ(run.listener.ended, 1) << c.what;
        EXPECT_EQ(run.random.reseeds, 0) << c.what; // not a "Random" run
    }
}

TEST(Cycle, StatusTextAndDisplayPassEveryGeneration)
{
    RunFixture run;
    run.u.Cell(4, 4, 4) = 1;
    run.u.RunCycle("x", run.listener);
    EXPECT_EQ(run.listener.statuses.front(), "Pixel Vyre:  Hamming:1 Cells:0 Cycle # 1 ");
    EXPECT_EQ(run.listener.statuses.back(), "Pixel Vyre:  Hamming:0 Cells:0 Cycle # 4 ");
    EXPECT_EQ(run.listener.displays, 4);
}

TEST(Cycle, RandomRunFillsWithTheCellLimitAndUsesTheRuleTable)
{
    RunFixture run;
    run.listener.cellLimit = " 40";
    run.u.UseRuleTable = true;
    for (int c = 0; c < 27; ++c)
        run.table.SetRetain(c, true);
    run.u.RunCycle("Random", run.listener);
    EXPECT_EQ(run.random.reseeds, 1);
    EXPECT_EQ(run.listener.titles, std::vector<std::string>{"Vyre: Random"});
    // Nothing is created and every live cell is retained: 40 cells, still.
    EXPECT_EQ(run.listener.statuses.front(), "Pixel Vyre:  Hamming:0 Cells:40 Cycle # 1 ");
    EXPECT_EQ(run.u.Cycle, 3); // a still universe stops after its third generation
}

TEST(Cycle, CellLimitThatIsNotAWholeNumberStartsNoRunAndLeavesControlsIdle)
{
    RunFixture run;
    run.listener.cellLimit = "12a";
    EXPECT_FALSE(run.u.RunCycle("Random", run.listener));
    EXPECT_EQ(run.listener.dataErrors, std::vector<std::string>{"12a@3"});
    EXPECT_EQ(run.listener.controls, (std::vector<bool>{true, false}));
    EXPECT_EQ(run.u.Cycle, 0);
    EXPECT_TRUE(run.listener.statuses.empty());
    EXPECT_EQ(run.listener.ended, 0);
}

TEST(Cycle, SlowDownWaitsTheDelayOnlyWhenItIsAPositiveWholeNumber)
{
    for (const auto& [text, expected] : std::vector<std::pair<std::string, std::vector<int>>>{
             {"427", {427, 427, 427}}, {"abc", {}}, {"-5", {}}, {"0", {}}}) {
        RunFixture run;
        run.listener.slowDown = true;
        run.listener.delay = text;
        run.u.RunCycle("x", run.listener);
        EXPECT_EQ(run.listener.waits, expected) << text;
    }
}

// Pause, then single steps: each step request yields one generation; stop ends
// the run after the current generation.
TEST(Cycle, PauseStepAndStop)
{
    RunFixture run;
    // A blinker-like mover keeps the run alive: a 2x2x2 block is still, so
    // use a random soup under a rule that never settles quickly.
    platform::FastRandom soup(5);
    for (int i = 1; i < 9; ++i)
        for (int j = 1; j < 9; ++j)
            for (int k = 1; k < 9; ++k)
                run.u.Cell(i, j, k) = soup.next(2);
    run.u.UseRuleTable = true;
    run.table.SetCreate(1, true); // grows and shrinks without settling early
    run.table.SetCreate(2, true);
    run.table.SetRetain(9, true);
    int64_t cycleAtPause = -1;
    int stepsGiven = 0;
    run.listener.onPump = [&](int) {
        TUniverse3D& u = run.u;
        if (u.Cycle == 1 && cycleAtPause < 0) {
            u.RequestStep(); // pause: this generation went ahead, the next waits
            cycleAtPause = u.Cycle;
        } else if (u.Pause && !u.StepPermission) {
            if (stepsGiven < 2) {
                ++stepsGiven;
                u.RequestStep();
            } else {
                u.RequestStop(nullptr);
            }
        }
    };
    run.u.RunCycle("x", run.listener);
    // Generation 1 ran and then paused (its step permission is used up at the
    // end of the generation), two step requests gave 2 and 3, and the stop
    // request released the wait for one last generation.
    EXPECT_EQ(run.u.Cycle, 4);
    EXPECT_TRUE(run.u.StopRequest);
    EXPECT_FALSE(run.u.Pause);
}

// Closing the window sets the stop request without a step permission; a
// paused cycle must not wait forever for one.
TEST(Cycle, StopRequestWhilePausedEndsTheRun)
{
    RunFixture run;
    run.u.Cell(4, 4, 4) = 1;
    run.listener.onPump = [&](int) {
        if (run.u.Cycle == 1 && !run.u.Pause) {
            run.u.Pause = true;
            run.u.StepPermission = false;
        } else if (run.u.Pause && !run.u.StepPermission && run.listener.pumps > 20) {
            run.u.StopRequest = true;
        }
    };
    run.u.RunCycle("x", run.listener);
    EXPECT_TRUE(run.u.StopRequest);
    EXPECT_LE(run.u.Cycle, 3);
}
