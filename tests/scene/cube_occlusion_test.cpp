#include "scene/cube_occlusion.h"

#include "scene/camera.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A row of unit cubes straight away from the camera, seen from several
// directions (along an axis, along a corner's diagonal, along an edge's
// plane, where the section passes through corners): the first one covers the
// far ones behind it; a cube beside the row shows, one off the picture does
// not, and one behind the camera is left to the driver.
TEST(CubeOcclusion, ACubeBehindANearerOneIsHiddenAndOneBesideItIsNot)
{
    const scene::Vec3 directions[] = {{0, 0, 1}, {1, 1, 1}, {1, 1, 0}, {0.3, -0.8, 0.5}};
    for (const scene::Vec3& d : directions) {
        SCOPED_TRACE(std::to_string(d.x) + " " + std::to_string(d.y) + " " + std::to_string(d.z));
        scene::Dummy target;
        scene::Camera camera;
        camera.target = &target;
        const scene::Vec3 away = scene::Normalized(d);
        camera.position = away * 15;
        camera.SetOrientation(-away, std::abs(away.z) > 0.9 ? scene::Vec3{0, 1, 0} : scene::Vec3{0, 0, 1});
        camera.AimAtTarget();
        const int w = 320, h = 240;
        scene::CubeOcclusion occlusion;
        ASSERT_TRUE(occlusion.Begin(camera.ViewMatrix(), camera.ProjectionMatrix(w, h), w, h, 1.0));
        const auto at = [&](double t) {
            const scene::Vec3 p = away * -t;
            return scene::CubeInstance{float(p.x), float(p.y), float(p.z), 0};
        };
        EXPECT_FALSE(occlusion.PointHidden(at(0))) << "the first cube";
        // Far enough behind that its whole box of pixels lies within the
        // first one's section (a cube just behind it may peep out at a corner).
        EXPECT_TRUE(occlusion.PointHidden(at(30))) << "straight behind it";
        EXPECT_TRUE(occlusion.PointHidden(at(60)));
        const scene::Vec3 side = camera.ScreenRight() * 4;
        EXPECT_FALSE(occlusion.PointHidden({float(side.x), float(side.y), float(side.z), 0})) << "beside it";
        const scene::Vec3 off = camera.ScreenRight() * 500 + away * -10;
        EXPECT_TRUE(occlusion.PointHidden({float(off.x), float(off.y), float(off.z), 0})) << "off the picture";
        const scene::Vec3 behind = away * 20;
        EXPECT_FALSE(occlusion.PointHidden({float(behind.x), float(behind.y), float(behind.z), 0}))
            << "behind the camera: left to the driver";
    }
}

} // namespace
