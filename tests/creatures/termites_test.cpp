/*
 * Checks TermiteWorld, a grid of chip cells whose termites Sweep moves one step each, carrying
 * chips, turning back at walls and at blocking chips and, when its flag is set, letting a chip
 * vanish. Scripted Draws streams give Sweep and Scatter exact values, so single steps can be
 * traced cell by cell, and remaining() confirms that every scripted value was used. Seeded
 * platform::Random runs check the chip counts over many sweeps, while Paint and ChipsInPiles are
 * checked on small hand-set grids.
 */
#include "creatures/termites.h"

#include "draws.h"
#include "platform/random.h"

#include <gtest/gtest.h>

namespace {

using creatures::TermiteWorld;
using creatures::Walker;
using creatures_test::Draws;

// One termite standing on a chip at (2, 1), heading east, in a 5 x 3 world.
TermiteWorld chipCarrier()
{
    TermiteWorld world(5, 3);
    world.setChip(2, 1, true);
    world.termites().push_back(Walker{2, 1, 1, 0});
    return world;
}

TEST(Termites, CarriesAChipToTheWallAndTurnsBack)
{
    TermiteWorld world = chipCarrier();
    // One units pair is taken per sweep: three sweeps use all three pairs, which the final
    // remaining() check confirms.
    auto draws = Draws().units(0, 0).units(0, 0).units(1, 0).stream();

    // The chip leaves (2, 1) with its carrier, and the carrier ends on the chip's new cell (3, 1).
    EXPECT_EQ(world.Sweep(draws, false).carried, 1);
    EXPECT_TRUE(world.chip(3, 1));
    EXPECT_EQ(world.termites()[0].x, 3);

    EXPECT_EQ(world.Sweep(draws, false).carried, 1);
    EXPECT_TRUE(world.chip(4, 1));
    // The chip moves rather than being copied: (3, 1) empties as (4, 1) fills, so the world still
    // holds one chip.
    EXPECT_FALSE(world.chip(3, 1));

    // At the wall the clamped target is the termite's own chip: it turns back
    // and steps off, and the chip stays at the wall.
    EXPECT_EQ(world.Sweep(draws, false).carried, 0);
    const Walker& t = world.termites()[0];
    EXPECT_EQ(t.x, 3);
    EXPECT_EQ(t.y, 1);
    // Turning back reverses the heading, from (1, 0) to (-1, 0).
    EXPECT_EQ(t.dx, -1);
    EXPECT_EQ(t.dy, 0);
    EXPECT_TRUE(world.chip(4, 1));
    EXPECT_EQ(world.chips(), 1);
    EXPECT_EQ(draws.remaining(), 0u);
}

TEST(Termites, MajiciansTakeBackTheTermiteAndRemoveTheBlockingChip)
{
    // A chip at (3, 1) blocks the carrier: it turns back to (1, 1), then the
    // "Majicians" put it back on (2, 1), which keeps its chip, and remove (3, 1).
    TermiteWorld world = chipCarrier();
    world.setChip(3, 1, true);
    auto draws = Draws().units(0, 0).stream();
    // With the flag set, the blocked step ends with the blocking chip removed: two chips become
    // one, and vanished counts the difference.
    const auto result = world.Sweep(draws, true);
    EXPECT_EQ(result.carried, 0);
    EXPECT_EQ(result.vanished, 1);
    EXPECT_TRUE(world.chip(2, 1));
    EXPECT_FALSE(world.chip(3, 1));
    EXPECT_EQ(world.chips(), 1);
    EXPECT_EQ(world.termites()[0].x, 2);
    EXPECT_EQ(world.termites()[0].dx, 1);
}

TEST(Termites, WithoutMajiciansATurnBackLeavesBothChips)
{
    TermiteWorld world = chipCarrier();
    world.setChip(3, 1, true);
    auto draws = Draws().units(0, 0).stream();
    world.Sweep(draws, false);
    EXPECT_TRUE(world.chip(2, 1));
    EXPECT_TRUE(world.chip(3, 1));
    // Without the flag the turn back stands, and the termite stays at x 1, one cell west of where
    // it began.
    EXPECT_EQ(world.termites()[0].x, 1);
}

TEST(Termites, ACornerTermiteMovingOutwardStaysInTheCorner)
{
    TermiteWorld world(4, 4);
    world.termites().push_back(Walker{0, 0, -1, -1});
    // Heading (-1, -1) from (0, 0) points off both edges, so the clamped step keeps the termite in
    // place and keeps its heading.
    auto draws = Draws().units(-1, -1).stream();
    world.Sweep(draws, false);
    EXPECT_EQ(world.termites()[0].x, 0);
    EXPECT_EQ(world.termites()[0].y, 0);
    EXPECT_EQ(world.termites()[0].dx, -1);
}

TEST(Termites, ScatterDrawsCellsColumnByColumnThenTermites)
{
    // 2 x 3 world, density 50: cells in the order (0,0) (0,1) (0,2) (1,0) ...
    TermiteWorld world(2, 3);
    // A cell gets a chip when its draw is below density 50 taken as 0.5: 0.49, 0.1 and 0.0 give
    // chips at (0, 0), (0, 2) and (1, 1), while 0.5 itself gives none. The pick and unit draws
    // then place the termite at (0, 1), heading (1, -1).
    auto draws = Draws()
                     .real(0.49)
                     .real(0.5)
                     .real(0.1)
                     .real(0.9)
                     .real(0.0)
                     .real(0.7)
                     .pick(0, 1)
                     .pick(1, 2)
                     .unit(1)
                     .unit(-1)
                     .stream();
    world.Scatter(draws, 1, 50);
    EXPECT_TRUE(world.chip(0, 0));
    EXPECT_FALSE(world.chip(0, 1));
    EXPECT_TRUE(world.chip(0, 2));
    EXPECT_FALSE(world.chip(1, 0));
    EXPECT_TRUE(world.chip(1, 1));
    EXPECT_FALSE(world.chip(1, 2));
    EXPECT_EQ(world.chips(), 3);
    ASSERT_EQ(world.termites().size(), 1u);
    const Walker& t = world.termites()[0];
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 1);
    EXPECT_EQ(t.dx, 1);
    EXPECT_EQ(t.dy, -1);
    EXPECT_EQ(draws.remaining(), 0u);
}

TEST(Termites, FullDensityFillsEveryCellAndNothingMoves)
{
    TermiteWorld world(30, 20);
    platform::Random random(3);
    // Density 100 puts a chip on all 30 x 20 = 600 cells, so no termite finds room to carry one,
    // and 20 sweeps leave every cell as it was.
    world.Scatter(random, 50, 100);
    EXPECT_EQ(world.chips(), 600);
    const auto before = world.cells();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(world.Sweep(random, false).carried, 0);
    EXPECT_EQ(world.cells(), before);
}

TEST(Termites, ChipsAreConservedWithoutMajiciansAndOnlyVanishWithThem)
{
    for (bool majicians : {false, true}) {
        TermiteWorld world(60, 40);
        // Both modes start from the same seed, so both begin with the same world.
        platform::Random random(11);
        world.Scatter(random, 300, 30);
        int64_t previous = world.chips();
        const int64_t start = previous;
        int64_t carried = 0;
        for (int sweep = 0; sweep < 300; ++sweep) {
            const auto result = world.Sweep(random, majicians);
            carried += result.carried;
            int64_t counted = 0;
            for (uint8_t c : world.cells())
                counted += c;
            // After every sweep the running chips() total must match a recount of the cells, and
            // any drop must equal that sweep's vanished count, so chips never appear.
            ASSERT_EQ(counted, world.chips());
            ASSERT_EQ(previous - world.chips(), result.vanished);
            ASSERT_LE(world.chips(), previous);
            previous = world.chips();
        }
        EXPECT_GT(carried, 0);
        if (!majicians)
            EXPECT_EQ(world.chips(), start);
        else
            EXPECT_LT(world.chips(), start);
    }
}

TEST(Termites, PaintsChipsAndEmptyCellsRowByRow)
{
    TermiteWorld world(3, 2);
    world.setChip(2, 0, true);
    world.setChip(0, 1, true);
    uint32_t pixels[6];
    // Cells are painted row by row, with chips in the second colour: the chips at (2, 0) and (0,
    // 1) give 9 at pixels 2 and 3.
    world.Paint(pixels, 7, 9);
    const uint32_t expected[6] = {7, 7, 9, 9, 7, 7};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pixels[i], expected[i]) << i;
}

} // namespace

// A chip counts when any of its eight neighbours holds a chip; in the pile case (0, 0), (1, 0) and
// (0, 1) touch one another while (4, 2) stands alone, which gives 3.
TEST(Termites, ChipsInPilesCountChipsWithAChipAmongTheirEightNeighbours)
{
    struct Case {
        const char* name;
        std::vector<const char*> rows; // 'o' a chip
        int64_t inPiles;
    } cases[] = {
        {"lone chips", {"o...o", ".....", "o...o"}, 0},
        {"a pair across a corner", {"o....", ".o...", "....."}, 2},
        {"a pile of three and a lone chip", {"oo...", "o....", "....o"}, 3},
        {"edges do not wrap", {"o...o", ".....", "....."}, 0},
        {"no chips", {".....", ".....", "....."}, 0},
    };
    for (const Case& c : cases) {
        creatures::TermiteWorld world(5, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                world.setChip(x, y, c.rows[std::size_t(y)][x] == 'o');
        EXPECT_EQ(world.ChipsInPiles(), c.inPiles) << c.name;
    }
}
