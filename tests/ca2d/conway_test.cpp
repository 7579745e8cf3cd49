/*
 * Tests the Life rule run by ConwayRun on grids of several shapes and in each EdgeMode. runWith
 * writes raw bytes in column order, seeds the run with them and builds the first generation; tests
 * then call Step and check Hamming (cells changed), LiveCount, the Changed list, CheckSettled and
 * how border cells behave. A plain cell-by-cell reference step is compared with Step on random
 * soups, and the random seed is checked for its range and spread.
 */
#include "ca2d/conway.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace ca2d;

namespace {

// Bytes are laid out by column, index x * Height + y, so (2, 3) on the 39 x 24 grid is byte 51.
// SeedFromBytes must come before BuildFirstGeneration; value lets a test seed raw bytes other than
// 1.
ConwayRun runWith(GridShape shape, EdgeMode mode, const std::vector<std::pair<int, int>>& live, uint8_t value = 1)
{
    ConwayRun run(shape);
    run.Mode = mode;
    std::vector<uint8_t> bytes(static_cast<std::size_t>(shape.CellCount()), 0);
    for (auto [x, y] : live)
        bytes[static_cast<std::size_t>(x) * shape.Height + y] = value;
    run.SeedFromBytes(bytes);
    run.BuildFirstGeneration();
    return run;
}

// Steps until settled (or `limit` generations); returns the generation it settled at, or 0.
int64_t runUntilSettled(ConwayRun& run, int limit = 1000)
{
    for (int i = 0; i < limit; ++i) {
        run.Step();
        // Checked after every Step, so a returned generation is at least 1 and 0 can only mean it
        // never settled.
        if (run.CheckSettled())
            return run.Generation;
    }
    return 0;
}

// Counts live cells on the outer ring, the cells that edge modes treat specially.
int liveBorderCells(const ConwayRun& run)
{
    const int w = run.Cells.Width(), h = run.Cells.Height();
    int n = 0;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            if ((x == 0 || y == 0 || x == w - 1 || y == h - 1) && run.Cells.At(x, y))
                ++n;
    return n;
}

} // namespace

TEST(ConwayStep, EmptyGridSettlesAtThirdGeneration)
{
    for (EdgeMode mode : {EdgeMode::Open, EdgeMode::Walled, EdgeMode::Torus, EdgeMode::None}) {
        ConwayRun run = runWith(Grid39x24, mode, {});
        // Even with nothing live, settling is reported at generation 3, not at the first quiet
        // step.
        EXPECT_EQ(runUntilSettled(run), 3);
        EXPECT_EQ(run.Hamming, 0);
        EXPECT_EQ(run.LiveCount, 0);
    }
}

TEST(ConwayStep, BlinkerGivesFourThreeAndSettlesAtThree)
{
    ConwayRun run = runWith(Grid39x24, EdgeMode::Torus, {{18, 12}, {19, 12}, {20, 12}});
    for (int g = 1; g <= 2; ++g) {
        run.Step();
        // The blinker flips between a row and a column: two end cells die and two are born each
        // generation, while three stay live.
        EXPECT_EQ(run.Hamming, 4);
        EXPECT_EQ(run.LiveCount, 3);
        EXPECT_FALSE(run.CheckSettled());
    }
    run.Step();
    EXPECT_TRUE(run.CheckSettled());
    EXPECT_EQ(run.Generation, 3);
}

TEST(ConwayStep, StepReturnsExactlyTheChangedCells)
{
    ConwayRun run = runWith(Grid39x24, EdgeMode::Torus, {{18, 12}, {19, 12}, {20, 12}});
    const auto changed = run.Step().Changed;
    std::vector<CellPos> expected{{18, 12}, {19, 11}, {19, 13}, {20, 12}};
    std::vector<CellPos> got(changed.begin(), changed.end());
    // Sorted by x then y, the order the expected list is written in.
    std::sort(got.begin(), got.end(), [](CellPos a, CellPos b) { return std::pair(a.x, a.y) < std::pair(b.x, b.y); });
    EXPECT_EQ(got, expected);
}

TEST(ConwayStep, FirstGenerationWithOneChangeAndOneLiveCellEndsTheRun)
{
    // Three live wall cells give interior cell (1, 6) exactly three neighbours:
    // it is born, and it is the only change and the only counted live cell.
    ConwayRun run = runWith(Grid39x24, EdgeMode::Walled, {{0, 5}, {0, 6}, {0, 7}});
    run.Step();
    EXPECT_EQ(run.Hamming, 1);
    EXPECT_EQ(run.LiveCount, 1);
    EXPECT_TRUE(run.CheckSettled());
    EXPECT_EQ(run.Generation, 1);
}

TEST(ConwayStep, WalledBorderIsFixedUncountedAndFeedsTheInterior)
{
    // None behaves like Walled here: border cells are never updated, so they keep their values yet
    // still count as neighbours.
    for (EdgeMode mode : {EdgeMode::Walled, EdgeMode::None}) {
        ConwayRun run = runWith(Grid39x24, mode, {{0, 5}, {0, 6}, {0, 7}, {38, 0}});
        for (int g = 0; g < 5; ++g) {
            run.Step();
            EXPECT_EQ(run.Cells.At(0, 5), 1);
            EXPECT_EQ(run.Cells.At(0, 6), 1);
            EXPECT_EQ(run.Cells.At(0, 7), 1);
            EXPECT_EQ(run.Cells.At(38, 0), 1);
            EXPECT_EQ(liveBorderCells(run), 4);
            // The wall feeds its interior neighbour: (1, 6) is born at once.
            if (g == 0) {
                EXPECT_EQ(run.Cells.At(1, 6), 1);
            }
        }
        // LiveCount counts interior cells only.
        int interior = 0;
        for (int x = 1; x < 38; ++x)
            for (int y = 1; y < 23; ++y)
                interior += run.Cells.At(x, y);
        EXPECT_EQ(run.LiveCount, interior);
    }
}

TEST(ConwayStep, OpenModeClearsTheBorderOfCellsAndStartCells)
{
    // Raw byte 7 tests that Open mode clears the border in both grids and turns the remaining
    // non-zero bytes into 1.
    ConwayRun run = runWith(Grid39x24, EdgeMode::Open, {{0, 5}, {0, 6}, {0, 7}, {10, 10}}, 7);
    EXPECT_EQ(liveBorderCells(run), 0);
    EXPECT_EQ(run.StartCells.At(0, 6), 0);
    EXPECT_EQ(run.StartCells.At(10, 10), 1); // only 0 and 1 bytes remain
    ConwayRun glider = runWith(Grid39x24, EdgeMode::Open, {{2, 1}, {3, 2}, {1, 3}, {2, 3}, {3, 3}});
    for (int g = 0; g < 200; ++g) {
        glider.Step();
        // A glider heading for the edge must vanish there rather than leave a live border cell.
        ASSERT_EQ(liveBorderCells(glider), 0);
    }
}

TEST(ConwayStep, RawByteIsLiveAndKeptInStartCells)
{
    for (EdgeMode mode : {EdgeMode::Walled, EdgeMode::Torus}) {
        // In Walled and Torus modes Cells holds 1 for a raw byte while StartCells keeps the 7 it
        // was given.
        ConwayRun run = runWith(Grid39x24, mode, {{10, 10}}, 7);
        EXPECT_EQ(run.Cells.At(10, 10), 1);
        EXPECT_EQ(run.StartCells.At(10, 10), 7);
    }
}

TEST(ConwayStep, GliderCrossesTheTorusEdge)
{
    // A glider heading right and down, near the bottom-right corner.
    ConwayRun run = runWith(Grid39x24, EdgeMode::Torus, {{35, 19}, {36, 20}, {34, 21}, {35, 21}, {36, 21}});
    // Every 4 generations the glider moves one cell right and one down, so after
    // 4 * lcm(39, 24) = 4 * 312 generations it is back where it started.
    const auto start = run.Cells.Bytes();
    bool crossed = false;
    for (int g = 0; g < 4 * 312; ++g) {
        run.Step();
        // On a torus the glider never breaks up, so exactly five cells stay live throughout.
        EXPECT_EQ(run.LiveCount, 5) << "generation " << run.Generation;
        // A live cell in the top-left corner shows the glider wrapped across both edges.
        if (run.Cells.At(0, 0) || run.Cells.At(1, 1) || run.Cells.At(0, 1))
            crossed = true;
    }
    EXPECT_TRUE(crossed);
    EXPECT_EQ(run.Cells.Bytes(), start);
}

TEST(ConwayStep, TorusCornerIsBornFromItsWrappedNeighbours)
{
    // Three of the bottom-right corner's wrapped neighbours: (0, H-2), (W-2, 0), (0, 0).
    const int w = Grid39x24.Width, h = Grid39x24.Height;
    ConwayRun run = runWith(Grid39x24, EdgeMode::Torus, {{0, h - 2}, {w - 2, 0}, {0, 0}});
    run.Step();
    // The bottom-right corner (38, 23) has exactly three live neighbours through the wrap and is
    // born.
    EXPECT_EQ(run.Cells.At(w - 1, h - 1), 1);
    // The same three cells on a walled grid leave the corner alone.
    ConwayRun walled = runWith(Grid39x24, EdgeMode::Walled, {{0, h - 2}, {w - 2, 0}, {0, 0}});
    walled.Step();
    // Walled border cells are never updated, so the corner stays empty.
    EXPECT_EQ(walled.Cells.At(w - 1, h - 1), 0);
}

// The rule written as plainly as possible, cell by cell, for comparison.
struct Expected {
    std::vector<uint8_t> cells;
    int hamming = 0;
    int live = 0;
};
Expected referenceStep(const ConwayRun& run)
{
    const int w = run.Cells.Width(), h = run.Cells.Height();
    const bool torus = run.Mode == EdgeMode::Torus;
    Expected e{run.Cells.Bytes()};
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            // Outside Torus mode the border is skipped: never updated and never counted.
            if (border && !torus)
                continue;
            int n = 0;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (dx || dy)
                        n += run.Cells.At((x + dx + w) % w, (y + dy + h) % h);
            const uint8_t old = run.Cells.At(x, y);
            // Three neighbours give a live cell, two keep the old value and any other count gives
            // an empty cell.
            const uint8_t now = n == 3 ? 1 : n == 2 ? old : 0;
            e.cells[static_cast<std::size_t>(x) * h + y] = now;
            e.hamming += now != old;
            e.live += now;
        }
    return e;
}

TEST(ConwayStep, MatchesThePlainRuleOnRandomSoup)
{
    platform::Random random(42);
    // The small 5 x 3 and 9 x 4 grids have interiors only one or two rows deep.
    for (GridShape shape : {Grid39x24, Grid78x48, Grid156x96, GridShape{5, 3}, GridShape{9, 4}})
        for (EdgeMode mode : {EdgeMode::Open, EdgeMode::Walled, EdgeMode::Torus, EdgeMode::None}) {
            ConwayRun run(shape);
            run.Mode = mode;
            for (auto& b : run.StartCells.Bytes())
                b = static_cast<uint8_t>(random.next(3) == 0 ? 1 + random.next(255) : 0);
            run.BuildFirstGeneration();
            for (int g = 0; g < 30; ++g) {
                // The reference must read the cells before Step replaces them.
                const Expected expected = referenceStep(run);
                const auto changed = run.Step().Changed;
                ASSERT_EQ(run.Cells.Bytes(), expected.cells) << shape.Width << "x" << shape.Height;
                ASSERT_EQ(run.Hamming, expected.hamming);
                ASSERT_EQ(run.LiveCount, expected.live);
                ASSERT_EQ(static_cast<int>(changed.size()), expected.hamming);
                for (CellPos p : changed)
                    ASSERT_NE(run.Cells.At(p.x, p.y), run.PrevCells.At(p.x, p.y));
            }
        }
}

TEST(ConwaySeed, RandomSeedIsZeroesAndOnesAndDiffersFromRunToRun)
{
    // A clock seed, so the two seeds below come from one unrepeatable stream.
    platform::Random random = platform::Random::FromClock();
    ConwayRun a(Grid39x24), b(Grid39x24);
    a.SeedRandomly(random);
    b.SeedRandomly(random);
    int ones = 0;
    for (uint8_t v : a.StartCells.Bytes()) {
        ASSERT_LE(v, 1);
        ones += v;
    }
    // A 39 x 24 grid has 936 cells; the ones must number between 234 and 702.
    EXPECT_GT(ones, 936 / 4);
    EXPECT_LT(ones, 936 * 3 / 4);
    EXPECT_NE(a.StartCells.Bytes(), b.StartCells.Bytes());
}
