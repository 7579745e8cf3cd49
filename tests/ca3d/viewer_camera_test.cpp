/*
 * Checks ViewerCamera, which turns mouse drags, wheel notches and press, move and release events
 * into changes to a UniverseScene's main camera and first light. Zoom and focus change distance
 * and focal length within limits while keeping their ratio in step, rotate orbits the target, the
 * pans slide camera and target together, and the light drag sets a level. Reset puts the scene's
 * camera back and FitCells aims it at the box of shown cells. Each case starts from a fresh scene
 * and camera.
 */
#include "ca3d/viewer_camera.h"

#include "ca3d/universe.h"
#include "ca3d/universe_view.h"
#include "platform/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using ca3d::MouseMode;
using ca3d::ViewerCamera;
using ca3d::ViewerCursor;

// Camera position, target, distance and focal length, plus the red part of light1's diffuse colour
// as its level, so a test can compare states before and after a drag.
struct Shot {
    scene::Vec3 camera, target;
    double distance, focal, light;
};

Shot Take(const ca3d::UniverseScene& view)
{
    return {view.mainCam->AbsolutePosition(), view.mainCam->TargetPosition(), view.mainCam->DistanceToTarget(),
            view.mainCam->focalLength, view.light1->diffuse.r};
}

void ExpectNear(const scene::Vec3& a, const scene::Vec3& b, const std::string& what)
{
    EXPECT_NEAR(a.x, b.x, 1e-6) << what;
    EXPECT_NEAR(a.y, b.y, 1e-6) << what;
    EXPECT_NEAR(a.z, b.z, 1e-6) << what;
}

// Drags from the reset view (distance 100, focal length 50, ratio 2), some
// after a first drag that takes the ratio to a limit. dy > 0 is a drag
// upwards; each row gives the distance, focal length and ratio after it.
TEST(ViewerCamera, DragsChangeDistanceAndFocalLengthWithinTheirLimits)
{
    struct Step {
        MouseMode mode;
        double dy;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        double distance, focal, ratio;
    };
    // Zoom dy 10 takes the distance from 100 to 90 and the ratio to 90 / 50 = 1.8; a focus drag
    // moves lens and distance together so the ratio stays 2, e.g. dy -100 gives lens 100 and
    // distance 200. The distance stays within 1..5000 and the lens within 5..2000; at ratio 100 a
    // longer lens would push the distance past 5000, and at ratio 0.02 a shorter one would take it
    // below 1, so both leave the lens at 50.
    const Case cases[] = {
        {"zoom in a little", {{MouseMode::Zoom, 10}}, 90, 50, 1.8},
        {"zoom out", {{MouseMode::Zoom, -50}}, 150, 50, 3},
        {"zoom through the target stops at 1", {{MouseMode::Zoom, 250}}, 1, 50, 0.02},
        {"zoom out stops at 5000", {{MouseMode::Zoom, -10000}}, 5000, 50, 100},
        {"longer lens, same ratio", {{MouseMode::Focus, -100}}, 200, 100, 2},
        {"shorter lens", {{MouseMode::Focus, 50}}, 50, 25, 2},
        {"lens at most 2000", {{MouseMode::Focus, -10000}}, 4000, 2000, 2},
        {"lens at least 5", {{MouseMode::Focus, 99}}, 10, 5, 2},
        {"lens limited so the distance stays within 5000",
         {{MouseMode::Zoom, -10000}, {MouseMode::Focus, -100}},
         5000,
         50,
         100},
        {"lens at least 1 / ratio, above the floor of 5",
         {{MouseMode::Zoom, 250}, {MouseMode::Focus, 90}},
         1,
         50,
         0.02},
        {"zoom after a longer lens", {{MouseMode::Focus, -100}, {MouseMode::Zoom, 50}}, 100, 100, 1},
        {"rotate keeps distance and lens", {{MouseMode::Rotate, 30}}, 100, 50, 2},
        {"pans keep distance and lens", {{MouseMode::PanXY, 30}, {MouseMode::PanZ, -12}}, 100, 50, 2},
        {"light and picks touch no camera",
         {{MouseMode::Light, 30}, {MouseMode::PickOne, 30}, {MouseMode::PickRectangle, 30}},
         100,
         50,
         2},
    };
    for (const Case& c : cases) {
        ca3d::UniverseScene view;
        ViewerCamera camera(view);
        camera.Reset();
        ASSERT_DOUBLE_EQ(camera.Ratio(), 2);
        for (const Step& s : c.steps) {
            camera.SetMode(s.mode);
            camera.Drag(0, s.dy);
        }
        const Shot after = Take(view);
        // The distance is compared relative to its size, since it reaches 5000.
        EXPECT_NEAR(after.distance, c.distance, 1e-9 * c.distance) << c.what;
        EXPECT_NEAR(after.focal, c.focal, 1e-9) << c.what;
        EXPECT_NEAR(camera.Ratio(), c.ratio, 1e-12) << c.what;
    }
}

// Where each drag moves the camera and its target, and what it leaves.
TEST(ViewerCamera, RotateOrbitsAndThePansSlideCameraAndTargetTogether)
{
    struct Case {
        const char* what;
        MouseMode mode;
        double dx, dy;
        double moved;      // how far camera and target both move (0: the target stays)
        scene::Vec3 along; // the direction of a move along a fixed axis, or 0
    };
    // Pans move 0.12 x ratio per pixel of drag: 10 pixels sideways give 10 x 0.24 = 2.4, and (3,
    // -4) is a 5-pixel drag giving 1.2. PanZ uses dy alone, a drag down moving up the z axis: -10
    // gives 2.4 along +z, 5 gives 1.2 along -z.
    const Case cases[] = {
        {"pan sideways: 0.12 x ratio 2 a pixel", MouseMode::PanXY, 10, 0, 2.4, {}},
        {"pan diagonally", MouseMode::PanXY, 3, -4, 1.2, {}},
        {"pan in depth up the z axis when dragged down", MouseMode::PanZ, 0, -10, 2.4, {0, 0, 1}},
        {"pan in depth ignores dx", MouseMode::PanZ, 50, 5, 1.2, {0, 0, -1}},
        {"rotate", MouseMode::Rotate, 40, 15, 0, {}},
    };
    for (const Case& c : cases) {
        ca3d::UniverseScene view;
        ViewerCamera camera(view);
        camera.Reset();
        const Shot before = Take(view);
        camera.SetMode(c.mode);
        camera.Drag(c.dx, c.dy);
        const Shot after = Take(view);
        // None of these modes changes the distance from the reset value of 100.
        EXPECT_NEAR(after.distance, 100, 1e-9) << c.what;
        const scene::Vec3 targetMove = after.target - before.target;
        EXPECT_NEAR(scene::Length(targetMove), c.moved, 1e-9) << c.what;
        // When the target moves, the camera moves by the same vector, so the direction of view is
        // unchanged.
        if (c.moved > 0)
            ExpectNear(after.camera - before.camera, targetMove, c.what);
        if (scene::Length(c.along) > 0)
            ExpectNear(targetMove, c.along * c.moved, c.what);
        if (c.mode == MouseMode::PanXY) { // in the screen plane: no closer to the picture
            EXPECT_NEAR(scene::Dot(targetMove, before.target - before.camera), 0, 1e-9) << c.what;
        }
        if (c.mode == MouseMode::Rotate) { // around the target, which stays
            // Rotate leaves the target still (moved 0) yet carries the camera more than 10 units
            // around it.
            EXPECT_GT(scene::Length(after.camera - before.camera), 10) << c.what;
        }
    }
}

TEST(ViewerCamera, LightDragSetsTheLevelWithinZeroAndOne)
{
    struct Case {
        double dy, level;
    };
    // The rows imply a start at level 1 without Reset: each pixel of downward drag dims by 0.001,
    // so -100 gives 0.9 and -300 gives 0.7, -1000 reaches exactly 0, and the result is clamped to
    // 0..1 at both ends.
    const Case cases[] = {{-100, 0.9}, {-300, 0.7}, {-2000, 0}, {500, 1}, {-1000, 0}};
    for (const Case& c : cases) {
        ca3d::UniverseScene view;
        ViewerCamera camera(view);
        camera.SetMode(MouseMode::Light);
        camera.Drag(0, c.dy);
        const scene::Rgba d = view.light1->diffuse;
        EXPECT_NEAR(d.r, c.level, 1e-6) << c.dy;
        EXPECT_EQ(d.g, d.r);
        EXPECT_EQ(d.b, d.r);
        EXPECT_EQ(d.a, 1);
    }
}

TEST(ViewerCamera, WheelZoomsByTenthsAndKeepsTheLimits)
{
    struct Case {
        double notches, distance;
    };
    // Each notch multiplies the distance by 0.9, so two give 81, -1 divides by 0.9 and half a
    // notch takes the square root; 100 and -200 notches stop at the limits 1 and 5000. The lens
    // stays 50, so the ratio is the distance / 50.
    const Case cases[] = {{1, 90}, {2, 81}, {-1, 100 / 0.9}, {0.5, 100 * std::sqrt(0.9)}, {100, 1}, {-200, 5000}};
    for (const Case& c : cases) {
        ca3d::UniverseScene view;
        ViewerCamera camera(view);
        camera.Reset();
        camera.Wheel(c.notches);
        EXPECT_NEAR(view.mainCam->DistanceToTarget(), c.distance, 1e-9 * c.distance) << c.notches;
        EXPECT_NEAR(camera.Ratio(), c.distance / 50, 1e-9) << c.notches;
        EXPECT_EQ(view.mainCam->focalLength, 50);
    }
}

// Only a move with a button held since a press on the viewer drags, and it
// drags by the last place minus the new one.
TEST(ViewerCamera, MovesDragOnlyBetweenPressAndRelease)
{
    ca3d::UniverseScene view;
    ViewerCamera camera(view);
    camera.Reset();
    camera.SetMode(MouseMode::Zoom);
    EXPECT_FALSE(camera.Move(10, 10, true)) << "a button pressed outside the viewer";
    EXPECT_FALSE(camera.Move(10, 30, false));
    EXPECT_NEAR(view.mainCam->DistanceToTarget(), 100, 1e-9);
    camera.Press(10, 30);
    EXPECT_TRUE(camera.ButtonDown());
    EXPECT_TRUE(camera.Move(10, 20, true)); // 10 pixels up: 10 % closer
    EXPECT_NEAR(view.mainCam->DistanceToTarget(), 90, 1e-9);
    EXPECT_FALSE(camera.Move(10, 40, false)) << "the button came up outside";
    EXPECT_TRUE(camera.Move(10, 50, true)) << "the drag goes on from the remembered place";
    // The move at y 40 came without a drag but still set the last place, so this drag is 40 - 50 =
    // -10 pixels: 10% farther than 90, giving 99.
    EXPECT_NEAR(view.mainCam->DistanceToTarget(), 90 * 1.1, 1e-9);
    camera.Release();
    // After Release no move drags, even with a button held.
    EXPECT_FALSE(camera.Move(10, 0, true));
    EXPECT_NEAR(view.mainCam->DistanceToTarget(), 90 * 1.1, 1e-9);
}

TEST(ViewerCamera, EachModeShowsItsCursor)
{
    // Both pick modes show the help cursor; every other mode has a cursor of its own.
    const std::pair<MouseMode, ViewerCursor> table[] = {
        {MouseMode::Rotate, ViewerCursor::Rotate}, {MouseMode::Zoom, ViewerCursor::Zoom},
        {MouseMode::PanXY, ViewerCursor::PanXY},   {MouseMode::PanZ, ViewerCursor::PanZ},
        {MouseMode::Focus, ViewerCursor::Focus},   {MouseMode::Light, ViewerCursor::Light},
        {MouseMode::PickOne, ViewerCursor::Help},  {MouseMode::PickRectangle, ViewerCursor::Help},
    };
    for (auto [mode, cursor] : table)
        EXPECT_EQ(ca3d::CursorOf(mode), cursor) << int(mode);
}

// Reset View gives the scene's camera back after any drags; Fit View aims at
// the shown cells' box, or at the whole universe when no cell shows.
TEST(ViewerCamera, ResetAndFitPlaceTheCamera)
{
    ca3d::UniverseScene view;
    ViewerCamera camera(view);
    camera.Reset();
    const Shot reset = Take(view);
    // Drags in four modes disturb camera, target and lens before the second Reset.
    for (MouseMode mode : {MouseMode::PanXY, MouseMode::Focus, MouseMode::Rotate, MouseMode::Zoom}) {
        camera.SetMode(mode);
        camera.Drag(7, -13);
    }
    camera.Reset();
    const Shot again = Take(view);
    ExpectNear(again.camera, reset.camera, "camera");
    ExpectNear(again.target, {0, 0, 0}, "target");
    EXPECT_EQ(again.focal, 50);
    EXPECT_DOUBLE_EQ(camera.Ratio(), 2);

    struct Case {
        const char* what;
        std::vector<std::array<int, 3>> live;
        scene::Vec3 centre;
    };
    // Cell (i, j, k) sits at scene point (k, j, i), so centres come out reversed: (19, 0, 3) gives
    // (3, 0, 19), two cells spanning 2..4, 4..8, 6..12 give (9, 6, 3), and an empty cube aims at
    // the middle of 0..19, 9.5.
    const Case cases[] = {
        {"empty: the whole universe", {}, {9.5, 9.5, 9.5}},
        {"one cell in a corner", {{19, 0, 3}}, {3, 0, 19}},
        {"two cells", {{2, 4, 6}, {4, 8, 12}}, {9, 6, 3}},
    };
    for (const Case& c : cases) {
        platform::Random random{1};
        ca3d::Universe3D u(random);
        u.SetMaxIndex(19);
        for (const auto& at : c.live)
            u.Cell(at[0], at[1], at[2]) = 1;
        const ca3d::SliceBounds all{{0, 0, 0}, {19, 19, 19}};
        // TwoTone shows cells whose byte is 1 within the full slice; the centre must then project
        // to (320, 240), the middle of 640 x 480.
        camera.FitCells(u, all, ca3d::ColourScheme::TwoTone, 640, 480);
        ExpectNear(view.mainCam->TargetPosition(), c.centre, c.what);
        // The fit keeps the ratio in step with the distance and lens it chooses.
        EXPECT_NEAR(camera.Ratio(), view.mainCam->DistanceToTarget() / view.mainCam->focalLength, 1e-12) << c.what;
        // Facing the box: the centre lands in the middle of the picture.
        const auto middle = view.mainCam->Project(c.centre, 640, 480);
        ASSERT_TRUE(middle) << c.what;
        EXPECT_NEAR(middle->x, 320, 1e-6) << c.what;
        EXPECT_NEAR(middle->y, 240, 1e-6) << c.what;
    }
}

} // namespace
