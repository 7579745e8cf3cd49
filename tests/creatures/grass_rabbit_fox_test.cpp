/*
 * Tests GrfWorld, a grid whose cells each hold a kind (Empty, Grass, Rabbit, Fox) and a 32-bit
 * energy, together with the starting-number helpers FindRefusal and CapPopulation. GrowGrass,
 * FeedRabbits and FoxRabbits are tested one at a time, and Populate, Generation and Reincarnate as
 * whole steps. A moving creature draws an offset in -1..1 for each axis; a creature placed on a
 * cell later in the visiting order is visited again in the same pass, and border cells are never
 * visited. Hand-worked cases build their draws with Draws and check that every draw is used.
 */
#include "creatures/grass_rabbit_fox.h"

#include "draws.h"
#include "platform/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using creatures::GrfKind;
using creatures::GrfPopulation;
using creatures::GrfRefusal;
using creatures::GrfRules;
using creatures::GrfWorld;
using creatures_test::Draws;

const GrfRules Defaults{};

TEST(GrassRabbitFox, DefaultCountsAreCappedOnTheSmallWorld)
{
    const GrfPopulation capped = creatures::CapPopulation(GrfPopulation{}, creatures::GrfSizes[0].size);
    EXPECT_EQ(capped.grass, 2940);
    EXPECT_EQ(capped.rabbits, 294);
    EXPECT_EQ(capped.foxes, 50);
}

TEST(GrassRabbitFox, RefusesNegativeCountsAndUnusablePercents)
{
    struct Case {
        GrfPopulation population;
        std::optional<GrfRefusal> refusal;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Fields in order: grass count, grass percent, rabbit count, rabbit percent, fox count, fox
    // percent. A negative count, a zero or negative percent, NaN and infinity are refused; 250 %
    // is accepted.
    const Case cases[] = {
        {{}, std::nullopt},
        {{-1, 50, 500, 5, 50, 1}, GrfRefusal::GrassCount},
        {{5000, 0, 500, 5, 50, 1}, GrfRefusal::GrassMaxPercent},
        {{5000, 50, -3, 5, 50, 1}, GrfRefusal::RabbitCount},
        {{5000, 50, 500, -5, 50, 1}, GrfRefusal::RabbitMaxPercent},
        {{5000, 50, 500, 5, 50, nan}, GrfRefusal::FoxMaxPercent},
        {{5000, 50, 500, 5, 50, inf}, GrfRefusal::FoxMaxPercent},
        {{5000, 50, 500, 5, -50, 1}, GrfRefusal::FoxCount},
        {{5000, 250, 500, 5, 50, 1}, std::nullopt}, // divisor rounds to 0: taken as 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(creatures::FindRefusal(c.population), c.refusal);
    // Under a 250 % grass percent the requested 9999 grass are held to 5880 on the small world.
    EXPECT_EQ(creatures::CapPopulation({9999, 250, 0, 5, 0, 1}, creatures::GrfSizes[0].size).grass, 5880);
}

TEST(GrassRabbitFox, BareGroundGrowsGrassInTheSecondGeneration)
{
    GrfWorld world(5, 5);
    // On a 5x5 world only the 3x3 interior is visited: bare cells gain 2 energy the first time and
    // become grass the second time, which gives the nine returned.
    world.GrowGrass(Defaults);
    EXPECT_EQ(world.kind(2, 2), GrfKind::Empty);
    EXPECT_EQ(world.energy(2, 2), 2);
    EXPECT_EQ(world.energy(0, 0), 0); // border cells are never visited
    EXPECT_EQ(world.GrowGrass(Defaults), 9);
    EXPECT_EQ(world.kind(2, 2), GrfKind::Grass);
    EXPECT_EQ(world.energy(2, 2), 4);
}

TEST(GrassRabbitFox, GrassAroundMakesGrassGrowAndNewGrassIsNoNeighbourYet)
{
    GrfRules rules;
    rules.growthEnergy = 1000;
    GrfWorld world(6, 5);
    // Four grass cells around (2, 2), on the border and inside.
    for (auto [x, y] : {std::pair{1, 1}, {1, 2}, {1, 3}, {3, 1}})
        world.set(x, y, GrfKind::Grass, 15);
    world.GrowGrass(rules);
    // (2,2) has four grass neighbours; (2,1) has only (1,1), (1,2) and (3,1).
    EXPECT_EQ(world.kind(2, 2), GrfKind::Grass); // 3 < 4 < 8
    EXPECT_EQ(world.kind(2, 1), GrfKind::Empty); // three around is not more than the minimum
    // (2, 3) sees (1,2) (1,3) and the new grass at (2,2), which does not count yet.
    EXPECT_EQ(world.kind(2, 3), GrfKind::Empty);
    EXPECT_EQ(world.energy(1, 1), 16); // grass gains one a generation
}

TEST(GrassRabbitFox, FoxEatsTwoRabbitsAndSplits)
{
    GrfWorld world(5, 5);
    world.set(2, 2, GrfKind::Fox, 20);
    world.set(1, 1, GrfKind::Rabbit, 4);
    world.set(3, 2, GrfKind::Rabbit, 6);
    // One offset pair for the fox at (2,2), toward the rabbit at (3,2), and one for the new fox at
    // (3,2); the fox at (3,3) dies without drawing.
    auto draws = Draws().units(1, 0).units(0, 1).stream();
    EXPECT_EQ(world.FoxRabbits(draws, Defaults), 2);
    // 20 + 4 + 15 + 6 + 15 = 60: the new fox at (3, 2) gets 30 - 10, the old one 30.
    EXPECT_EQ(world.kind(2, 2), GrfKind::Fox);
    EXPECT_EQ(world.energy(2, 2), 30);
    EXPECT_EQ(world.energy(1, 1), 4); // eaten: empty, the energy stays
    EXPECT_EQ(world.kind(1, 1), GrfKind::Empty);
    EXPECT_EQ(world.kind(3, 2), GrfKind::Fox);
    // The new fox at (3, 2) comes later in the visiting order and is visited
    // again: with 20 it splits into (3, 3) (20 / 2 - 10 = 0) and keeps 10; the
    // one at (3, 3), visited in turn, has no more than its move cost and dies.
    EXPECT_EQ(world.energy(3, 2), 10);
    EXPECT_EQ(world.kind(3, 3), GrfKind::Empty);
    EXPECT_EQ(world.energy(3, 3), 0);
    EXPECT_EQ(draws.remaining(), 0u);
}

TEST(GrassRabbitFox, FoxOutcomes)
{
    struct Case {
        const char* what;
        int32_t energy;
        int ox, oy;
        GrfKind ownKind;
        int32_t ownEnergy;
        GrfKind targetKind;
        int32_t targetEnergy;
    };
    // The fox at (1,2) has no rabbits nearby: with 15 it pays the move cost of 10 and arrives with
    // 5; with 40 it splits 20 and 20; at exactly 10 it dies and its energy stays on the cell.
    const Case cases[] = {
        {"hungry fox moves", 15, -1, 0, GrfKind::Empty, 0, GrfKind::Fox, 5},
        {"hungry fox picking its own cell vanishes", 15, 0, 0, GrfKind::Empty, 0, GrfKind::Empty, 0},
        {"splitting onto itself leaves one fox", 40, 0, 0, GrfKind::Fox, 20, GrfKind::Fox, 20},
        {"fox at its move cost dies", 10, 9, 9, GrfKind::Empty, 10, GrfKind::Empty, 0},
    };
    for (const Case& c : cases) {
        GrfWorld world(5, 5);
        world.set(1, 2, GrfKind::Fox, c.energy);
        Draws d;
        // ox = 9 marks a case with no draws.
        if (c.ox != 9)
            d.units(c.ox, c.oy);
        auto draws = d.stream();
        world.FoxRabbits(draws, Defaults);
        EXPECT_EQ(world.kind(1, 2), c.ownKind) << c.what;
        EXPECT_EQ(world.energy(1, 2), c.ownEnergy) << c.what;
        // When the offset is zero, the target is the fox's own cell, which has already been
        // checked.
        if (c.ox != 9 && (c.ox != 0 || c.oy != 0)) {
            EXPECT_EQ(world.kind(1 + c.ox, 2 + c.oy), c.targetKind) << c.what;
            EXPECT_EQ(world.energy(1 + c.ox, 2 + c.oy), c.targetEnergy) << c.what;
        }
        EXPECT_EQ(draws.remaining(), 0u) << c.what;
    }
}

TEST(GrassRabbitFox, AFoxWhoseMoveCostExceedsHalfItsEnergyLeavesANegativeOne)
{
    GrfRules rules;
    // The 30 is split 15 and 15, then the child pays the move cost of 20 and arrives with -5.
    rules.foxMoveCost = 20;
    GrfWorld world(5, 5);
    world.set(1, 1, GrfKind::Fox, 30);
    auto draws = Draws().units(-1, -1).stream();
    world.FoxRabbits(draws, rules);
    EXPECT_EQ(world.kind(0, 0), GrfKind::Fox);
    EXPECT_EQ(world.energy(0, 0), -5);
    EXPECT_EQ(world.energy(1, 1), 15);
}

TEST(GrassRabbitFox, RabbitSplitsOntoALaterCellAndThatRabbitIsVisitedAgain)
{
    GrfWorld world(5, 5);
    world.set(1, 1, GrfKind::Rabbit, 20);
    world.set(1, 2, GrfKind::Grass, 15);
    auto draws = Draws()
                     .units(0, 1) // (1,1) -> grass at (1,2): 15 + 15 + 20 - 2 = 48, split 24 / 24
                     .units(1, 0) // (1,2) visited again -> empty (2,2) gets 22, (1,2) keeps 24
                     .units(0, 0) // (2,2) visited in its turn, steps onto itself: 20
                     .stream();
    // Three visits, and each one takes a single pair of offsets.
    EXPECT_EQ(world.FeedRabbits(draws, Defaults), 3);
    EXPECT_EQ(world.energy(1, 1), 24);
    EXPECT_EQ(world.energy(1, 2), 24);
    EXPECT_EQ(world.kind(2, 2), GrfKind::Rabbit);
    EXPECT_EQ(world.energy(2, 2), 20);
    EXPECT_EQ(draws.remaining(), 0u);
}

TEST(GrassRabbitFox, RabbitOutcomes)
{
    struct Case {
        const char* what;
        int32_t energy;
        GrfKind targetKind;
        int32_t targetEnergy;
        bool draws;
        GrfKind ownAfter;
        int32_t ownEnergyAfter;
        GrfKind targetAfter;
        int32_t targetEnergyAfter;
    };
    // The rabbit at (3,3) goes to (2,2), and a move costs 2: onto grass it adds the grass energy
    // plus 15, so 3 - 20 + 15 - 2 = -4; a huge meal saturates at INT32_MAX and splits in halves.
    const Case cases[] = {
        {"moves onto poor grass", 3, GrfKind::Grass, -20, true, GrfKind::Empty, 0, GrfKind::Rabbit, -4},
        {"overwrites a fox", 5, GrfKind::Fox, 99, true, GrfKind::Rabbit, 5, GrfKind::Rabbit, 3},
        {"at its move cost stays", 2, GrfKind::Grass, 15, false, GrfKind::Rabbit, 2, GrfKind::Grass, 15},
        {"below its move cost dies", 1, GrfKind::Grass, 15, false, GrfKind::Empty, 1, GrfKind::Grass, 15},
        {"a huge meal saturates and splits", std::numeric_limits<int32_t>::max(), GrfKind::Grass,
         std::numeric_limits<int32_t>::max(), true, GrfKind::Rabbit, std::numeric_limits<int32_t>::max() / 2,
         GrfKind::Rabbit, std::numeric_limits<int32_t>::max() / 2},
    };
    for (const Case& c : cases) {
        GrfWorld world(5, 5);
        world.set(3, 3, GrfKind::Rabbit, c.energy);
        world.set(2, 2, c.targetKind, c.targetEnergy);
        Draws d;
        if (c.draws)
            d.units(-1, -1);
        auto draws = d.stream();
        world.FeedRabbits(draws, Defaults);
        EXPECT_EQ(world.kind(3, 3), c.ownAfter) << c.what;
        EXPECT_EQ(world.energy(3, 3), c.ownEnergyAfter) << c.what;
        EXPECT_EQ(world.kind(2, 2), c.targetAfter) << c.what;
        EXPECT_EQ(world.energy(2, 2), c.targetEnergyAfter) << c.what;
    }
}

TEST(GrassRabbitFox, BorderOffspringIsNeverCountedButCanBeEaten)
{
    GrfWorld world(5, 5);
    world.set(1, 2, GrfKind::Rabbit, 10);
    auto draws = Draws().units(-1, 0).stream();
    EXPECT_EQ(world.FeedRabbits(draws, Defaults), 1);
    EXPECT_EQ(world.kind(0, 2), GrfKind::Rabbit);
    // The rabbit's child lands on the border cell (0,2) with 10 - 2 = 8.
    EXPECT_EQ(world.energy(0, 2), 8);

    world.set(1, 2, GrfKind::Fox, 20);
    auto fox = Draws().units(0, 0).stream();
    world.FoxRabbits(fox, Defaults);
    EXPECT_EQ(world.kind(0, 2), GrfKind::Empty);
    // The fox eats the border rabbit, 20 + 8 + 15 = 43, and splitting onto its own cell keeps half
    // of that, 21.
    EXPECT_EQ(world.energy(1, 2), (20 + 8 + 15) / 2);
}

TEST(GrassRabbitFox, PlacementRetriesTakenCellsAndStopsWhenTheWorldIsFull)
{
    GrfWorld world(3, 3);
    auto draws = Draws()
                     .pick(1, 3)
                     .pick(1, 3) // grass at (1,1)
                     .pick(1, 3)
                     .pick(1, 3)
                     .pick(2, 3)
                     .pick(0, 3) // rabbit: (1,1) taken, then (2,0)
                     .stream();
    const auto placed = world.Populate(draws, 1, 1, 0, Defaults);
    EXPECT_EQ(placed.grass, 1);
    EXPECT_EQ(placed.rabbits, 1);
    EXPECT_EQ(world.kind(1, 1), GrfKind::Grass);
    EXPECT_EQ(world.energy(1, 1), 15);
    EXPECT_EQ(world.kind(2, 0), GrfKind::Rabbit);
    EXPECT_EQ(draws.remaining(), 0u);

    platform::Random random(2);
    // Populate starts from a fresh grid, so all nine cells are free: five grass, then four rabbits
    // fill the rest, and no fox fits. Placement stops here and does not retry forever.
    const auto full = world.Populate(random, 5, 5, 5, Defaults);
    EXPECT_EQ(full.grass, 5);
    EXPECT_EQ(full.rabbits, 4);
    EXPECT_EQ(full.foxes, 0);
}

TEST(GrassRabbitFox, GenerationsCountPerPhaseAndRestartWithEachWorld)
{
    GrfWorld world(20, 15);
    platform::Random random(9);
    world.Populate(random, 100, 20, 3, Defaults);
    for (int i = 0; i < 3; ++i)
        world.Generation(random, Defaults);
    EXPECT_EQ(world.generation(), 3);
    world.Populate(random, 100, 20, 3, Defaults);
    EXPECT_EQ(world.generation(), 0);
    const auto& counts = world.Generation(random, Defaults);
    EXPECT_EQ(world.generation(), 1);
    int64_t foxes = 0;
    // Only interior cells are counted, as border cells are never visited.
    for (int x = 1; x < 19; ++x)
        for (int y = 1; y < 14; ++y)
            foxes += world.kind(x, y) == GrfKind::Fox;
    EXPECT_EQ(counts.foxes, foxes);
}

TEST(GrassRabbitFox, ReincarnationReseedsOnlyExtinctKindsInsideTheWorld)
{
    GrfWorld world(6, 4);
    world.set(2, 2, GrfKind::Fox, 100);
    world.set(3, 1, GrfKind::Fox, 100);
    platform::Random random(4);
    world.Generation(random, Defaults);
    ASSERT_EQ(world.counts().rabbits, 0);
    const auto before = world.counts();
    // Only rabbits died out; grass and foxes are reseeded only if their count was zero, and no
    // rabbit may be placed on the top row or the left column.
    world.Reincarnate(random, Defaults);
    EXPECT_EQ(world.counts().rabbits, 101);
    EXPECT_EQ(world.counts().grass, before.grass == 0 ? 1001 : before.grass);
    EXPECT_EQ(world.counts().foxes, before.foxes == 0 ? 11 : before.foxes);
    for (int y = 0; y < 4; ++y)
        EXPECT_NE(world.kind(0, y), GrfKind::Rabbit);
    for (int x = 0; x < 6; ++x)
        EXPECT_NE(world.kind(x, 0), GrfKind::Rabbit);
}

} // namespace
