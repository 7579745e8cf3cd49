#include "flock3d/flight_scene.h"
#include "platform/random.h"
#include "scene/gl/assets.h"
#include "scene/gl/offscreen.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

using namespace flock3d;

namespace {

// Pixels of two pictures of one size that differ by more than `tolerance` in a
// channel.
int Differing(const QImage& a, const QImage& b, int tolerance)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance)
                ++count;
        }
    return count;
}

} // namespace

// Two flocks of different colours, rolled to their headings, each drawn in one
// instanced draw, give the picture one mesh node per bird gives.
TEST(FlightDrawing, InstancedFlocksLookAsOneMeshPerBird)
{
    scene::OffscreenRenderer renderer;
    std::string error;
    if (!renderer.Initialize(&error))
        GTEST_SKIP() << error;
    const auto model = scene::LoadMesh(std::string(VYRE_ASSETS) + "/birds/Plumex.3ds", &error);
    ASSERT_TRUE(model) << error;

    platform::Random random(8);
    Flight flight(random);
    flight.Extent = Extents{12, 12, 12};
    BirdParams first;
    first.BirdCount = 30;
    first.Size = 20;
    flight.SetDefault(first);
    BirdParams second = first;
    second.BirdCount = 12;
    second.BodyColor = 0x00C000;
    second.WingColor = 0xC00000;
    second.Size = 30;
    flight.AddFlock(second);
    flight.BirdStartup(false);

    scene::Scene instanced;
    FlightScene view(instanced);
    view.SetModels([&](const std::string&) { return model; });
    for (int f = 0; f < 2; ++f) {
        view.SyncFlock(flight, f);
        view.ColourFlock(flight, f);
    }
    const FrameReport report = flight.FrameStep();
    view.Sync(flight, report);
    ASSERT_EQ(view.FlockBatches(0).size(), 1u);
    ASSERT_EQ(view.FlockBatches(1).size(), 1u);

    // The same flight, one mesh node per bird.
    scene::Scene meshes;
    FlightScene plain(meshes); // the sky, the feeder and the camera, without birds
    for (const Flock& flock : flight.Flocks)
        for (const Bird& b : flock.Birds) {
            auto& mesh = meshes.root.Add<scene::Mesh>();
            mesh.data = model;
            mesh.FaceModel({0, 1, 0}, {0, 0, 1});
            mesh.SetOrientation({0, 1, 0}, {0, 0, 1});
            mesh.SetRollAngle(std::atan2(b.StepDy, b.StepDx) * 180.0 / Pi);
            const double s = flock.Params.Size / 10.0;
            mesh.scale = {s, s, s};
            mesh.position = {b.X, b.Y, b.Z};
            mesh.material.front = BirdSide(flock.Params.BodyColor);
            mesh.material.back = BirdSide(flock.Params.WingColor);
        }
    for (FlightScene* v : {&view, &plain}) {
        v->Camera().position = {-30, 14, 9};
        v->Camera().AimAtTarget();
    }
    const QImage a = renderer.Render(instanced, view.Camera(), 320, 240);
    const QImage b = renderer.Render(meshes, plain.Camera(), 320, 240);
    const QImage empty = [&] {
        scene::Scene bare;
        FlightScene none(bare);
        none.Camera().position = {-30, 14, 9};
        none.Camera().AimAtTarget();
        return renderer.Render(bare, none.Camera(), 320, 240);
    }();
    ASSERT_EQ(a.size(), b.size());
    EXPECT_GT(Differing(b, empty, 8), 500); // the birds are in the picture
    EXPECT_LE(Differing(a, b, 8), 20);      // and look the same both ways
    if (const char* out = std::getenv("VYRE_FLOCK3D_DRAWING")) {
        a.save(QString(out) + "-instanced.png");
        b.save(QString(out) + "-meshes.png");
    }
}
