/*
 * Tests for the alien members of the two-dimensional automaton. Each run is built through the
 * run_helpers PreparedRun or MakeRun from a Member, an EdgeMode, a list of starting cells and a
 * Random, then stepped. The tests compare live cells, raw cell values, painted colours, Hamming
 * and LiveCount. One-generation fixtures cover every member, then come Brain's firing and
 * refractory cycle, Kin's painting by neighbour sum, what Walled mode counts, how Prepare treats
 * raw bytes and Open borders, which members stop, Invasion's spread and trails, and random starts
 * driven by scripted draws.
 */
#include "ca2d/alien_rules.h"
#include "platform/random.h"
#include "run_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ca2d;
using namespace ca2d_test;

namespace {

// One-generation fixture: what labels failures, member and mode choose the rule and the edges, and
// start lists the live cells put on the grid.
struct RuleCase {
    const char* what;
    Member member;
    EdgeMode mode;
    Cells start;
    Cells afterOne; // live (value 1) cells after one generation
};

} // namespace

TEST(AlienRules, OneGenerationFromSmallFixtures)
{
    // The cells sit well away from the edges except in the corner and Walled cases. The wrapped
    // neighbours (77, 0) and (0, 47) of the corner case mean that member's grid is 78 x 48.
    const std::vector<RuleCase> cases{
        {"Fred's: a single cell becomes its four side neighbours",
         Member::FredkinOff,
         EdgeMode::Torus,
         {{20, 20}},
         {{19, 20}, {20, 19}, {20, 21}, {21, 20}}},
        {"Fred's on a Torus corner wraps to the three other edges",
         Member::FredkinOn,
         EdgeMode::Torus,
         {{0, 0}},
         {{0, 1}, {0, 47}, {1, 0}, {77, 0}}},
        {"Fred's in Walled mode: the border is never updated",
         Member::FredkinOff,
         EdgeMode::Walled,
         {{1, 1}},
         {{1, 2}, {2, 1}}},
        {"Directed off: a cell becomes its left and right neighbours",
         Member::DirectedOff,
         EdgeMode::Torus,
         {{20, 20}},
         {{19, 20}, {21, 20}}},
        {"Directed on: a cell becomes its four diagonal neighbours",
         Member::DirectedOn,
         EdgeMode::Torus,
         {{20, 20}},
         {{19, 19}, {19, 21}, {21, 19}, {21, 21}}},
        {"kin off: parity on the 156 x 96 grid",
         Member::KinOff,
         EdgeMode::Torus,
         {{100, 50}},
         {{99, 50}, {100, 49}, {100, 51}, {101, 50}}},
        {"Step O Matic: a pair dies and gives birth on both sides",
         Member::SeedsOff,
         EdgeMode::Torus,
         {{20, 20}, {21, 20}},
         {{20, 19}, {20, 21}, {21, 19}, {21, 21}}},
        {"Step O Matic: a live cell with two live neighbours stays",
         Member::SeedsOff,
         EdgeMode::Torus,
         {{20, 20}, {21, 20}, {22, 20}},
         {{20, 19}, {20, 21}, {21, 20}, {22, 19}, {22, 21}}},
        {"Sporadic A: 2 to 4 neighbours give 1, others 0",
         Member::SporadicOff,
         EdgeMode::Torus,
         {{20, 20}, {21, 20}},
         {{20, 19}, {20, 21}, {21, 19}, {21, 21}}},
        {"Sporadic B: born on 3, every other sum below 6 keeps the value",
         Member::SporadicOn,
         EdgeMode::Torus,
         {{20, 20}, {21, 20}, {22, 20}},
         {{20, 20}, {21, 19}, {21, 20}, {21, 21}, {22, 20}}},
        {"Majority: the middle of a 3 x 3 block keeps only its core",
         Member::HodgePodgeOff,
         EdgeMode::Torus,
         {{20, 20}, {21, 20}, {22, 20}, {20, 21}, {21, 21}, {22, 21}, {20, 22}, {21, 22}, {22, 22}},
         {{20, 21}, {21, 20}, {21, 21}, {21, 22}, {22, 21}}},
        {"HodgePodge: 3 neighbours give 1, 2 give 0, 1 keeps",
         Member::HodgePodgeOn,
         EdgeMode::Torus,
         {{20, 20}, {21, 20}, {22, 20}},
         {{20, 20}, {21, 19}, {21, 21}, {22, 20}}},
    };
    // Seeded with 1, so any draws the preparation makes repeat from run to run.
    platform::Random random(1);
    for (const RuleCase& c : cases) {
        auto run = PreparedRun(c.member, c.mode, c.start, random);
        run->Step();
        Cells got = CellsOf(*run);
        Cells want = c.afterOne;
        // Both lists are sorted so the expected cells can be written in any order.
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want) << c.what;
        // A single Step moves the generation from 0 to 1 for every member.
        EXPECT_EQ(run->Generation(), 1) << c.what;
    }
}

TEST(AlienRules, BrainFiresThenRestsThenEmpties)
{
    platform::Random random(1);
    // A lone firing cell: refractory one generation later, empty the next.
    auto run = PreparedRun(Member::BrainOff, EdgeMode::Torus, {{30, 30}}, random);
    // The firing cell turns refractory. That is one change (Hamming 1), but a refractory cell is
    // not counted as live, so LiveCount is 0.
    run->Step();
    // Queued paints must be applied before CellColour can show the refractory cell's colour.
    run->PaintPending();
    EXPECT_EQ(run->CurrentGrid()->At(30, 30), Refractory);
    EXPECT_EQ(CellColour(*run, 30, 30), DefaultCellColours.Overpopulated);
    EXPECT_EQ(run->Hamming(), 1);
    EXPECT_EQ(run->LiveCount(), 0);
    run->Step();
    EXPECT_EQ(run->CurrentGrid()->At(30, 30), 0);
    EXPECT_EQ(run->LiveCount(), 0);

    // Two firing cells side by side: the cells above and below both see two
    // firing neighbours and fire.
    run = PreparedRun(Member::BrainOff, EdgeMode::Torus, {{30, 30}, {31, 30}}, random);
    run->Step();
    Cells firing = CellsOf(*run);
    EXPECT_EQ(firing, (Cells{{30, 29}, {30, 31}, {31, 29}, {31, 31}}));
    EXPECT_EQ(CellsOf(*run, Refractory), (Cells{{30, 30}, {31, 30}}));
}

TEST(AlienRules, BrainCellWithOneFiringAndOneRefractoryNeighbourFires)
{
    // Sums are written as 1 per firing neighbour plus 10 per refractory one. An empty cell fires
    // on 2, 11 and 20 and stays empty on 3 and 10; a refractory cell does not fire even on 2; a
    // firing cell turns refractory.
    EXPECT_EQ(NextValue<Rule::Brain>(1 + 10, 0), Firing);
    EXPECT_EQ(NextValue<Rule::Brain>(10 + 10, 0), Firing);
    EXPECT_EQ(NextValue<Rule::Brain>(2, 0), Firing);
    EXPECT_EQ(NextValue<Rule::Brain>(3, 0), 0);
    EXPECT_EQ(NextValue<Rule::Brain>(10, 0), 0);
    EXPECT_EQ(NextValue<Rule::Brain>(2, Refractory), 0);
    EXPECT_EQ(NextValue<Rule::Brain>(0, Firing), Refractory);
}

TEST(AlienRules, KinOnKeepsTheValueOnASumOfTwoAndPaintsByIntensity)
{
    platform::Random random(1);
    // (50, 50) is live with two live side neighbours: it stays live and is
    // painted growing; (81, 50) is dead between two live cells: it stays dead
    // and is painted growing too.
    auto run = PreparedRun(Member::KinOn, EdgeMode::Torus, {{49, 50}, {50, 50}, {51, 50}, {80, 50}, {82, 50}}, random);
    run->Step();
    run->PaintPending();
    EXPECT_EQ(run->CurrentGrid()->At(50, 50), 1);
    EXPECT_EQ(CellColour(*run, 50, 50), DefaultCellColours.Growing);
    EXPECT_EQ(run->CurrentGrid()->At(81, 50), 0);
    EXPECT_EQ(CellColour(*run, 81, 50), DefaultCellColours.Growing);
    EXPECT_EQ(CellColour(*run, 50, 49), DefaultCellColours.Full); // sum 1
    EXPECT_EQ(run->CurrentGrid()->At(80, 50), 0);                 // sum 0
    EXPECT_EQ(CellColour(*run, 80, 50), DefaultCellColours.Desolate);
    EXPECT_EQ(CellColour(*run, 10, 10), DefaultCellColours.Desolate); // sum 0
    // Every updated cell was repainted, not only the changed ones.
    EXPECT_EQ(run->PendingPaints(), 0u);
}

TEST(AlienRules, CountsCoverTheUpdatedCellsOnly)
{
    platform::Random random(1);
    // Walled: live border cells feed the interior but are never counted.
    auto run = PreparedRun(Member::FredkinOff, EdgeMode::Walled, {{0, 10}, {0, 11}}, random);
    run->Step();
    EXPECT_EQ(CellsOf(*run), (Cells{{0, 10}, {0, 11}, {1, 10}, {1, 11}}));
    EXPECT_EQ(run->LiveCount(), 2);
    EXPECT_EQ(run->Hamming(), 2);
}

TEST(AlienRules, PrepareMakesEveryNonZeroByteLiveAndOpenClearsTheBorder)
{
    platform::Random random(1);
    // The trailing arguments write each starting cell as raw byte 0xEC. In Open mode the border
    // cell (0, 5) is cleared even in StartGrid, so only (10, 10) is live.
    auto run = PreparedRun(Member::SeedsOff, EdgeMode::Open, {{0, 5}, {10, 10}}, random, false, 0xEC);
    EXPECT_EQ(CellsOf(*run), (Cells{{10, 10}}));
    EXPECT_EQ(run->StartGrid()->At(0, 5), 0);
    // In Torus mode the border cell stays live and StartGrid keeps the raw 0xEC, while the current
    // grid treats it as live.
    run = PreparedRun(Member::SeedsOff, EdgeMode::Torus, {{0, 5}, {10, 10}}, random, false, 0xEC);
    EXPECT_EQ(CellsOf(*run), (Cells{{0, 5}, {10, 10}}));
    EXPECT_EQ(run->StartGrid()->At(0, 5), 0xEC);
}

TEST(AlienRules, StopKinds)
{
    platform::Random random(1);
    // An S member settles on an empty grid at the third generation.
    auto settling = PreparedRun(Member::FredkinOff, EdgeMode::Torus, {}, random);
    int64_t settledAt = 0;
    // Stops at the first generation the stop rule fires, so settledAt holds that generation, or 0
    // if none fires within ten.
    for (int g = 0; g < 10 && !settledAt; ++g) {
        settling->Step();
        if (settling->StopRuleFires())
            settledAt = settling->Generation();
    }
    EXPECT_EQ(settledAt, 3);
    // An R member never ends by the stop rule.
    auto running = PreparedRun(Member::SporadicOff, EdgeMode::Torus, {}, random);
    for (int g = 0; g < 10; ++g) {
        running->Step();
        EXPECT_FALSE(running->StopRuleFires());
    }
}

TEST(Invasion, FillsTheGridWithoutLosingCellsAndNeverSettles)
{
    platform::Random random(3);
    auto run = PreparedRun(Member::InvasionOff, EdgeMode::Torus, {}, random);
    int64_t live = 0;
    // Over 3000 generations the live count never falls and the stop rule never fires.
    for (int g = 0; g < 3000; ++g) {
        run->Step();
        EXPECT_GE(run->LiveCount(), live);
        live = run->LiveCount();
        EXPECT_FALSE(run->StopRuleFires());
    }
    EXPECT_EQ(run->CurrentGrid()->At(1, 1), 1);
    // The invasion spreads over the whole grid, border included, and keeps running when full.
    EXPECT_EQ(live, 78 * 48);
    run->Step();
    // A step on a full grid changes nothing, yet all 3744 cells are queued for painting.
    EXPECT_EQ(run->Hamming(), 0);
    // Every cell is repainted every generation.
    EXPECT_EQ(run->PendingPaints(), static_cast<std::size_t>(78 * 48));
}

TEST(Invasion, ForcingTheFirstCellIsNotAChange)
{
    // The random start is cell (1, 1) alone; draws of 0.5 keep every spread on the cell itself.
    platform::Random random = platform::Random::FromDraws(std::vector<double>(100, 0.5));
    auto run = PreparedRun(Member::InvasionOff, EdgeMode::Torus, {}, random);
    run->Step();
    // The start cell already counts as live after preparation, so the step that follows reports no
    // change and one live cell.
    EXPECT_EQ(run->Hamming(), 0);
    EXPECT_EQ(run->LiveCount(), 1);
}

TEST(Invasion, TrailsStartAsTwoAndPaintInRandomColours)
{
    platform::Random random(5);
    // The final true asks for the trail start: the given cell is live and trail cells fill the
    // rest of the grid.
    auto run = PreparedRun(Member::InvasionOn, EdgeMode::Torus, {{40, 40}}, random, true);
    EXPECT_EQ(run->CurrentGrid()->At(40, 40), 1);
    EXPECT_EQ(run->CurrentGrid()->At(3, 3), Trail);
    EXPECT_EQ(CellColour(*run, 3, 3), DefaultCellColours.Desolate);
    run->Step();
    run->PaintPending();
    // Trails never become live on their own; live cells only spread.
    EXPECT_GE(run->LiveCount(), 1);
    int trails = 0;
    // Counts trail cells over the whole 156 x 96 grid (14976 cells); more than 14000 must still be
    // trails after one step.
    for (int x = 0; x < 156; ++x)
        for (int y = 0; y < 96; ++y)
            trails += run->CurrentGrid()->At(x, y) == Trail;
    EXPECT_GT(trails, 14000);
}

TEST(AlienStarts, BrainSquareIsClippedToTheGrid)
{
    // Draws at the top of every range: side 10 at (5 + 66, 5 + 36) on the 78 x 48 grid.
    platform::Random random = platform::Random::FromDraws(std::vector<double>(3, 0.999));
    auto run = MakeRun(Member::BrainOff, {}, random);
    run->SeedRandom();
    run->Prepare();
    Cells want;
    for (int x = 71; x <= 77; ++x)
        for (int y = 41; y <= 47; ++y)
            want.emplace_back(x, y);
    EXPECT_EQ(CellsOf(*run), want);
}

TEST(AlienStarts, NegativeStartsAreMostlyLiveAndFiguresLandWhereDrawn)
{
    // Step O Matic on: interior values from -10 to 19; after Prepare every
    // non-zero byte is live and the border is empty.
    platform::Random random(11);
    auto seeds = MakeRun(Member::SeedsOn, {}, random);
    seeds->SeedRandom();
    seeds->Prepare();
    const std::size_t live = CellsOf(*seeds).size();
    // The interior holds 154 * 94 = 14476 cells, and more than 13028 of them (nine tenths) must be
    // live after Prepare.
    EXPECT_GT(live, 154u * 94u * 9 / 10);
    EXPECT_EQ(seeds->StartGrid()->At(0, 0), 0);

    struct Figure {
        Member member;
        double draw;
        Cells cells;
    };
    // One scripted draw per run picks the figure and its place; the same draw gives different
    // figures for different members, and InvasionOn at 0.0 gives only the start cell (1, 1).
    const std::vector<Figure> figures{
        {Member::FredkinOff, 0.0, {{20, 20}}},
        {Member::FredkinOff, 0.25, {{40, 20}, {40, 21}, {40, 22}, {40, 23}}},
        {Member::FredkinOn, 0.5, {{60, 20}, {60, 21}, {61, 20}}},
        {Member::DirectedOff, 0.1, {{40, 20}, {40, 21}, {40, 22}, {40, 23}}},
        {Member::DirectedOff, 0.2, {{60, 20}, {60, 21}, {61, 20}}},
        {Member::KinOff, 0.3, {{40, 40}, {40, 41}, {40, 42}, {40, 43}}},
        {Member::KinOn, 0.7, {{80, 20}, {80, 21}, {81, 20}}},
        {Member::InvasionOn, 0.0, {{1, 1}}},
    };
    for (const Figure& f : figures) {
        platform::Random draws = platform::Random::FromDraws({f.draw});
        auto run = MakeRun(f.member, {}, draws);
        run->SeedRandom();
        run->Prepare();
        // The member's spec name and the draw label any failure.
        EXPECT_EQ(CellsOf(*run), f.cells) << SpecOf(f.member).name << " draw " << f.draw;
    }
}
