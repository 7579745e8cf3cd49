#include "flock3d/flight_scene.h"
#include "platform/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace flock3d;

namespace {

struct FlightSceneFixture : ::testing::Test {
    platform::Random random{3};
    Flight flight{random};
    scene::Scene s;
    FlightScene view{s};
    std::shared_ptr<const scene::MeshData> first = std::make_shared<scene::MeshData>();
    std::shared_ptr<const scene::MeshData> second = std::make_shared<scene::MeshData>();

    void SetUp() override
    {
        view.SetModels([this](const std::string& body) { return body == "Other.3ds" ? second : first; });
        BirdParams p;
        p.BirdCount = 5;
        flight.SetDefault(p);
        flight.BirdStartup(false);
        view.SyncFlock(flight, 0);
        view.ColourFlock(flight, 0);
    }
    // The origin of bird i's frame in flock 0's batches.
    scene::Vec3 Drawn(int i) const
    {
        for (const scene::MeshBatch* batch : view.FlockBatches(0)) {
            if (i < static_cast<int>(batch->instances.size())) {
                const float* f = batch->instances[static_cast<std::size_t>(i)].frame;
                return {f[9], f[10], f[11]};
            }
            i -= static_cast<int>(batch->instances.size());
        }
        return {NAN, NAN, NAN};
    }
};

} // namespace

// A flock is one batch until its body file changes while it grows; birds cut
// from the end vanish with their batch; the colours follow the flock.
TEST_F(FlightSceneFixture, BatchesFollowTheFlockAndItsBody)
{
    ASSERT_EQ(view.FlockBatches(0).size(), 1u);
    EXPECT_EQ(view.FlockBatches(0)[0]->instances.size(), 5u);
    EXPECT_EQ(view.FlockBatches(0)[0]->data, first);
    EXPECT_EQ(view.FlockBatches(0)[0]->material.front.diffuse, BirdSide(flight.Flocks[0].Params.BodyColor).diffuse);
    EXPECT_EQ(view.FlockBatches(0)[0]->material.back.diffuse, BirdSide(flight.Flocks[0].Params.WingColor).diffuse);

    flight.Flocks[0].Params.BodyFile = "Other.3ds";
    flight.BirdsMaker(0, 8);
    view.SyncFlock(flight, 0);
    ASSERT_EQ(view.FlockBatches(0).size(), 2u);
    EXPECT_EQ(view.FlockBatches(0)[1]->data, second);
    EXPECT_EQ(view.FlockBatches(0)[1]->instances.size(), 3u);
    EXPECT_EQ(view.DrawnBirds(0), 8);
    for (int i = 0; i < 8; ++i) {
        const Bird& b = flight.Flocks[0].Birds[static_cast<std::size_t>(i)];
        EXPECT_NEAR(Drawn(i).x, b.X, 1e-4) << i;
        EXPECT_NEAR(Drawn(i).z, b.Z, 1e-4) << i;
    }

    flight.BirdsMaker(0, 4);
    view.SyncFlock(flight, 0);
    ASSERT_EQ(view.FlockBatches(0).size(), 1u);
    EXPECT_EQ(view.FlockBatches(0)[0]->instances.size(), 4u);

    flight.Flocks[0].Params.BodyColor = 0x00FF00;
    view.ColourFlock(flight, 0);
    EXPECT_EQ(view.FlockBatches(0)[0]->material.front.diffuse, (scene::Rgba{0, 1, 0, 0.55f}));

    view.ClearBirds();
    EXPECT_EQ(view.DrawnBirds(0), 0);
    EXPECT_TRUE(view.FlockBatches(0).empty());
}

// The bird's frame: its size on every axis, its nose along +y of the world
// with the director off, and turned about its nose to its heading with it on.
TEST_F(FlightSceneFixture, BirdsRollToTheirHeadingOnlyWithTheDirector)
{
    const double s = flight.Flocks[0].Params.Size / 10.0;
    Bird& b = flight.Flocks[0].Birds[0];
    b.StepDx = 0;
    b.StepDy = 1; // roll 90 degrees
    for (const bool director : {false, true}) {
        view.director = director;
        view.MoveBirds(flight);
        const float* f = view.FlockBatches(0)[0]->instances[0].frame;
        // The model's nose (+y in the file) goes to the world's +y either way.
        const scene::Vec3 nose{f[3], f[4], f[5]};
        EXPECT_NEAR(nose.y, s, 1e-5) << director;
        // The model's top (+z in the file): +z without the director, turned a
        // quarter about the nose with it.
        const scene::Vec3 top{f[6], f[7], f[8]};
        EXPECT_NEAR(std::abs(top.z), director ? 0 : s, 1e-5) << director;
        EXPECT_NEAR(std::abs(top.x), director ? s : 0, 1e-5) << director;
    }
}

// The follower camera: a catch moves the followed bird on or stops following;
// an index past the flock becomes 0; without drawn birds the camera looks at
// the centre.
TEST_F(FlightSceneFixture, FollowerCameraAfterCatchesAndPastTheFlock)
{
    view.follow = true;
    view.followIndex = 3;
    view.FollowBird(flight);
    ASSERT_NE(view.Camera().target, &view.Centre());
    const Bird& third = flight.Flocks[0].Birds[3];
    EXPECT_NEAR(view.Camera().target->position.x, third.X, 1e-9);

    view.SetHunterShown(true);
    FrameReport catchOfThree;
    catchOfThree.Caught = {BirdRef{0, 3}};
    view.Sync(flight, catchOfThree);
    EXPECT_EQ(view.followIndex, 2);
    EXPECT_TRUE(view.follow);

    view.followIndex = 1;
    FrameReport catchOfOne;
    catchOfOne.Caught = {BirdRef{0, 1}};
    view.Sync(flight, catchOfOne);
    EXPECT_FALSE(view.follow);
    EXPECT_EQ(view.followIndex, 0);
    EXPECT_EQ(view.Camera().target, &view.Centre());

    view.follow = true;
    view.followIndex = 9;
    view.FollowBird(flight);
    EXPECT_EQ(view.followIndex, 0);

    scene::Scene bare;
    FlightScene noModels(bare);
    noModels.SyncFlock(flight, 0);
    noModels.follow = true;
    noModels.FollowBird(flight);
    EXPECT_EQ(noModels.DrawnBirds(0), 0);
    EXPECT_EQ(noModels.Camera().target, &noModels.Centre());
}
