#include "flock25d/drawing.h"
#include "flock25d/projection.h"
#include "recording_canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace flock25d;
using flock25d_test::RecordingCanvas;

namespace {

DxBird BirdAt(double x, double y, double z, double vx, double vy, double vz)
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

TEST(Projection, PointsOfOneBirdOnTheDefaultCanvas)
{
    const Projection view(404, 400, 20);
    EXPECT_EQ(view.Focal(), 202.0);
    int crashes = 0;

    DxBird b = BirdAt(100, 50, 404, 10, -5, 20);
    view.BoidPerspective(b, BodySizesOf(14), crashes);
    EXPECT_EQ(b.Head, (ScreenPoint{252, 225}));
    EXPECT_EQ(b.GroundHead, (ScreenPoint{252, 400}));
    // Tail 14/20 of the velocity behind the head; wing root 11/20 behind it,
    // spread across the line of sight by FlapRange 21.
    EXPECT_EQ(b.Tail, (ScreenPoint{250, 228}));
    EXPECT_EQ(b.GroundTail, (ScreenPoint{250, 407}));
    EXPECT_EQ(b.Wing1, (ScreenPoint{261, 227}));
    EXPECT_EQ(b.GroundWing1, (ScreenPoint{261, 408}));
    EXPECT_EQ(b.Wing2, (ScreenPoint{241, 227}));
    EXPECT_EQ(b.GroundWing2, (ScreenPoint{241, 403}));
    EXPECT_TRUE(b.OnScreen);
    EXPECT_EQ(crashes, 0);

    DxBird centre = BirdAt(0, 0, 202, 1, 0, 0);
    view.BoidPerspective(centre, BodySizesOf(14), crashes);
    EXPECT_EQ(centre.Head, (ScreenPoint{202, 200}));
    EXPECT_EQ(centre.GroundHead, (ScreenPoint{202, 600}));
}

TEST(Projection, OnScreenEdges)
{
    const Projection view(404, 400, 20);
    struct Case {
        ScreenPoint head;
        bool on;
    } cases[] = {{{0, 0}, true}, {{402, 398}, true}, {{403, 10}, false}, {{10, 399}, false}, {{-1, 10}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(view.IsOnScreen(c.head), c.on) << c.head.x << "," << c.head.y;
}

// Degenerate points never reach the integers: depth 0 counts a crash and keeps
// the old points, a bird behind the camera keeps its points and is off screen,
// a bird never projected is not on screen, a still bird keeps its tail and wings.
TEST(Projection, DegeneratePointsKeepTheirOldScreenPoints)
{
    const Projection view(404, 400, 20);
    int crashes = 0;
    DxBird b = BirdAt(100, 50, 404, 10, -5, 20);
    view.BoidPerspective(b, BodySizesOf(14), crashes);
    const DxBird before = b;

    b.Z = 0;
    view.BoidPerspective(b, BodySizesOf(14), crashes);
    EXPECT_EQ(b.Head, before.Head);
    EXPECT_FALSE(b.OnScreen);

    b.Z = -50;
    view.BoidPerspective(b, BodySizesOf(14), crashes);
    EXPECT_EQ(b.Head, before.Head);
    EXPECT_FALSE(b.OnScreen);
    EXPECT_EQ(crashes, 0); // behind the camera is not a crash

    // The head at depth 0 exactly: one crash, points kept.
    ScreenPoint s{7, 8}, g{9, 10};
    EXPECT_FALSE(view.ProjectPoint(1, 1, 0.0, s, g, crashes));
    EXPECT_EQ(crashes, 1);
    EXPECT_EQ(s, (ScreenPoint{7, 8}));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(view.ProjectPoint(nan, 1, 10, s, g, crashes));
    EXPECT_EQ(s, (ScreenPoint{7, 8}));

    DxBird never = BirdAt(nan, nan, 300, 1, 1, 1);
    view.BoidPerspective(never, BodySizesOf(14), crashes);
    EXPECT_FALSE(never.Projected);
    EXPECT_FALSE(never.OnScreen);

    DxBird still = before;
    still.Vx = 0.2;
    still.Vy = -0.3;
    still.Vz = 0.4;
    still.X += 20;
    view.BoidPerspective(still, BodySizesOf(14), crashes);
    EXPECT_NE(still.Head, before.Head);
    EXPECT_EQ(still.Tail, before.Tail);
    EXPECT_EQ(still.Wing1, before.Wing1);

    // Far outside any canvas the coordinates are clamped, not overflowed.
    EXPECT_EQ(ScreenCoordinate(1e300), 1000000);
    EXPECT_EQ(ScreenCoordinate(-1e300), -1000000);
    EXPECT_EQ(ScreenCoordinate(2.5), 2);
    EXPECT_EQ(ScreenCoordinate(3.5), 4);
}

TEST(Shades, RampsAndIndex)
{
    const ShadeTable grey = GreyRamp();
    EXPECT_EQ(grey.Entries[0], 0xFFFFFFu);
    EXPECT_EQ(grey.Entries[32], 0x1F1F1Fu);

    // Pure red: red fades by 7 a step, green and blue rise by 7 (-255 div 32 is -7).
    const ShadeTable red = WingShades(255);
    EXPECT_EQ(red.Entries[0], 0x0000FFu);
    EXPECT_EQ(red.Entries[32], platform::makeColour(31, 224, 224));
    EXPECT_EQ(red.InverseWing, 0xFFFF00u);

    struct Case {
        double z;
        int index;
    } cases[] = {{-5, 0}, {404, 0}, {606, 16}, {808, 32}, {5000, 32}, {std::nan(""), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ShadeIndex(c.z, 404), c.index) << c.z;
}

TEST(Drawing, FlatArrowOfABirdHeadingRight)
{
    const FlatArrow a = FlatArrowOf(100, 100, 3, 0, 14);
    EXPECT_EQ(a.Head.x, 100);
    EXPECT_EQ(a.Tail.x, 86);
    EXPECT_EQ(a.Tail.y, 100);
    EXPECT_EQ(a.Middle.x, 93);
    // Angle pi/2 with 130 and 135 added as radians.
    EXPECT_EQ((std::pair{a.Wing1.x, a.Wing1.y}), (std::pair{113, 95}));
    EXPECT_EQ((std::pair{a.Wing2.x, a.Wing2.y}), (std::pair{87, 95}));
    EXPECT_EQ((std::pair{a.Body1.x, a.Body1.y}), (std::pair{99, 86}));
    EXPECT_EQ((std::pair{a.Body2.x, a.Body2.y}), (std::pair{101, 86}));

    // The first four lines keep the pen the previous drawing left.
    RecordingCanvas canvas(404, 400);
    canvas.setPen(0x123456);
    DXDrawBird(canvas, 100, 100, 3, 0, 14, 255, 128);
    ASSERT_EQ(canvas.ops.size(), 6u);
    EXPECT_EQ(canvas.ops[0], "line pen=123456 brush=000000 (100,100) (86,100)");
    EXPECT_EQ(canvas.ops[3], "line pen=123456 brush=000000 (87,95) (113,95)");
    EXPECT_EQ(canvas.ops[4], "polygon pen=0000FF brush=0000FF (100,100) (113,95) (93,100) (87,95) (100,100)");
    EXPECT_EQ(canvas.ops[5], "polygon pen=000080 brush=000080 (100,100) (99,86) (86,100) (101,86) (100,100)");
}

TEST(Drawing, BoidShadowThenTrianglesInTheDepthShade)
{
    const Projection view(404, 400, 20);
    int crashes = 0;
    DxBird b = BirdAt(100, 50, 606, 10, -5, 20);
    b.Flap = 30; // wings raised above the head
    view.BoidPerspective(b, BodySizesOf(14), crashes);
    ASSERT_LT(b.Wing1.y, b.Head.y);
    RecordingCanvas canvas(404, 400);
    DrawBoid(canvas, b, 0x0000FF, 0xFFFF00, GreyRamp(), 404);
    ASSERT_EQ(canvas.ops.size(), 3u);
    EXPECT_TRUE(canvas.ops[0].starts_with("polygon pen=808080 brush=808080 (" + std::to_string(b.GroundHead.x) + "," +
                                          std::to_string(b.GroundHead.y) + ")"))
        << canvas.ops[0];
    // Depth 606 is entry 16 of the grey ramp: 255 - 112 = 143 = 0x8F.
    EXPECT_EQ(canvas.ops[1].substr(0, 32), "polygon pen=8F8F8F brush=0000FF ");
    EXPECT_EQ(canvas.ops[2].substr(0, 32), "polygon pen=8F8F8F brush=FFFF00 ");
}

TEST(Drawing, FoodKeepsItsWorldPoint)
{
    const Projection view(404, 400, 20);
    RecordingCanvas canvas(404, 400);
    const double fx = 202, fy = 200, fz = 606;
    DrawFood(canvas, view, fx, fy, fz);
    DrawFood(canvas, view, fx, fy, fz);
    // 202/3 and 200/3 round to 67: the same ellipse every frame.
    EXPECT_EQ(canvas.ops[0], "ellipse pen=00FFFF brush=808080 (259,267) (279,367)");
    EXPECT_EQ(canvas.ops[1], canvas.ops[0]);
}

TEST(Drawing, ClearAndObstacles)
{
    RecordingCanvas canvas(404, 400);
    ClearCanvas(canvas);
    DrawObstacles(canvas, {Obstacle{195, 193, 209, 207}});
    EXPECT_EQ(canvas.ops, (std::vector<std::string>{"fill pen=FFFFFF brush=FFFFFF (0,0) (404,400)",
                                                    "ellipse pen=0000FF brush=00FFFF (195,193) (209,207)"}));
}
