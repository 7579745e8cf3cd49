#include "flock3d/flight.h"
#include "platform/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace flock3d;

namespace {

// A still bird at a chosen place, heading along +x.
Bird Placed(double x, double y, double z, double vx = 0.3, double vy = 0, double vz = 0)
{
    Bird b;
    b.X = x;
    b.Y = y;
    b.Z = z;
    b.Vx = vx;
    b.Vy = vy;
    b.Vz = vz;
    b.Stamina = 100;
    return b;
}

struct FlightFixture : ::testing::Test {
    // The draws each test writes out (a stream that runs out throws).
    platform::Random script = platform::Random::FromDraws({});
    Flight flight{script};

    // One flock holding exactly `birds`, flying.
    void Fly(std::vector<Bird> birds, BirdParams p = BirdParams{})
    {
        p.BirdCount = 0;
        flight.SetDefault(p);
        flight.Flocks[0].Birds = std::move(birds);
        flight.Flocks[0].Params.BirdCount = static_cast<int32_t>(flight.Flocks[0].Birds.size());
        flight.Stopped = false;
        flight.StepFlock = 0;
    }
    Bird& B(int i) { return flight.Flocks[0].Birds[i]; }
};

bool Finite(const Bird& b)
{
    for (double v : {b.X, b.Y, b.Z, b.Vx, b.Vy, b.Vz, b.Stamina, b.MatingEnergy})
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace

TEST_F(FlightFixture, OneBirdKeepsItsTurnMomentThenTheSpeedBand)
{
    Fly({Placed(1, 2, 3, 0.1, 0, 0)});
    script = platform::Random::FromDraws({0.7}); // glide sign: above 0.5, so s = -1
    flight.DXComputeNewHeading(0);
    const Bird& b = B(0);
    // 0.9 * 0.1 = 0.09 is below the hover speed 0.25: scaled up to 0.25, then -Glide on every axis.
    EXPECT_DOUBLE_EQ(b.Vx, 0.9 * 0.1 * (0.25 / (0.9 * 0.1)) - 0.02);
    EXPECT_DOUBLE_EQ(b.Vy, -0.02);
    EXPECT_DOUBLE_EQ(b.Vz, -0.02);
    EXPECT_DOUBLE_EQ(b.X, 1 + b.Vx);
    EXPECT_DOUBLE_EQ(b.Y, 2 - 0.02);
    EXPECT_DOUBLE_EQ(b.Stamina, 100 - 0.38);
    EXPECT_EQ(static_cast<int>(script.used()), 1);

    // Too fast: scaled down to Speed exactly.
    Fly({Placed(0, 0, 0, 3, 4, 0)});
    script = platform::Random::FromDraws({0.2});
    flight.DXComputeNewHeading(0);
    EXPECT_NEAR(std::hypot(B(0).Vx, B(0).Vy), 0.35, 1e-15);
}

TEST_F(FlightFixture, AStandingBirdGlidesOnInsteadOfDividingByZero)
{
    Fly({Placed(0, 0, 10, 0, 0, 0)});
    script = platform::Random::FromDraws({0.1}); // s = +1
    flight.DXComputeNewHeading(0);
    EXPECT_DOUBLE_EQ(B(0).Vx, 0.02);
    EXPECT_DOUBLE_EQ(B(0).Vy, 0.02);
    EXPECT_DOUBLE_EQ(B(0).Vz, 0.02);
    EXPECT_TRUE(Finite(B(0)));
}

// Which rules a single neighbour straight ahead feeds, by distance. The bird
// (AvoidReduction 7, VisualReduction 30, Randomosity 2) has its avoid reach at
// 28, the inner limit of centroid and copy at 31.5, its visual reach at 15.
TEST_F(FlightFixture, RulesOfOneNeighbourByDistance)
{
    struct Case {
        double distance;
        bool avoid, copy;
    };
    const Case cases[] = {
        {20, true, false}, {28, true, false}, {30, false, false}, {31.5, false, false},
        {32, false, true}, {60, false, true}, {61, false, false},
    };
    for (const auto& c : cases) {
        Bird me = Placed(0, 0, 0, 0.3, 0, 0);
        me.AvoidReduction = 7;
        me.VisualReduction = 30;
        Bird ahead = Placed(c.distance, 0, 0, 0, 0.2, 0);
        Fly({me, ahead});
        script = platform::Random::FromDraws({0.0});
        flight.DXComputeNewHeading(0);
        // One neighbour never makes a centroid; copy adds its velocity (0, 0.2, 0),
        // avoid the unit vector (-1, 0, 0), each weighted and times (1 - 0.9).
        double vx = 0.9 * 0.3 + (1 - 0.9) * (c.avoid ? 0.6 * -1.0 : 0.0);
        double vy = (1 - 0.9) * (c.copy ? 0.3 * 0.2 : 0.0);
        const double sp = std::hypot(vx, vy);
        if (sp < 0.25) {
            vx = vx * (0.25 / sp) + 0.02;
            vy = vy * (0.25 / sp) + 0.02;
        }
        EXPECT_DOUBLE_EQ(B(0).Vx, vx) << c.distance;
        EXPECT_DOUBLE_EQ(B(0).Vy, vy) << c.distance;
    }
}

TEST_F(FlightFixture, NeighboursBehindTheViewAreNotSeen)
{
    BirdParams p;
    p.ViewAngle = DegreesToRadians(90);
    Bird me = Placed(0, 0, 0, 0.3, 0, 0);
    Fly({me, Placed(-10, 0, 0, 0, 0.2, 0)}, p); // straight behind: avoid would push it forwards
    script = platform::Random::FromDraws({0.0});
    flight.DXComputeNewHeading(0);
    EXPECT_DOUBLE_EQ(B(0).Vx, 0.27);
    EXPECT_DOUBLE_EQ(B(0).Vy, 0.0);
}

TEST_F(FlightFixture, FeederArrivalAndTheSharedFeedVector)
{
    Bird far = Placed(2, 0, 0, 0.1, 0, 0);
    far.Stamina = 5;
    Fly({far});
    flight.BoidFeed(0);
    const BirdParams p;
    EXPECT_DOUBLE_EQ(flight.FeedVector.X, -2 * (p.Speed / (p.Size * p.Feed)) - 0.1);
    EXPECT_FALSE(B(0).Feeding);

    Bird near = Placed(1.9, -1.9, 0);
    near.Stamina = 5;
    Fly({near});
    flight.FeedVector = Point3{7, 8, 9};
    script = platform::Random::FromDraws({0.5, 0.5}); // the refilled stamina: 42 * 42 + 84
    flight.BoidFeed(0);
    EXPECT_TRUE(B(0).Feeding);
    EXPECT_EQ(B(0).FeedTimer, 84);
    EXPECT_DOUBLE_EQ(B(0).Stamina, 42 * 42 + 84);
    EXPECT_DOUBLE_EQ(B(0).MatingEnergy, 0.24);
    EXPECT_DOUBLE_EQ(flight.FeedVector.X, 7); // left as the last bird on its way set it

    // A feeding bird sits still and counts down, drawing nothing.
    const int used = static_cast<int>(script.used());
    const Bird before = B(0);
    flight.DXComputeNewHeading(0);
    EXPECT_EQ(B(0).X, before.X);
    EXPECT_EQ(B(0).FeedTimer, 83);
    EXPECT_EQ(static_cast<int>(script.used()), used);
}

TEST_F(FlightFixture, FourthFeedingGivesBirthAndTheMotherIsLookedUpAgain)
{
    Bird mother = Placed(0.5, 0.5, 0.5);
    Fly({mother});
    script = platform::Random::FromDraws(std::vector<double>(100, 0.0)); // the child's start
    for (int feeding = 1; feeding <= 4; ++feeding) {
        B(0).X = 0.5;
        B(0).Feeding = false;
        flight.BoidFeed(0);
        EXPECT_EQ(flight.Flocks[0].Birds.size(), feeding < 4 ? 1u : 2u) << feeding;
    }
    EXPECT_EQ(flight.Flocks[0].Params.BirdCount, 2);
    EXPECT_DOUBLE_EQ(B(0).MatingEnergy, 0.0);
    EXPECT_TRUE(B(0).Feeding);
}

TEST_F(FlightFixture, ObstacleKicksOnlyWithinThree)
{
    for (const double distance : {3.0, 2.99}) {
        Fly({Placed(10 + distance, 10, 10, 0.3, 0, 0)});
        flight.Obstacles.fill(Point3{10, 10, 10});
        script = platform::Random::FromDraws({0.9, 0.25, 0.5, 0.75}); // s = -1, then r1 r2 r3
        flight.BoidCheckCollision(0);
        if (distance == 3.0) {
            EXPECT_DOUBLE_EQ(B(0).Vx, 0.3);
        } else {
            EXPECT_DOUBLE_EQ(B(0).Vx, 0.3 + 0.25);
            EXPECT_DOUBLE_EQ(B(0).Vy, 0.5);
            EXPECT_DOUBLE_EQ(B(0).Vz, 0.75);
        }
    }
}

TEST(Flight, HunterChasesCatchesEveryBirdAndTheFlightEnds)
{
    platform::Random random(7);
    Flight flight(random);
    flight.SetDefault();
    flight.BirdStartup(false);
    std::string target = flight.Attack();
    EXPECT_EQ(target, "0: 19");
    EXPECT_TRUE(flight.HunterActive);
    int catches = 0;
    FrameReport report;
    for (int frame = 0; frame < 200000 && !report.Ended; ++frame) {
        report = flight.FrameStep();
        const Hunter& h = flight.TheHunter;
        if (report.Caught.empty() && flight.HunterActive) {
            EXPECT_LE(std::sqrt(h.Vx * h.Vx + h.Vy * h.Vy + h.Vz * h.Vz), 1.23 + 1e-12);
        }
        catches += static_cast<int>(report.Caught.size());
        for (const BirdRef& caught : report.Caught) {
            const Bird& bird = flight.Flocks[caught.Flock].Birds[caught.Bird];
            EXPECT_FALSE(bird.Alive);
            EXPECT_EQ(bird.X, flight.Extent.X);
        }
        if (!flight.HunterActive && !report.Ended)
            flight.Attack();
        EXPECT_EQ(report.Dead + report.Feeding + report.Flying, flight.TotalBirds() - report.Births);
    }
    ASSERT_TRUE(report.Ended);
    EXPECT_TRUE(flight.Stopped);
    EXPECT_EQ(catches, flight.TotalBirds());
    EXPECT_EQ(report.Panel1, "All kkkilled" + std::to_string(catches));
    // A caught bird is parked and never moves again.
    const Bird parked = flight.Flocks[0].Birds[0];
    flight.Stopped = false;
    flight.FrameStep();
    EXPECT_EQ(flight.Flocks[0].Birds[0].X, parked.X);
    EXPECT_EQ(flight.Flocks[0].Birds[0].Vx, 0.0);
}

TEST(Flight, AttackWithoutLivingBirdsAndATargetThatNoLongerExists)
{
    platform::Random random(3);
    Flight flight(random);
    flight.SetDefault();
    EXPECT_EQ(flight.Attack(), ""); // ignored while stopped
    flight.BirdStartup(false);
    for (Bird& b : flight.Flocks[0].Birds)
        b.Alive = false;
    EXPECT_EQ(flight.Attack(), "-1: -1");
    const Hunter h = flight.TheHunter;
    EXPECT_FALSE(flight.BoidSeek());
    EXPECT_EQ(flight.TheHunter.X, h.X);

    // A target cut away by the "Birds" count during a flight is left alone.
    for (Bird& b : flight.Flocks[0].Birds)
        b.Alive = true;
    flight.HunterActive = false;
    flight.Attack(); // 0: 19
    flight.BirdsMaker(0, 5);
    EXPECT_FALSE(flight.BoidSeek());
    const auto report = flight.FrameStep();
    EXPECT_TRUE(report.Caught.empty());
}

TEST(Flight, HunterStepsOncePerFlockPerFrame)
{
    platform::Random random(11);
    Flight flight(random);
    flight.SetDefault();
    BirdParams second;
    second.BirdCount = 3;
    flight.AddFlock(second);
    flight.BirdStartup(false);
    flight.Attack();
    flight.TheHunter.Settings.Size = 20; // hard to catch in one step
    flight.TheHunter.X = 1000;           // far away: each step moves it by the full 1.23
    const double start = flight.TheHunter.X;
    flight.FrameStep();
    EXPECT_NEAR(start - flight.TheHunter.X, 2 * 1.23, 0.2);
}

TEST(Flight, ScatterTakesZFromTheXHalfSize)
{
    platform::Random random(5);
    Flight flight(random);
    flight.Extent = Extents{44, 44, 30};
    BirdParams many;
    many.BirdCount = 400;
    flight.SetDefault(many);
    flight.BirdStartup(false);
    flight.Scatter();
    double widest = 0;
    for (const Bird& b : flight.Flocks[0].Birds) {
        EXPECT_LE(std::fabs(b.Z), 43);
        widest = std::max(widest, std::fabs(b.Z));
    }
    EXPECT_GT(widest, 30);
}

TEST(Flight, StartupMakesTheTypedCountAndBirthsAppearNextFrame)
{
    platform::Random random(9);
    Flight flight(random);
    flight.SetDefault();
    flight.Flocks[0].Params.BirdCount = 7; // typed, not yet made
    flight.BirdStartup(false);
    EXPECT_EQ(flight.Flocks[0].Birds.size(), 7u);
    EXPECT_EQ(flight.BirdTotal, 7);

    BirdParams empty;
    empty.BirdCount = 0;
    flight.AddFlock(empty);
    flight.BirdStartup(false);
    const auto report = flight.FrameStep();
    for (double v : flight.Flocks[1].Params.FlockAverage)
        EXPECT_EQ(v, 0.0);
    EXPECT_FALSE(report.Ended);
}

TEST(Flight, FollowerAfterACatch)
{
    struct Case {
        int follow, caught, want;
    };
    for (const Case c : {Case{5, 5, 4}, Case{1, 1, -1}, Case{0, 0, -1}, Case{5, 3, 5}})
        EXPECT_EQ(FollowAfterCatch(c.follow, c.caught), c.want) << c.follow << " " << c.caught;
}

// Seeded flights with feeding, births, obstacles and the hunter: the counts add
// up, nothing becomes NaN, the same seed flies the same way, and the vectorised
// scan gives exactly the plain scan's bits.
TEST(Flight, SeededFlightsAreRepeatableFiniteAndTheFastScanMatchesThePlainOne)
{
    auto fly = [](bool plain, bool obstacles, double flockWeight, int frames) {
        platform::Random random(2024);
        Flight flight(random);
        flight.Scan = plain ? Flight::ScanWay::Plain : Flight::ScanWay::Chosen;
        flight.ObstaclesShown = obstacles;
        flight.Extent = Extents{20, 20, 20};
        BirdParams p;
        p.BirdCount = 60;
        p.FlockWeight = flockWeight;
        p.Feed = 0.5; // hungry soon and a strong pull to the feeder: births within the run
        p.Size = 5;
        p.Activity = 10;
        flight.SetDefault(p);
        BirdParams second;
        second.BirdCount = 25;
        second.Size = 5;
        flight.AddFlock(second);
        flight.BirdStartup(false);
        int births = 0;
        for (int frame = 0; frame < frames; ++frame) {
            if (frame == 50)
                flight.Attack();
            const auto report = flight.FrameStep();
            births += report.Births;
            EXPECT_EQ(report.Dead + report.Feeding + report.Flying, flight.TotalBirds() - report.Births);
        }
        for (const auto& flock : flight.Flocks)
            for (const Bird& b : flock.Birds)
                EXPECT_TRUE(Finite(b));
        EXPECT_GT(births, 0);
        return flight.Flocks;
    };
    auto same = [](const std::vector<Flock>& a, const std::vector<Flock>& b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t f = 0; f < a.size(); ++f) {
            if (a[f].Birds.size() != b[f].Birds.size())
                return false;
            for (std::size_t i = 0; i < a[f].Birds.size(); ++i) {
                const Bird &x = a[f].Birds[i], &y = b[f].Birds[i];
                if (x.X != y.X || x.Y != y.Y || x.Z != y.Z || x.Vx != y.Vx || x.Vy != y.Vy || x.Vz != y.Vz ||
                    x.Stamina != y.Stamina || x.Alive != y.Alive || x.Feeding != y.Feeding)
                    return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(same(fly(false, true, 0, 300), fly(true, true, 0, 300)));
    EXPECT_TRUE(same(fly(false, false, 0, 300), fly(true, false, 0, 300)));
    EXPECT_TRUE(same(fly(false, false, 0.002, 300), fly(false, false, 0.002, 300)));
}

TEST(Flight, WeightlessPullDrawsAreSkippedUnlessAsked)
{
    platform::Random random(1);
    Flight flight(random);
    BirdParams p;
    p.BirdCount = 10;
    flight.SetDefault(p);
    flight.BirdStartup(false);
    for (const bool skip : {true, false}) {
        platform::Random counting{1};
        Flight f(counting);
        f.SkipWeightlessPull = skip;
        f.Extent = Extents{1000, 1000, 1000}; // nobody leaves the box
        f.SetDefault(p);
        f.BirdStartup(false);
        for (Bird& b : f.Flocks[0].Birds)
            b.Stamina = 1000;
        const std::size_t before = counting.used();
        f.FrameStep();
        // One glide sign per bird, plus six per scanned bird when not skipped.
        EXPECT_EQ(counting.used() - before, skip ? 10u : 10u + 10 * 10 * 6);
    }
}

// What the window may do between two parts of a frame: cut the flock being
// stepped, grow it, stop the flight, or start a new one. Nothing reads past
// the flock, new birds wait for the next frame, and a new flight starts with
// a whole frame of its own.
TEST(Flight, ChangesBetweenThePartsOfAFrame)
{
    auto flightOf = [](platform::Random& random, int birds) {
        auto flight = std::make_unique<Flight>(random);
        flight->Extent = Extents{20, 20, 20};
        BirdParams p;
        p.BirdCount = birds;
        flight->SetDefault(p);
        flight->BirdStartup(false);
        return flight;
    };
    auto partOf = [](Flight& flight, int birds) {
        FrameReport report;
        int stepped = 0;
        EXPECT_FALSE(flight.StepSome(report, [&] { return ++stepped == birds; }));
        EXPECT_TRUE(flight.FrameGoing());
    };

    {
        SCOPED_TRACE("cut short");
        platform::Random random(5);
        auto flight = flightOf(random, 50);
        partOf(*flight, 30);
        flight->BirdsMaker(0, 10); // fewer birds than the pass has stepped
        FrameReport report;
        EXPECT_TRUE(flight->StepSome(report)); // the counts are the pass's, taken at its start
        EXPECT_FALSE(flight->FrameGoing());
        EXPECT_TRUE(flight->StepSome(report)); // and the next frame is whole
        EXPECT_EQ(report.Panel2, "Dead: 0 Feeding: 0 Flying: 10");
    }
    {
        SCOPED_TRACE("grown");
        platform::Random random(5);
        auto flight = flightOf(random, 50);
        partOf(*flight, 10);
        flight->BirdsMaker(0, 80);
        const Bird newcomer = flight->Flocks[0].Birds[70];
        FrameReport report;
        EXPECT_TRUE(flight->StepSome(report));
        EXPECT_EQ(flight->Flocks[0].Birds[70].X, newcomer.X); // waits for the next frame
        EXPECT_EQ(flight->Flocks[0].Birds[70].Vx, newcomer.Vx);
    }
    {
        SCOPED_TRACE("stopped, then a new flight");
        platform::Random random(5);
        auto flight = flightOf(random, 50);
        partOf(*flight, 20);
        flight->Stopped = true;
        FrameReport report;
        EXPECT_TRUE(flight->StepSome(report));
        EXPECT_TRUE(report.Ended);
        EXPECT_FALSE(flight->FrameGoing());

        // A new flight from the same seed makes the frame a fresh one makes.
        flight->Stopped = false;
        partOf(*flight, 20);
        random.seedNextStart(9);
        flight->BirdStartup(true);
        EXPECT_FALSE(flight->FrameGoing());
        flight->FrameStep();
        platform::Random again(5);
        auto fresh = flightOf(again, 50);
        again.seedNextStart(9);
        fresh->BirdStartup(true);
        fresh->FrameStep();
        for (std::size_t i = 0; i < 50; ++i)
            ASSERT_EQ(flight->Flocks[0].Birds[i].X, fresh->Flocks[0].Birds[i].X) << i;
    }
}
