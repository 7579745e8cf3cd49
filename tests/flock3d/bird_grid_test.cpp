#include "flock3d/bird_grid.h"
#include "flock3d/flight.h"
#include "platform/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace flock3d;

namespace {

Bird At(double x, double y, double z)
{
    Bird b;
    b.X = x;
    b.Y = y;
    b.Z = z;
    return b;
}

double Distance(const Bird& a, const Bird& b)
{
    const double tx = b.X - a.X, ty = b.Y - a.Y, tz = b.Z - a.Z;
    return std::sqrt(tx * tx + ty * ty + tz * tz);
}

// Every bird within `reach` of bird i (as the scan measures it) is among the
// birds near it, and they come out in ascending order without repeats.
void ExpectNearHoldsEveryNeighbour(BirdGrid& grid, const std::vector<Bird>& birds, double reach,
                                   const std::string& label)
{
    for (int i = 0; i < static_cast<int>(birds.size()); ++i) {
        const std::vector<int>& near = grid.Near(birds[i].X, birds[i].Y, birds[i].Z);
        for (std::size_t k = 1; k < near.size(); ++k)
            ASSERT_LT(near[k - 1], near[k]) << label;
        for (int j = 0; j < static_cast<int>(birds.size()); ++j) {
            if (Distance(birds[i], birds[j]) <= reach) {
                ASSERT_TRUE(std::binary_search(near.begin(), near.end(), j)) << label << ": " << i << " near " << j;
            }
        }
    }
}

} // namespace

// Birds on cell borders, birds that fly out of the box the grid was built for,
// and birds with coordinates that are not numbers.
TEST(BirdGrid, NearHoldsEveryBirdWithinReachWhereverBirdsGo)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<Bird> birds;
    for (int i = 0; i < 12; ++i) // a row exactly one reach apart, on the cell borders
        birds.push_back(At(10.0 * i, 0, 0));
    birds.push_back(At(5, 9.99, -3));
    birds.push_back(At(110, 110, 110));
    birds.push_back(At(nan, 0, 0));
    birds.push_back(At(0, inf, 0));
    BirdGrid grid;
    ASSERT_TRUE(grid.Build(birds, 10, false));
    ExpectNearHoldsEveryNeighbour(grid, birds, 10, "built");

    // Fly some birds far out of the box and next to each other, one back in.
    const std::vector<Bird> moves = {At(-1e9, -1e9, 5), At(-1e9 + 3, -1e9, 5), At(1e300, 0, 0),  At(1e300, 8, 0),
                                     At(55, 1, 1),      At(nan, nan, nan),     At(200, 200, 200)};
    for (std::size_t k = 0; k < moves.size(); ++k) {
        birds[k] = moves[k];
        grid.Move(static_cast<int>(k), birds[k].X, birds[k].Y, birds[k].Z);
        ExpectNearHoldsEveryNeighbour(grid, birds, 10, "move " + std::to_string(k));
    }
    birds[15] = At(1, 1, 1); // a bird that was not a number is one again
    grid.Move(15, 1, 1, 1);
    ExpectNearHoldsEveryNeighbour(grid, birds, 10, "back");

    EXPECT_TRUE(grid.Near(nan, 0, 0).empty());
}

// A bird that goes back and forth between cells, back into the cell it was in
// when the grid was built and out again, is listed once wherever it is; the
// unordered answer holds the same birds as the ordered one.
TEST(BirdGrid, ABirdThatComesAndGoesIsListedOnce)
{
    std::vector<Bird> birds;
    for (int i = 0; i < 40; ++i)
        birds.push_back(At(5.0 * (i % 10), 5.0 * (i / 10), 0));
    BirdGrid grid;
    ASSERT_TRUE(grid.Build(birds, 10, false));
    const std::vector<Bird> path = {At(25, 2, 0), At(44, 2, 0), At(25, 2, 0), At(0, 0, 0), At(25, 2, 0), At(44, 2, 0)};
    for (std::size_t k = 0; k < path.size(); ++k) {
        birds[0] = path[k];
        grid.Move(0, path[k].X, path[k].Y, path[k].Z);
        ExpectNearHoldsEveryNeighbour(grid, birds, 10, "step " + std::to_string(k));
        for (const Bird& at : birds) {
            std::vector<int> unordered = grid.NearUnordered(at.X, at.Y, at.Z);
            std::sort(unordered.begin(), unordered.end());
            EXPECT_EQ(unordered, grid.Near(at.X, at.Y, at.Z)) << "step " << k;
        }
    }
}

TEST(BirdGrid, NoGridWhereItCannotHelp)
{
    const std::vector<Bird> tight = {At(0, 0, 0), At(20, 20, 20), At(-5, 3, 1)};
    BirdGrid grid;
    EXPECT_FALSE(grid.Build(tight, 10, false)); // three cells a side: everyone is near everyone
    EXPECT_TRUE(grid.Build(tight, 10, true));
    for (const double reach : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(grid.Build(tight, reach, true)) << reach;
    // A tiny reach over a wide box makes wider cells instead of billions of them.
    const std::vector<Bird> wide = {At(-1e6, -1e6, -1e6), At(1e6, 1e6, 1e6), At(0, 0, 0), At(1e-3, 0, 0)};
    ASSERT_TRUE(grid.Build(wide, 1e-6, true));
    ExpectNearHoldsEveryNeighbour(grid, wide, 1e-6, "wide");
}

// The grid scan against the literal one over seeded flights, and frames made
// in parts against whole ones: every bird's every number, every draw and every
// status text the same, frame after frame.
TEST(BirdGrid, EveryScanGivesThePlainScansBits)
{
    struct Flocks {
        int birds;
        int32_t reach; // the four radii at most this; 0: the defaults
    };
    struct Case {
        const char* name;
        Extents extent;
        std::vector<Flocks> flocks;
        bool obstacles;
        int attackEvery; // 0: no hunter
        bool hungry;     // feeding and births
        int frames;
    };
    const std::vector<Case> cases = {
        {"tight", {10, 10, 10}, {{150, 0}}, false, 0, false, 60},
        {"sparse", {300, 300, 300}, {{400, 0}}, false, 0, false, 60},
        {"several flocks", {120, 120, 120}, {{150, 0}, {80, 12}, {40, 25}}, false, 0, false, 60},
        {"obstacles", {30, 30, 30}, {{200, 12}}, true, 0, false, 80},
        {"hunter", {40, 40, 40}, {{120, 15}, {60, 0}}, false, 10, false, 120},
        {"feeding and births", {25, 25, 25}, {{90, 8}}, true, 0, true, 150},
        {"flat box", {150, 1, 150}, {{300, 20}}, false, 25, false, 60},
    };
    using Way = Flight::ScanWay;
    struct Result {
        std::vector<Flock> flocks;
        std::size_t draws;
        std::string reports; // every frame's status texts and catches
    };
    // `part` > 0: every frame made in parts of that many birds, as the window
    // makes a long frame.
    auto fly = [](const Case& c, Way way, int part = 0) {
        platform::Random random(31);
        Flight flight(random);
        flight.Scan = way;
        flight.Extent = c.extent;
        flight.ObstaclesShown = c.obstacles;
        flight.Flocks.clear();
        for (const Flocks& f : c.flocks) {
            BirdParams p;
            p.BirdCount = f.birds;
            if (f.reach > 0) {
                p.VisualRadius = std::min(p.VisualRadius, f.reach);
                p.CopyRadius = std::min(p.CopyRadius, f.reach);
                p.CentroidRadius = std::min(p.CentroidRadius, f.reach);
                p.AvoidRadius = std::min(p.AvoidRadius, f.reach - 2);
            }
            if (c.hungry) {
                p.Feed = 0.5;
                p.Size = 5;
                p.Activity = 10;
            }
            flight.AddFlock(p);
        }
        flight.BirdStartup(false);
        std::string reports;
        for (int frame = 0; frame < c.frames; ++frame) {
            if (c.attackEvery > 0 && frame % c.attackEvery == 0 && !flight.HunterActive)
                flight.Attack();
            FrameReport report;
            if (part == 0) {
                report = flight.FrameStep();
            } else {
                int stepped = 0;
                int parts = 0;
                while (!flight.StepSome(report, [&] { return ++stepped % part == 0; }))
                    ++parts;
                EXPECT_FALSE(flight.FrameGoing());
                if (part == 1 && flight.TotalBirds() > 2) {
                    EXPECT_GT(parts, 1); // the frame did come in parts
                }
            }
            reports += report.Panel1 + "|" + report.Panel2 + "|" + std::to_string(report.Caught.size()) + "\n";
        }
        return Result{flight.Flocks, random.used(), reports};
    };
    auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
    for (const Case& c : cases) {
        const Result plain = fly(c, Way::Plain);
        struct Run {
            Way way;
            int part;
        };
        for (const Run run : {Run{Way::Grid, 0}, Run{Way::Chosen, 0}, Run{Way::Vectorised, 0}, Run{Way::Chosen, 1},
                              Run{Way::Chosen, 37}, Run{Way::Plain, 5}}) {
            const Result other = fly(c, run.way, run.part);
            const std::string label = std::string(c.name) + " way " + std::to_string(static_cast<int>(run.way)) +
                                      " in parts of " + std::to_string(run.part);
            EXPECT_EQ(other.draws, plain.draws) << label;
            EXPECT_EQ(other.reports, plain.reports) << label;
            ASSERT_EQ(other.flocks.size(), plain.flocks.size()) << label;
            for (std::size_t f = 0; f < plain.flocks.size(); ++f) {
                const auto &a = plain.flocks[f].Birds, &b = other.flocks[f].Birds;
                ASSERT_EQ(a.size(), b.size()) << label;
                for (std::size_t i = 0; i < a.size(); ++i) {
                    const Bird &x = a[i], &y = b[i];
                    for (const auto& [u, v] : {std::pair{x.X, y.X},
                                               {x.Y, y.Y},
                                               {x.Z, y.Z},
                                               {x.Vx, y.Vx},
                                               {x.Vy, y.Vy},
                                               {x.Vz, y.Vz},
                                               {x.Stamina, y.Stamina},
                                               {x.MatingEnergy, y.MatingEnergy}})
                        ASSERT_EQ(bits(u), bits(v)) << label << " flock " << f << " bird " << i;
                    ASSERT_EQ(x.Alive, y.Alive) << label;
                    ASSERT_EQ(x.Feeding, y.Feeding) << label;
                }
            }
        }
    }
}
