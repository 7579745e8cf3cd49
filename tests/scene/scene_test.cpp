/*
 * Tests the scene library's node orientation, world matrices, camera orbit and projection,
 * picking, rectangle counts, walking navigation and generated meshes. Node orientation is held as
 * a direction and an up vector. The setters refuse zero, parallel or NaN input and keep the
 * previous pair. The angle setters turn by the difference from the angle they read back. Most
 * camera and picking tests share ViewerCamera, which sets up a camera 100 units out along the (1,
 * 1, 1) diagonal, aimed at a dummy at the origin. Every object in a scene is added to and owned by
 * `root`.
 */
#include "scene/camera.h"
#include "scene/navigator.h"
#include "scene/scene.h"

#include <gtest/gtest.h>

namespace {

using scene::Vec3;

// Compares each component separately, so a failure names the coordinate that is off; the default
// tolerance of 1e-9 allows only rounding.
void ExpectNear(const Vec3& a, const Vec3& b, double tolerance = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(SceneOrientation, DirectionIsNormalisedAndUpKeptOrthogonal)
{
    scene::Node bird;
    // The starting pair: facing +Y with up +Z. SetOrientation reports whether the pair was
    // accepted.
    ASSERT_TRUE(bird.SetOrientation({0, 1, 0}, {0, 0, 1}));
    // The position demo's x bar to 100: (1, 1, 0) becomes the unit vector.
    ASSERT_TRUE(bird.SetDirection({1, 1, 0}));
    // Both components are 1/√2 ≈ 0.7071, so the length is 1.
    ExpectNear(bird.Direction(), {std::sqrt(0.5), std::sqrt(0.5), 0});
    ExpectNear(bird.Up(), {0, 0, 1});
    // An up with a part along the direction loses that part.
    ASSERT_TRUE(bird.SetUp({1, 1, 1}));
    // The up (1, 1, 1) has a dot product of √2 with the direction (√½, √½, 0), so its projection
    // on the direction is (1, 1, 0). Taking that away leaves (0, 0, 1), which is already unit
    // length.
    EXPECT_NEAR(scene::Dot(bird.Up(), bird.Direction()), 0, 1e-12);
    ExpectNear(bird.Up(), {0, 0, 1});
}

TEST(SceneOrientation, ZeroOrParallelVectorsAreRefusedAndTheLastOrientationKept)
{
    struct Case {
        const char* what;
        Vec3 direction;
        Vec3 up;
    };
    // Each case is bad in one vector only, and the other is the valid value set at the start of
    // the loop.
    const Case cases[] = {
        {"zero direction", {0, 0, 0}, {0, 0, 1}},        {"direction along up", {0, 0, 3}, {0, 0, 1}},
        {"direction against up", {0, 0, -1}, {0, 0, 1}}, {"zero up", {0, 1, 0}, {0, 0, 0}},
        {"up along direction", {0, 1, 0}, {0, 2, 0}},    {"not a number", {std::nan(""), 1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        scene::Node n;
        ASSERT_TRUE(n.SetOrientation({0, 1, 0}, {0, 0, 1}));
        // Cases whose up is the usual (0, 0, 1) test a bad direction through SetDirection. The
        // rest test a bad up through SetUp against the direction (0, 1, 0), so (0, 2, 0) is
        // parallel to it.
        const bool directionFirst = c.up == Vec3{0, 0, 1};
        const bool accepted = directionFirst ? n.SetDirection(c.direction) : n.SetUp(c.up);
        EXPECT_FALSE(accepted) << c.what;
        // A refused call leaves both vectors exactly as they were set before it.
        ExpectNear(n.Direction(), {0, 1, 0});
        ExpectNear(n.Up(), {0, 0, 1});
    }
}

TEST(SceneOrientation, AbsoluteAnglesTurnByTheDifferenceAndReadBack)
{
    scene::Node n;
    ASSERT_TRUE(n.SetOrientation({0, 1, 0}, {0, 0, 1}));
    // The roll is absolute: the node turns by the difference from its current roll, 90 − 0 the
    // first time and 0 the second.
    n.SetRollAngle(90);
    n.SetRollAngle(90); // the same angle again turns nothing
    EXPECT_DOUBLE_EQ(n.RollAngle(), 90);
    ExpectNear(n.Direction(), {0, 1, 0});
    // Rolled a quarter about +Y, up (0, 0, 1) turns to (1, 0, 0).
    ExpectNear(n.Up(), {1, 0, 0});
    // Going back to 0 turns by −90 and restores the original up.
    n.SetRollAngle(0);
    ExpectNear(n.Up(), {0, 0, 1});

    // Pitching changes the direction, but the up is turned with it and stays perpendicular.
    n.SetPitchAngle(90);
    EXPECT_DOUBLE_EQ(n.PitchAngle(), 90);
    EXPECT_NEAR(scene::Dot(n.Direction(), n.Up()), 0, 1e-12);
    n.SetPitchAngle(-180);
    EXPECT_DOUBLE_EQ(n.PitchAngle(), 180); // kept in -180..180
    // Pitching from 90 to −180 leaves the nose pointing backwards, along −Y.
    ExpectNear(n.Direction(), {0, -1, 0});
    n.SetTurnAngle(270);
    // 270 is wrapped into −180..180, and 270 − 360 = −90.
    EXPECT_DOUBLE_EQ(n.TurnAngle(), -90);
}

TEST(SceneOrientation, LocalZFollowsDirectionAndLocalYFollowsUp)
{
    scene::Node parent;
    parent.position = {10, 0, 0};
    // The child is owned by its parent, and its world matrix composes the parent's position with
    // its own.
    auto& child = parent.Add<scene::Node>();
    ASSERT_TRUE(child.SetOrientation({0, 1, 0}, {0, 0, 1}));
    child.position = {0, 5, 0};
    child.scale = {2, 2, 2};
    const scene::Mat4 w = child.WorldMatrix();
    // Local (0, 0, 1) is scaled to (0, 0, 2) and laid along the direction as (0, 2, 0). Adding the
    // child's (0, 5, 0) and the parent's (10, 0, 0) gives (10, 7, 0).
    ExpectNear(w.TransformPoint({0, 0, 1}), {10, 7, 0}); // nose along the direction
    ExpectNear(w.TransformPoint({0, 1, 0}), {10, 5, 2}); // top towards up
    ExpectNear(child.AbsolutePosition(), {10, 5, 0});
    // The inverse undoes the scale, rotation and translation together, so any point comes back
    // unchanged.
    ExpectNear((w.Inverse() * w).TransformPoint({3, -4, 5}), {3, -4, 5});
}

// Adds a target dummy and a camera to the scene root and returns the camera through a reference
// that stays valid as long as `s` does. The position is 100/√3 ≈ 57.735 on each axis. The
// orientation is set first, so AimAtTarget has an up of +Z to keep while it turns the camera
// towards the origin.
scene::Camera& ViewerCamera(scene::Scene& s, scene::Dummy*& target)
{
    target = &s.root.Add<scene::Dummy>();
    auto& camera = s.root.Add<scene::Camera>();
    camera.target = target;
    camera.position = Normalized(Vec3{1, 1, 1}) * 100;
    camera.SetOrientation({0, 1, 0}, {0, 0, 1});
    camera.AimAtTarget();
    return camera;
}

TEST(SceneCamera, OrbitKeepsTheDistanceAndLooksAtTheTarget)
{
    scene::Scene s;
    scene::Dummy* target;
    auto& camera = ViewerCamera(s, target);
    EXPECT_NEAR(camera.DistanceToTarget(), 100, 1e-9);
    // Orbit moves the camera on a sphere around the target; judging by 420, the first argument is
    // the pitch.
    camera.Orbit(30, 45);
    EXPECT_NEAR(camera.DistanceToTarget(), 100, 1e-9);
    // The target stays in the middle of the picture.
    const auto p = camera.Project({0, 0, 0}, 400, 300);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x, 200, 1e-6);
    EXPECT_NEAR(p->y, 150, 1e-6);
    // Orbiting up (positive pitch) raises the camera.
    const double before = camera.position.z;
    camera.Orbit(10, 0);
    EXPECT_GT(camera.position.z, before);

    camera.SetDistanceToTarget(250);
    EXPECT_NEAR(camera.DistanceToTarget(), 250, 1e-9);
}

TEST(SceneCamera, ApparentSizeFollowsFocalLengthOverDistance)
{
    scene::Scene s;
    scene::Dummy* target;
    auto& camera = ViewerCamera(s, target);
    // Measures the on-screen width, in pixels, of a 10-unit span through the target across the
    // view.
    auto width = [&] {
        const Vec3 r = camera.ScreenRight();
        return camera.Project(r * 5, 600, 400)->x - camera.Project(-r * 5, 600, 400)->x;
    };
    const double w1 = width();
    // Apparent size depends only on the ratio of focal length to distance, so changing both by the
    // same factor leaves the width as it was.
    camera.focalLength = 100;
    camera.SetDistanceToTarget(200);
    EXPECT_NEAR(width(), w1, 1e-6);
    // The shorter side spans FieldOfView(f): half the side at tan(fov/2) * distance.
    camera.focalLength = 50;
    camera.SetDistanceToTarget(100);
    // Half the shorter side, which is the 400-pixel height, expressed in world units at distance
    // 100. Projecting a point that far up lands on y = 0, so screen y counts downwards from the
    // top edge.
    const double half = std::tan(scene::Radians(scene::FieldOfView(50)) / 2) * 100;
    EXPECT_NEAR(camera.Project(camera.ScreenUp() * half, 600, 400)->y, 0, 1e-6);
    // FieldOfView takes a focal length and returns degrees: 50 gives about 51.28°.
    EXPECT_NEAR(scene::FieldOfView(50), 51.2819, 1e-3);
}

TEST(SceneCamera, ScreenPlaneVectorLiesAcrossTheViewAndPickRayHitsTheCentre)
{
    scene::Scene s;
    scene::Dummy* target;
    auto& camera = ViewerCamera(s, target);
    // A 3-by-4 step in the screen plane has length 5 and lies perpendicular to the line of sight.
    const Vec3 v = camera.ScreenPlaneVector(3, 4);
    EXPECT_NEAR(scene::Length(v), 5, 1e-9);
    EXPECT_NEAR(scene::Dot(v, camera.TargetPosition() - camera.AbsolutePosition()), 0, 1e-9);
    // The ray through the picture's centre heads from the camera to the origin, along −(1, 1, 1)
    // normalised.
    const scene::Ray ray = camera.PickRay(200, 150, 400, 300);
    ExpectNear(ray.direction, Normalized(Vec3{-1, -1, -1}), 1e-9);
}

TEST(ScenePicking, NearestCubeOfABatchAndPlainObjects)
{
    scene::Scene s;
    scene::Dummy* target;
    auto& camera = ViewerCamera(s, target);
    auto& batch = s.root.Add<scene::CubeBatch>();
    // Three cubes on the line of sight, and one off it.
    batch.instances = {{-5, -5, -5, 1}, {0, 0, 0, 2}, {5, 5, 5, 3}, {20, -20, 0, 4}};
    const auto hit = scene::Pick(s, camera, 200, 150, 400, 300);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.node, &batch);
    EXPECT_EQ(hit.instance, 2);                           // the nearest to the camera
    // Pixel (2, 2) lies far from all the cubes; a miss converts to false.
    EXPECT_FALSE(scene::Pick(s, camera, 2, 2, 400, 300)); // background

    // A sphere in front of all of them wins; hidden, it is passed over.
    auto& ball = s.root.Add<scene::Sphere>();
    ball.radius = 2;
    // At (20, 20, 20) the sphere is nearer the camera than any cube on the line of sight.
    ball.position = {20, 20, 20};
    EXPECT_EQ(scene::Pick(s, camera, 200, 150, 400, 300).node, &ball);
    // Invisible nodes are skipped, so the nearest cube wins again.
    ball.visible = false;
    EXPECT_EQ(scene::Pick(s, camera, 200, 150, 400, 300).node, &batch);
}

TEST(ScenePicking, CountsCentresInsideARectangleWhicheverCornerComesFirst)
{
    scene::Scene s;
    scene::Dummy* target;
    auto& camera = ViewerCamera(s, target);
    auto& batch = s.root.Add<scene::CubeBatch>();
    // 21 instances along x = −y in the z = 0 plane. With the plain cube at the origin, the whole
    // picture holds 22 centres.
    for (int i = -10; i <= 10; ++i)
        batch.instances.push_back({float(i * 3), float(-i * 3), 0, 0});
    auto& cube = s.root.Add<scene::Cube>();
    cube.position = {0, 0, 0};
    EXPECT_EQ(scene::CountInRectangle(s, camera, 0, 0, 400, 300, 400, 300), 22);
    // Only the batch's instance at the origin and the plain cube project inside this 20×20 square
    // around the centre. Swapping the corners at 495 must give the same count.
    EXPECT_EQ(scene::CountInRectangle(s, camera, 190, 140, 210, 160, 400, 300), 2); // the middle cube of each
    EXPECT_EQ(scene::CountInRectangle(s, camera, 210, 160, 190, 140, 400, 300), 2);
    EXPECT_EQ(scene::CountInRectangle(s, camera, 0, 0, 10, 10, 400, 300), 0);
    // Behind the camera never counts.
    batch.instances = {{500, 500, 500, 0}};
    cube.visible = false;
    EXPECT_EQ(scene::CountInRectangle(s, camera, -1e9, -1e9, 1e9, 1e9, 400, 300), 0);
}

TEST(SceneNavigator, WalksOnTheGroundAndTurnsAboutTheVirtualUp)
{
    scene::Node walker;
    walker.position = {0, 1, 0};
    // The navigator moves and turns the node it is given: forward is +Z and the virtual up is +Y.
    scene::Navigator nav(walker);
    nav.MoveForward(6);
    ExpectNear(walker.position, {0, 1, 6});
    // Turning right by 90° makes forward point along −X, so moving 2 ends at x = −2.
    nav.TurnHorizontal(90); // to the right
    nav.MoveForward(2);
    ExpectNear(walker.position, {-2, 1, 6}, 1e-9);
    // A strafe of 1 to the side moves along −Z after that turn, from z 6 to 5.
    nav.StrafeHorizontal(1);
    ExpectNear(walker.position, {-2, 1, 5}, 1e-9);
    ExpectNear(walker.Up(), {0, 1, 0});

    // A tilted walker still does not climb.
    auto& eye = walker.Add<scene::Node>();
    // The 200° request is clamped: the eye ends up 89° above the horizontal, so its dot product
    // with +Y is sin 89°.
    nav.TurnVertical(eye, 200);
    EXPECT_NEAR(scene::Dot(eye.Direction(), {0, 1, 0}), std::sin(scene::Radians(89)), 1e-9);
    scene::MouseLook look(nav, eye);
    look.active = true;
    look.Apply(450, 0); // 450 pixels at speed 20: 90 degrees
    nav.MoveForward(1);
    // Moving forward ignores the eye's tilt, so the walker's height stays at 1.
    EXPECT_NEAR(walker.position.y, 1, 1e-12);
}

TEST(SceneMeshes, UnitShapesHaveTheirBoundsAndOutwardNormals)
{
    const auto cube = scene::UnitCube();
    ExpectNear(cube->min, {-0.5, -0.5, -0.5});
    ExpectNear(cube->max, {0.5, 0.5, 0.5});
    // 36 indices are 12 triangles, two for each of the six faces.
    EXPECT_EQ(cube->indices.size(), 36u);
    for (std::size_t t = 0; t < cube->indices.size(); t += 3) {
        const Vec3 a = cube->Vertex(cube->indices[t]), b = cube->Vertex(cube->indices[t + 1]),
                   c = cube->Vertex(cube->indices[t + 2]);
        // Counter-clockwise seen from outside: the winding normal points away from the centre.
        EXPECT_GT(scene::Dot(Cross(b - a, c - a), (a + b + c) / 3), 0);
    }
    const auto sphere = scene::MakeSphere(8, 6);
    // The sphere's radius is 1, and the tolerance allows for the rounding of the generated
    // vertices.
    ExpectNear(sphere->max, {1, 1, 1}, 1e-6);
    const auto disk = scene::MakeDisk(7, 1);
    // 21 indices are 7 triangles, one for each segment of the disk.
    EXPECT_EQ(disk->indices.size(), 21u);
}

} // namespace

namespace {

TEST(SceneMeshes, FaceModelTurnsANoseAlongYIntoTheNodesDirection)
{
    auto data = std::make_shared<scene::MeshData>();
    // Flat x, y, z triples. ComputeBounds fills in min and max from them before the mesh is used.
    data->positions = {0, 1, 0, 0, 0, 1, 1, 0, 0}; // nose, top, right wing
    data->ComputeBounds();
    scene::Mesh bird;
    bird.data = data;
    // Tells the mesh that its model's nose points along +Y and its top along +Z. ShapeMatrix then
    // maps these onto local Z and local Y, which follow the node's direction and up.
    bird.FaceModel({0, 1, 0}, {0, 0, 1});
    // Direction (0, 1, 0) and up (0, 0, 1): the model shows as in its file.
    ASSERT_TRUE(bird.SetOrientation({0, 1, 0}, {0, 0, 1}));
    // The shape matrix is applied first, then the node's world matrix.
    const scene::Mat4 m = bird.WorldMatrix() * bird.ShapeMatrix();
    ExpectNear(m.TransformPoint({0, 1, 0}), {0, 1, 0});
    ExpectNear(m.TransformPoint({0, 0, 1}), {0, 0, 1});
    ExpectNear(m.TransformPoint({1, 0, 0}), {1, 0, 0});
    // Turned to fly along +X with its top still up, the nose leads.
    ASSERT_TRUE(bird.SetOrientation({1, 0, 0}, {0, 0, 1}));
    const scene::Mat4 turned = bird.WorldMatrix() * bird.ShapeMatrix();
    // Facing +X, the nose (0, 1, 0) comes out along +X while the top stays +Z.
    ExpectNear(turned.TransformPoint({0, 1, 0}), {1, 0, 0});
    ExpectNear(turned.TransformPoint({0, 0, 1}), {0, 0, 1});
    scene::Mesh copy;
    // The copy shares the same mesh data and takes over the shape matrix. With no orientation of
    // its own, its shape matrix alone maps the nose onto local Z.
    copy.CopyModelFrom(bird);
    EXPECT_EQ(copy.data, data);
    ExpectNear(copy.ShapeMatrix().TransformPoint({0, 1, 0}), {0, 0, 1});
}

} // namespace
