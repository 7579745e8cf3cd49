#include "flock25d/steering.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace flock25d;

namespace {

FlatBirds Flock(std::initializer_list<std::array<double, 4>> birds)
{
    FlatBirds b;
    b.Resize(birds.size());
    std::size_t i = 0;
    for (const auto& bird : birds) {
        b.X[i] = bird[0];
        b.Y[i] = bird[1];
        b.Vx[i] = bird[2];
        b.Vy[i] = bird[3];
        ++i;
    }
    return b;
}

double Length(double x, double y) { return std::sqrt(x * x + y * y); }

} // namespace

TEST(FlatHeading, TwoBirdsHeadOnAvoidEachOther)
{
    DxBirdParams p;
    p.TurnMoment = 0.0; // the new heading is the target itself
    p.MinVelocity = 0.0;
    FlatBirds b = Flock({{100, 100, 1, 0}, {110, 100, -1, 0}});
    const FlatRules rules = FlatRulesOf(p);
    DXComputeNewHeading(b, 0, rules);
    DXComputeNewHeading(b, 1, rules);
    // Only avoidance (dist 10 <= AvoidRadius 15) and view clearing act: no
    // centring or copying inside the avoid radius.
    // View clearing: (p, q) = (-10, 0), perpendicular (1, 0) flipped towards the
    // heading stays (1, 0); (p + 1, q) / 10 = (-0.9, 0).
    EXPECT_NEAR(b.NewVx[0], -1.0 * 0.9 + -0.9 * 0.6, 1e-12);
    EXPECT_NEAR(b.NewVy[0], 0.0, 1e-12);
    EXPECT_NEAR(b.NewVx[1], -b.NewVx[0], 1e-12);
}

TEST(FlatHeading, CentringNeedsTwoNeighbours)
{
    DxBirdParams p;
    p.TurnMoment = 0.0;
    p.MinVelocity = 0.0;
    p.CopyWeight = 0.0;
    p.VisualWeight = 0.0;
    // One neighbour 40 ahead: inside CentroidRadius 50, outside AvoidRadius 15.
    FlatBirds one = Flock({{100, 100, 1, 0}, {140, 100, 1, 0}});
    DXComputeNewHeading(one, 0, FlatRulesOf(p));
    EXPECT_EQ(one.NewVx[0], 0.0);
    // Two neighbours: the sum (80, 0) is cut to length 1, weighted 0.4.
    FlatBirds two = Flock({{100, 100, 1, 0}, {140, 100, 1, 0}, {140, 100.5, 1, 0}});
    DXComputeNewHeading(two, 0, FlatRulesOf(p));
    EXPECT_NEAR(Length(two.NewVx[0], two.NewVy[0]), 0.4, 1e-12);
}

TEST(FlatHeading, AloneTheHeadingDecaysToTheHoverSpeed)
{
    DxBirdParams p; // TurnMoment 0.9, MinVelocity 0.5
    FlatBirds b = Flock({{100, 100, 1, 0}});
    const FlatRules rules = FlatRulesOf(p);
    std::vector<double> lengths;
    for (int frame = 0; frame < 10; ++frame) {
        DXComputeNewHeading(b, 0, rules);
        AdvanceFlatBird(b, 0, p.Speed, 404, 400);
        lengths.push_back(Length(b.Vx[0], b.Vy[0]));
    }
    EXPECT_NEAR(lengths[0], 0.9, 1e-12);
    EXPECT_NEAR(lengths[1], 0.81, 1e-12);
    EXPECT_NEAR(lengths[9], 0.5, 1e-12);
}

// A bird with a zero heading sees nothing and stays where it is; a neighbour
// on the very same point is skipped instead of dividing by zero.
TEST(FlatHeading, ZeroHeadingAndCoincidentNeighbours)
{
    DxBirdParams p;
    FlatBirds b = Flock({{100, 100, 0, 0}, {105, 100, 1, 0}, {100, 100, 0, 1}});
    const FlatRules rules = FlatRulesOf(p);
    for (std::size_t i = 0; i < b.Count(); ++i)
        DXComputeNewHeading(b, i, rules);
    EXPECT_EQ(b.NewVx[0], 0.0);
    EXPECT_EQ(b.NewVy[0], 0.0);
    for (std::size_t i = 0; i < b.Count(); ++i) {
        EXPECT_FALSE(std::isnan(b.NewVx[i])) << i;
        EXPECT_FALSE(std::isnan(b.NewVy[i])) << i;
    }
    AdvanceFlatBird(b, 0, p.Speed, 404, 400);
    EXPECT_EQ(b.X[0], 100.0);
}

TEST(FlatHeading, TorusWrapIsAsymmetric)
{
    struct Case {
        double x, vx, after;
    } cases[] = {
        {2.0, -1.0, 404 - 0.5 - 1}, // -0.5 comes back at W - 1.5
        {401.0, 1.0, 403.5 - 404},  // W - 0.5 goes to -0.5
        {-0.5, 0.0, 404 - 0.5 - 1}, // and is wrapped again when it stays there
    };
    for (const Case& c : cases) {
        FlatBirds b = Flock({{c.x, 200, c.vx, 0}});
        b.NewVx[0] = c.vx;
        b.NewVy[0] = 0;
        AdvanceFlatBird(b, 0, 25, 404, 400); // step 2.5 per unit of heading
        EXPECT_DOUBLE_EQ(b.X[0], c.after) << c.x;
    }
}

namespace {

struct Mover {
    std::vector<DxBird> birds;
    FlockSums sums;
    Projection view{404, 400, 20};
    platform::Random random{7};
    int crashes = 0;
    Vector3 pull;
    MoveContext context(int32_t speed = 75)
    {
        sums = FlockSums{};
        for (const DxBird& b : birds)
            sums.Add(b);
        MoveContext c;
        c.Sums = &sums;
        c.FlockSize = birds.size();
        c.CentroidWeight = 0.4;
        c.CopyWeight = 0.3;
        c.AvoidWeight = 0.9;
        c.AvoidRadius = 15;
        c.Speed = speed;
        c.Activity = 88;
        c.Sizes = BodySizesOf(14);
        c.Width = 404;
        c.Height = 400;
        c.SoftGround = 320;
        c.View = &view;
        c.Random = &random;
        c.Crashes = &crashes;
        c.FoodPull = &pull;
        return c;
    }
};

DxBird At(double x, double y, double z, double vx = 0, double vy = 0, double vz = 0)
{
    DxBird b;
    b.X = x;
    b.Y = y;
    b.Z = z;
    b.Vx = vx;
    b.Vy = vy;
    b.Vz = vz;
    return b;
}

} // namespace

TEST(Boids, PerceivedCentreIsTheMeanOfTheOthers)
{
    Mover m;
    m.birds = {At(0, 0, 600), At(30, 60, 700), At(60, 0, 800)};
    const MoveContext c = m.context();
    const Vector3 kc = BoidPerceiveCenter(m.birds, 0, c);
    EXPECT_DOUBLE_EQ(kc.x, 45 * 0.4);
    EXPECT_DOUBLE_EQ(kc.y, 30 * 0.4);
    EXPECT_DOUBLE_EQ(kc.z, 150 * 0.4);
    // A flock of one bird has no centring and no copying.
    Mover alone;
    alone.birds = {At(0, 0, 600, 5, 5, 5)};
    const MoveContext c1 = alone.context();
    EXPECT_EQ(BoidPerceiveCenter(alone.birds, 0, c1).x, 0.0);
    EXPECT_EQ(BoidAvVel(alone.birds, 0, c1).x, 0.0);
}

TEST(Boids, AvoidanceUsesTheLargestAxis)
{
    Mover m;
    m.birds = {At(100, 100, 600), At(110, 95, 615), At(116, 100, 600), At(100, 100, 600)};
    const Vector3 ka = BoidChillOut(m.birds, 0, m.context());
    // Bird 1 is 15 away on its largest axis (counted), bird 2 16 (not), bird 3
    // on the same point adds nothing.
    EXPECT_DOUBLE_EQ(ka.x, -10 * 0.9);
    EXPECT_DOUBLE_EQ(ka.y, 5 * 0.9);
    EXPECT_DOUBLE_EQ(ka.z, -15 * 0.9);
}

TEST(Boids, SpeedLimitScalesTheLargestComponent)
{
    Mover m;
    m.birds = {At(0, 0, 600, 30, 5, -12)};
    MoveBoid(m.birds, 0, m.context(20));
    EXPECT_DOUBLE_EQ(m.birds[0].Vx, 20.0);
    EXPECT_DOUBLE_EQ(m.birds[0].Vy, 5.0 * 20 / 30);
    EXPECT_DOUBLE_EQ(m.birds[0].X, 20.0);
}

TEST(Boids, LandingPerchesForAWhile)
{
    Mover m;
    m.birds = {At(0, 395, 600, 0, 8, 0)};
    MoveContext c = m.context();
    MoveBoid(m.birds, 0, c);
    const DxBird& b = m.birds[0];
    EXPECT_TRUE(b.Perched);
    EXPECT_EQ(b.Y, 400.0);
    EXPECT_EQ(b.Vy, 0.0);
    EXPECT_EQ(b.Flap, 21);
    EXPECT_GE(b.PerchTimer, 88);
    EXPECT_LT(b.PerchTimer, 108);
    const int timer = b.PerchTimer;
    const double x = b.X;
    for (int frame = 0; frame < timer; ++frame)
        MoveBoid(m.birds, 0, c);
    EXPECT_EQ(m.birds[0].X, x);
    EXPECT_EQ(m.birds[0].PerchTimer, 0);
}

TEST(Boids, FoodPullAndArrival)
{
    Mover m;
    m.birds = {At(195, 200, 606)};
    MoveContext c = m.context();
    c.Feeds = true;
    c.Food = Vector3{202, 200, 606};
    c.FeedWeight = 1.0;
    // 7 away: wanted speed 7 / 14 * 75 = 37.5.
    BoidFeed(m.birds[0], c);
    EXPECT_NEAR(m.pull.x, 37.5, 1e-12);
    // 100 away: capped at the speed.
    m.birds[0].X = 102;
    BoidFeed(m.birds[0], c);
    EXPECT_DOUBLE_EQ(m.pull.x, 75.0);
    // Within 2.9 on every axis: feeding starts and the pull stays as it was.
    m.birds[0] = At(199.1, 202.9, 603.1, 4, 4, 4);
    BoidFeed(m.birds[0], c);
    EXPECT_TRUE(m.birds[0].Feeding);
    EXPECT_EQ(m.birds[0].Vy, 0.0);
    EXPECT_GE(m.birds[0].FeedTimer, 88);
    EXPECT_LT(m.birds[0].FeedTimer, 288);
    EXPECT_DOUBLE_EQ(m.pull.x, 75.0);
}

TEST(Boids, WingBeatTurnsAtTheRange)
{
    int32_t flap = 20;
    bool up = true;
    std::vector<int32_t> seen;
    for (int i = 0; i < 4; ++i) {
        BeatWings(flap, up, 21);
        seen.push_back(flap);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{21, 21, 20, 19}));
}
