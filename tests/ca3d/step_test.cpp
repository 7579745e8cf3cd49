#include "ca3d/cell_changes.h"
#include "ca3d/rules.h"
#include "ca3d/step_kernel.h"
#include "ca3d/universe.h"
#include "reference_step.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

using namespace ca3d;
using ca3d_test::ReferenceStep;
using ca3d_test::ReferenceUniverse;

namespace {

// Restores the step's default implementation after each test.
class StepKnobs : public ::testing::Test {
protected:
    void TearDown() override
    {
        detail::SetFastKernel(true);
        detail::SetStepThreads(0);
    }
};

// Every cell, boundary included, alive with the given chance; a few cells get
// byte values above 1 (loaded files may hold them) when `wide` is set.
void Scatter(Universe3D& u, platform::Random& random, double density, bool wide)
{
    for (uint8_t& cell : u.Cells())
        cell = random.fraction() < density ? 1 : 0;
    if (wide) {
        const int S = u.EdgeLength();
        for (int n = 0; n < 6; ++n) {
            const int i = random.next(S), j = random.next(S), k = random.next(S);
            u.Cell(i, j, k) = static_cast<uint8_t>(n == 0 ? 255 : 2 + random.next(40));
        }
    }
}

RuleTable RandomTable(platform::Random& random, int entries)
{
    RuleTable table(entries);
    for (int c = 0; c < entries; ++c) {
        table.SetRetain(c, random.next(3) == 0);
        table.SetCreate(c, random.next(4) == 0);
    }
    return table;
}

ReferenceUniverse Mirror(const Universe3D& u)
{
    ReferenceUniverse r;
    r.S = u.EdgeLength();
    r.cells = u.Cells();
    return r;
}

void ExpectSame(const Universe3D& u, const ReferenceUniverse& r, StepCounts got, const std::string& where)
{
    EXPECT_EQ(got.Changes, r.changes) << where;
    EXPECT_EQ(got.Population, r.population) << where;
    // Born and died are the generation's own changes: cells that became 1
    // and cells that stopped being 1, against the copy of the generation before.
    const BornDied changes = CountBornAndDied(u.Cells().data(), u.PreviousCopy().data(), u.Cells().size());
    EXPECT_EQ(got.Born, changes.Born) << where;
    EXPECT_EQ(got.Died, changes.Died) << where;
    EXPECT_TRUE(u.Cells() == r.cells) << where << ": cells differ";
    EXPECT_TRUE(u.PreviousCopy() == r.prev) << where << ": previous copy differs";
    if (u.Marks() != r.marks) {
        std::size_t first = 0;
        while (u.Marks()[first] == r.marks[first])
            ++first;
        ADD_FAILURE() << where << ": marks differ first at index " << first << " (" << int(u.Marks()[first]) << " vs "
                      << int(r.marks[first]) << ")";
    }
}

} // namespace

// The fast step against the literal one: sizes below and above a vector row
// (10, odd 25 and 37, 50, 67 with a partial last chunk), both edge modes,
// both steps, crowded marks on and off, with and without wide byte values,
// one and several threads, three generations each.
TEST_F(StepKnobs, StepMatchesTheReferenceCellForCell)
{
    struct Kernel {
        bool fast;
        int threads;
    };
    const Kernel kernels[] = {{true, 0}, {true, 3}, {false, 0}};
    platform::Random random(7);
    for (int S : {10, 25, 37, 50, 67})
        for (EdgeRule edge : {EdgeRule::FallOff, EdgeRule::WrapAround})
            for (int rule = 0; rule < 4; ++rule) // Conway, rules, rules + crowded, 26-entry table + crowded
                for (bool wide : {false, true})
                    for (const Kernel& kernel : kernels) {
                        detail::SetFastKernel(kernel.fast);
                        detail::SetStepThreads(kernel.threads);
                        platform::Random seeded{42};
                        Universe3D u(seeded);
                        u.SetMaxIndex(S - 1);
                        u.Edges = edge;
                        Scatter(u, random, rule == 1 ? 0.5 : 0.2, wide);
                        const RuleTable table = RandomTable(random, rule == 3 ? 26 : 27);
                        ReferenceUniverse r = Mirror(u);
                        for (int generation = 1; generation <= 3; ++generation) {
                            const bool crowded = rule >= 2;
                            const StepCounts got = rule == 0 ? u.StepConway() : u.StepRules(table, crowded);
                            ReferenceStep(r, edge, rule == 0 ? nullptr : &table, crowded);
                            ExpectSame(u, r, got,
                                       "S=" + std::to_string(S) + " edge=" + std::to_string(static_cast<int>(edge)) +
                                           " rule=" + std::to_string(rule) + " wide=" + std::to_string(wide) +
                                           " fast=" + std::to_string(kernel.fast) +
                                           " threads=" + std::to_string(kernel.threads) +
                                           " generation=" + std::to_string(generation));
                            if (HasFailure())
                                return;
                        }
                    }
}

// Counts far above 26 (a block of 255s) match no flag of either table width,
// and the step neither crashes nor reads past the rows.
TEST_F(StepKnobs, CountsAboveTheTableMatchNoFlag)
{
    for (int entries : {26, 27}) {
        platform::Random seeded{42};
        Universe3D u(seeded);
        u.SetMaxIndex(39);
        for (int i = 10; i < 13; ++i)
            for (int j = 10; j < 13; ++j)
                for (int k = 10; k < 13; ++k)
                    u.Cell(i, j, k) = 255;
        RuleTable table(entries);
        for (int c = 0; c < entries; ++c) {
            table.SetRetain(c, true);
            table.SetCreate(c, true);
        }
        u.StepRules(table, true);
        EXPECT_EQ(u.Cell(11, 11, 11), 0) << entries; // count 26*255
        EXPECT_EQ(u.Mark(11, 11, 11), CellMark::Crowded) << entries;
        EXPECT_EQ(u.Cell(9, 9, 9), 0) << entries;    // count 255, no flag
        EXPECT_EQ(u.Cell(20, 20, 20), 1) << entries; // count 0 is a create count
    }
}

namespace {

struct Universe10 {
    platform::Random random{42};
    Universe3D u{random};
};

} // namespace

TEST(Step, SingleInteriorCellDiesQuietly)
{
    Universe10 w;
    w.u.Cell(4, 5, 6) = 1;
    EXPECT_EQ(w.u.StepConway(), (StepCounts{1, 0, 0, 1}));
    EXPECT_EQ(w.u.Cell(4, 5, 6), 0);
    EXPECT_EQ(w.u.Mark(4, 5, 6), CellMark::Quiet);
    EXPECT_EQ(w.u.Previous(4, 5, 6), 1);
}

TEST(Step, FallOffBoundaryCellIsFixedUncountedButFeedsNeighbours)
{
    Universe10 w;
    // A live boundary cell plus two interior live cells: the interior cell
    // next to all three is born, the boundary one never changes.
    w.u.Cell(0, 4, 4) = 1;
    w.u.Cell(1, 4, 5) = 1;
    w.u.Cell(1, 5, 4) = 1;
    const StepCounts r = w.u.StepConway();
    EXPECT_EQ(w.u.Cell(0, 4, 4), 1);
    EXPECT_EQ(w.u.Mark(0, 4, 4), CellMark::Unevaluated);
    EXPECT_EQ(w.u.Cell(1, 4, 4), 1); // three neighbours, one of them on the boundary
    EXPECT_EQ(w.u.Mark(1, 4, 4), CellMark::Born);
    // Only evaluated cells count: the boundary cell is alive but not in Cells.
    int64_t interiorLive = 0;
    for (int i = 1; i < 9; ++i)
        for (int j = 1; j < 9; ++j)
            for (int k = 1; k < 9; ++k)
                interiorLive += w.u.Cell(i, j, k) == 1;
    EXPECT_EQ(r.Population, interiorLive);
}

TEST(Step, WarpAroundFacesSeeEachOtherButThirdIndexFacesAreNeverEvaluated)
{
    Universe10 w;
    w.u.Edges = EdgeRule::WrapAround;
    // Three live cells on face first index 0 around (9, 4, 4) across the wrap.
    w.u.Cell(0, 4, 3) = 1;
    w.u.Cell(0, 4, 5) = 1;
    w.u.Cell(0, 3, 4) = 1;
    // A lone cell on the face third index 0 stays alive: never evaluated.
    w.u.Cell(5, 5, 0) = 1;
    w.u.StepConway();
    EXPECT_EQ(w.u.Cell(9, 4, 4), 1);
    EXPECT_EQ(w.u.Mark(9, 4, 4), CellMark::Born);
    EXPECT_EQ(w.u.Cell(5, 5, 0), 1);
    EXPECT_EQ(w.u.Mark(5, 5, 0), CellMark::Unevaluated);
    EXPECT_EQ(w.u.Mark(0, 0, 5), CellMark::Unevaluated); // an edge line
    EXPECT_NE(w.u.Mark(0, 0, 0), CellMark::Unevaluated); // one of the four single cells
}

TEST(Step, TableWithoutCreateFlagsNeverMarksCrowded)
{
    platform::Random seeded{42};
    Universe3D u(seeded);
    u.SetMaxIndex(24);
    platform::Random random(3);
    for (uint8_t& cell : u.Cells())
        cell = random.next(2);
    RuleTable table(27);
    for (int c = 0; c < 27; ++c)
        table.SetRetain(c, c % 2 == 0);
    u.StepRules(table, true);
    for (uint8_t mark : u.Marks())
        ASSERT_NE(mark, MarkByte(CellMark::Crowded));
}

// The 23/3 table with crowded marks gives Conway's cells and marks, except
// the empty cell with two neighbours, which the table marks quiet.
TEST(Step, ConwayTableMatchesTheFixedRuleButForEmptyCellsWithTwo)
{
    platform::Random seeded{42};
    Universe3D fixed(seeded), table(seeded);
    fixed.SetMaxIndex(40);
    table.SetMaxIndex(40);
    platform::Random random(9);
    for (std::size_t n = 0; n < fixed.Cells().size(); ++n)
        fixed.Cells()[n] = table.Cells()[n] = random.next(5) == 0;
    RuleTable rules(27);
    RuleBoxes boxes;
    ApplyPreset(boxes, 13);
    CopyBoxesToTable(boxes, rules);
    EXPECT_EQ(fixed.StepConway(), table.StepRules(rules, true));
    EXPECT_EQ(fixed.Cells(), table.Cells());
    int twoCases = 0;
    for (std::size_t n = 0; n < fixed.Marks().size(); ++n) {
        if (fixed.Marks()[n] == table.Marks()[n])
            continue;
        ASSERT_EQ(fixed.Marks()[n], MarkByte(CellMark::Unevaluated));
        ASSERT_EQ(table.Marks()[n], MarkByte(CellMark::Quiet));
        ASSERT_EQ(fixed.PreviousCopy()[n], 0);
        ++twoCases;
    }
    EXPECT_GT(twoCases, 0);
}

TEST(Universe, SetMaxIndexKeepsTheOverlapAndZeroesTheRest)
{
    platform::Random seeded{42};
    Universe3D u(seeded);
    u.SetMaxIndex(49);
    for (int i = 0; i < 50; ++i)
        for (int j = 0; j < 50; ++j)
            for (int k = 0; k < 50; ++k)
                u.Cell(i, j, k) = static_cast<uint8_t>((i * 7 + j * 3 + k) % 5);
    u.SetMaxIndex(9);
    ASSERT_EQ(u.Cells().size(), 1000u);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            for (int k = 0; k < 10; ++k)
                ASSERT_EQ(u.Cell(i, j, k), (i * 7 + j * 3 + k) % 5);
    u.SetMaxIndex(49);
    for (int i = 0; i < 50; ++i)
        for (int j = 0; j < 50; ++j)
            for (int k = 0; k < 50; ++k)
                ASSERT_EQ(u.Cell(i, j, k), (i < 10 && j < 10 && k < 10) ? (i * 7 + j * 3 + k) % 5 : 0);
}

TEST(Universe, ShrinkingReturnsTheLargerCubesStorage)
{
    platform::Random seeded{42};
    Universe3D u(seeded);
    u.SetMaxIndex(99);
    u.StepConway();
    u.SetMaxIndex(9);
    EXPECT_EQ(u.Cells().capacity(), 1000u);
    EXPECT_EQ(u.PreviousCopy().capacity(), 1000u);
    EXPECT_EQ(u.Marks().capacity(), 1000u);
    u.SetMaxIndex(-1);
    EXPECT_EQ(u.Cells().capacity() + u.PreviousCopy().capacity() + u.Marks().capacity(), 0u);
}

TEST(Universe, ReleaseAndAllocateGiveAnEmptyUniverseOfTheSameSize)
{
    platform::Random seeded{42};
    Universe3D u(seeded);
    u.SetMaxIndex(24);
    u.Cell(3, 3, 3) = 1;
    u.Release();
    EXPECT_TRUE(u.Cells().empty());
    // The storage itself goes back, not just the cells.
    EXPECT_EQ(u.Cells().capacity(), 0u);
    EXPECT_EQ(u.PreviousCopy().capacity(), 0u);
    EXPECT_EQ(u.Marks().capacity(), 0u);
    EXPECT_EQ(u.StepConway(), (StepCounts{0, 0})); // a step on released cubes does nothing
    u.Allocate();
    EXPECT_EQ(u.MaxIndex(), 24);
    EXPECT_EQ(u.Cells(), std::vector<uint8_t>(25 * 25 * 25, 0));
}

TEST(Universe, FillRandomly)
{
    platform::Random seeded{11};
    Universe3D u(seeded);
    u.Cells()[0] = 1;
    u.FillRandomly(0);
    EXPECT_EQ(u.Cells(), std::vector<uint8_t>(1000, 0));
    EXPECT_EQ(seeded.starts(), 1);

    // Defaults: limit 1000 at S = 10 never runs out, so each of the 512 inner
    // cells is a coin toss and the boundary stays empty.
    int live = 0;
    for (int trial = 0; trial < 20; ++trial) {
        const int64_t laid = u.FillRandomly(1000);
        EXPECT_EQ(laid, std::count(u.Cells().begin(), u.Cells().end(), 1));
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j)
                for (int k = 0; k < 10; ++k) {
                    const bool inner = i > 0 && i < 9 && j > 0 && j < 9 && k > 0 && k < 9;
                    if (!inner) {
                        ASSERT_EQ(u.Cell(i, j, k), 0);
                    }
                    live += u.Cell(i, j, k);
                }
    }
    EXPECT_NEAR(live / 20.0, 256.0, 20.0);

    // A small limit fills a slab at low first indices.
    u.SetMaxIndex(49);
    EXPECT_EQ(u.FillRandomly(100), 100);
    int64_t total = 0;
    for (uint8_t cell : u.Cells())
        total += cell;
    EXPECT_EQ(total, 100);
    for (int j = 0; j < 50; ++j)
        for (int k = 0; k < 50; ++k)
            ASSERT_EQ(u.Cell(2, j, k), 0);
}

// The live count after a generation, read from the population and the six
// faces, against a count of every cell: both edge modes, both steps, sizes
// below and above a vector row, live cells and loaded bytes on the boundary.
TEST(Universe, LiveAfterGenerationCountsEveryLiveCell)
{
    for (int side : {3, 10, 37})
        for (EdgeRule edges : {EdgeRule::FallOff, EdgeRule::WrapAround})
            for (bool conway : {true, false}) {
                SCOPED_TRACE("side " + std::to_string(side) + (edges == EdgeRule::WrapAround ? " warp" : " fall off") +
                             (conway ? " conway" : " table"));
                platform::Random random{uint64_t(side) * 7 + (conway ? 1 : 0)};
                Universe3D u(random);
                u.SetMaxIndex(side - 1);
                u.Edges = edges;
                Scatter(u, random, 0.3, true);
                const RuleTable table = RandomTable(random, 27);
                for (int generation = 1; generation <= 3; ++generation) {
                    const StepCounts counts = conway ? u.StepConway() : u.StepRules(table, generation == 2);
                    EXPECT_EQ(u.Population, counts.Population);
                    int64_t live = 0;
                    for (uint8_t cell : u.Cells())
                        live += cell == 1;
                    EXPECT_EQ(u.LiveAfterGeneration(), live) << "generation " << generation;
                }
            }
}
