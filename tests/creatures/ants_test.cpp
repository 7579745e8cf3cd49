/*
 * Tests AntFarm, a grid that wraps at every edge, whose cells are bare (0) or hold food of kind 1
 * or 2, walked by Walkers {x, y, dx, dy}. Each Sweep moves every ant one step and flips the cell
 * it left between the two kinds. The ant turns one eighth counter-clockwise when it lands on kind
 * 1 and clockwise when it lands on kind 2. firstKind() and secondKind() keep counts of cells per
 * kind, Scatter fills a farm from a random stream, and Paint writes one colour per cell, row by
 * row.
 */
#include "creatures/ants.h"

#include "draws.h"
#include "platform/random.h"

#include <gtest/gtest.h>

namespace {

using creatures::AntFarm;
using creatures::AntPalette;
using creatures::Walker;
using creatures_test::Draws;

// Five different colours, so every pixel check can tell palette entries apart.
constexpr AntPalette Palette{1, 2, 3, 4, 5};

TEST(Ants, TurnsCounterClockwiseOnTheFirstKindAndFlipsTheCellItLeaves)
{
    AntFarm farm(5, 5);
    // setFood takes x, y, then the kind: the ant starts on (1,2), kind 2, and steps east onto
    // (2,2), kind 1.
    farm.setFood(1, 2, 2);
    farm.setFood(2, 2, 1);
    farm.ants().push_back(Walker{1, 2, 1, 0}); // east
    farm.Sweep();
    const Walker& a = farm.ants()[0];
    EXPECT_EQ(a.x, 2);
    EXPECT_EQ(a.y, 2);
    EXPECT_EQ(a.dx, 1); // north-east
    EXPECT_EQ(a.dy, -1);
    EXPECT_EQ(farm.food(1, 2), 1);
    // The cell left went from kind 2 to kind 1, so both food cells are now the first kind.
    EXPECT_EQ(farm.firstKind(), 2);
    EXPECT_EQ(farm.secondKind(), 0);

    // The left cell now shows the first kind's flip colour; the ant's cell the
    // ant colour; untouched food the food colour.
    std::vector<uint32_t> pixels(25);
    // Pixels are indexed y * width + x; true draws the ant over its cell, false shows the cell
    // underneath.
    farm.Paint(pixels.data(), Palette, true);
    EXPECT_EQ(pixels[2 * 5 + 1], Palette.leftFirst);
    EXPECT_EQ(pixels[2 * 5 + 2], Palette.ant);
    farm.Paint(pixels.data(), Palette, false);
    EXPECT_EQ(pixels[2 * 5 + 2], Palette.food);
    EXPECT_EQ(pixels[0], Palette.bare);
}

TEST(Ants, TurnsClockwiseOnTheSecondKindAndLeavesTheSecondKindBehind)
{
    AntFarm farm(5, 5);
    farm.setFood(2, 2, 1);
    farm.setFood(2, 1, 2);
    farm.ants().push_back(Walker{2, 2, 0, -1}); // north, onto the second kind
    farm.Sweep();
    const Walker& a = farm.ants()[0];
    EXPECT_EQ(a.x, 2);
    EXPECT_EQ(a.y, 1);
    EXPECT_EQ(a.dx, 1); // north-east
    EXPECT_EQ(a.dy, -1);
    EXPECT_EQ(farm.food(2, 2), 2);
    std::vector<uint32_t> pixels(25);
    farm.Paint(pixels.data(), Palette, false);
    EXPECT_EQ(pixels[2 * 5 + 2], Palette.leftSecond);
}

TEST(Ants, EveryDirectionTurnsBothWays)
{
    // Counter-clockwise on the screen, y down.
    const int ring[8][2] = {{1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (int kind : {1, 2})
        for (int i = 0; i < 8; ++i) {
            AntFarm farm(5, 5);
            // The ant stands in the centre facing ring[i], and the cell it steps onto holds the
            // kind being tested.
            farm.ants().push_back(Walker{2, 2, static_cast<int8_t>(ring[i][0]), static_cast<int8_t>(ring[i][1])});
            farm.setFood(2 + ring[i][0], 2 + ring[i][1], static_cast<uint8_t>(kind));
            farm.Sweep();
            // Kind 1 moves one place forward on the ring and kind 2 one place back: from east (i =
            // 0), kind 1 gives north-east (1,-1) and kind 2 south-east (1,1).
            const int j = kind == 1 ? (i + 1) % 8 : (i + 7) % 8;
            EXPECT_EQ(farm.ants()[0].dx, ring[j][0]) << kind << " " << i;
            EXPECT_EQ(farm.ants()[0].dy, ring[j][1]) << kind << " " << i;
        }
}

TEST(Ants, WrapsAroundEveryEdge)
{
    struct Case {
        Walker start;
        int x, y;
    };
    // On a 4x3 farm x wraps modulo 4 and y modulo 3: from (3,0), a north-east step goes to x 4 ->
    // 0 and y -1 -> 2.
    const Case cases[] = {
        {{3, 1, 1, 0}, 0, 1},  // east off the right edge
        {{3, 0, 1, -1}, 0, 2}, // north-east off the corner
        {{0, 1, -1, 0}, 3, 1}, // west off the left edge
        {{1, 2, 0, 1}, 1, 0},  // south off the bottom
    };
    for (const Case& c : cases) {
        AntFarm farm(4, 3);
        farm.ants().push_back(c.start);
        farm.Sweep();
        EXPECT_EQ(farm.ants()[0].x, c.x);
        EXPECT_EQ(farm.ants()[0].y, c.y);
    }
}

TEST(Ants, AStandingAntFlipsItsCellEverySweepAndNeverTurns)
{
    AntFarm farm(3, 3);
    farm.setFood(1, 1, 1);
    // With a zero step the ant leaves and lands on the same cell, so the cell goes 1, 2, 1, 2 and
    // the direction stays zero.
    farm.ants().push_back(Walker{1, 1, 0, 0});
    for (int sweep = 1; sweep <= 4; ++sweep) {
        farm.Sweep();
        EXPECT_EQ(farm.food(1, 1), sweep % 2 == 1 ? 2 : 1);
        EXPECT_EQ(farm.ants()[0].x, 1);
        EXPECT_EQ(farm.ants()[0].dx, 0);
        EXPECT_EQ(farm.ants()[0].dy, 0);
    }
}

TEST(Ants, ScatterDrawsTheSecondKindFirstThenTheFirst)
{
    // Density 40: r1 < 0.2 gives the second kind; otherwise r2 < 0.4 the first.
    AntFarm farm(2, 2);
    // Cells are visited x outer, y inner, and a second draw is taken only when the first is not
    // below 0.2: at (0,1), 0.2 fails and 0.39 gives the first kind. The last four draws place the
    // one ant: two picks and two unit draws that make a zero step.
    auto draws = Draws()
                     .real(0.19) // (0,0): second kind
                     .real(0.2)
                     .real(0.39) // (0,1): first kind
                     .real(0.5)
                     .real(0.4) // (1,0): bare
                     .real(0.9)
                     .real(0.0) // (1,1): first kind
                     .pick(0, 1)
                     .pick(0, 1)
                     .unit(0)
                     .unit(0)
                     .stream();
    farm.Scatter(draws, 1, 40);
    EXPECT_EQ(farm.food(0, 0), 2);
    EXPECT_EQ(farm.food(0, 1), 1);
    EXPECT_EQ(farm.food(1, 0), 0);
    EXPECT_EQ(farm.food(1, 1), 1);
    EXPECT_EQ(farm.firstKind(), 2);
    EXPECT_EQ(farm.secondKind(), 1);
    // Every prepared draw is used, so Scatter takes no more and no fewer draws than traced above.
    EXPECT_EQ(draws.remaining(), 0u);
}

TEST(Ants, FoodCellsNeverChangeInNumber)
{
    AntFarm farm(40, 30);
    platform::Random random(5);
    farm.Scatter(random, 60, 20);
    // Sweeps only flip cells between the two kinds, so this total must hold for all 500 sweeps,
    // and the counters must match a full recount.
    const int64_t food = farm.firstKind() + farm.secondKind();
    EXPECT_GT(food, 0);
    for (int sweep = 0; sweep < 500; ++sweep) {
        farm.Sweep();
        int64_t first = 0, second = 0;
        for (int x = 0; x < 40; ++x)
            for (int y = 0; y < 30; ++y) {
                first += farm.food(x, y) == 1;
                second += farm.food(x, y) == 2;
            }
        ASSERT_EQ(first, farm.firstKind());
        ASSERT_EQ(second, farm.secondKind());
        ASSERT_EQ(first + second, food);
    }
}

} // namespace
