#include "scene/gl/offscreen.h"
#include "scene/gl/viewer.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <random>

namespace {

// A scene seen as the 3-D viewer sees it: camera on the diagonal, a batch of
// cubes at the target, silver background.
struct CubeScene {
    scene::Scene s;
    scene::Dummy& target = s.root.Add<scene::Dummy>();
    scene::Camera& camera = s.root.Add<scene::Camera>();
    scene::CubeBatch& batch = s.root.Add<scene::CubeBatch>();
    CubeScene()
    {
        camera.target = &target;
        camera.position = scene::Normalized(scene::Vec3{1, 1, 1}) * 30;
        camera.SetOrientation({0, 1, 0}, {0, 0, 1});
        camera.AimAtTarget();
        batch.edge = 8;
        batch.instances = {{0, 0, 0, 0x0000FF}}; // red
        batch.material.front.emission = {0.5f, 0.5f, 0.5f, 1};
        batch.Changed();
    }
};

bool Reddish(QRgb p) { return qRed(p) > 150 && qGreen(p) < 80 && qBlue(p) < 80; }
bool Silver(QRgb p) { return std::abs(qRed(p) - 191) < 3 && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p); }

TEST(SceneRender, OffscreenPictureShowsTheBatchCubeOnTheBackground)
{
    CubeScene c;
    scene::OffscreenRenderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.Initialize(&error)) << error;
    QImage image = renderer.Render(c.s, c.camera, 120, 90);
    ASSERT_EQ(image.size(), QSize(120, 90));
    EXPECT_TRUE(Reddish(image.pixel(60, 45))) << std::hex << image.pixel(60, 45);
    EXPECT_TRUE(Silver(image.pixel(2, 2))) << std::hex << image.pixel(2, 2);

    // A new instance list is uploaded again: moved away from the line of sight.
    c.batch.instances[0].x = 1000;
    c.batch.Changed();
    image = renderer.Render(c.s, c.camera, 120, 90);
    EXPECT_TRUE(Silver(image.pixel(60, 45)));
}

TEST(SceneRender, SpritesBlendWithBlackTransparentAndSkyFillsTheBackground)
{
    CubeScene c;
    c.batch.visible = false;
    auto& sky = c.s.root.Add<scene::SkyDome>();
    sky.bands = {{-90, 90, {0, 0, 1, 1}, {0, 0, 1, 1}, 2}};
    auto picture = std::make_shared<scene::Picture>();
    picture->width = 2;
    picture->height = 1;
    picture->rgba = {0, 0, 0, 255, 0, 255, 0, 255}; // black left, green right
    auto& sprite = c.s.root.Add<scene::Sprite>();
    sprite.width = sprite.height = 20;
    sprite.material.texture = picture;
    sprite.material.linearMinification = false;
    scene::OffscreenRenderer renderer;
    ASSERT_TRUE(renderer.Initialize());
    const QImage image = renderer.Render(c.s, c.camera, 120, 90);
    const QRgb left = image.pixel(45, 45), right = image.pixel(75, 45), corner = image.pixel(1, 1);
    EXPECT_TRUE(qBlue(left) > 200 && qGreen(left) < 40) << std::hex << left; // the sky shows through black
    EXPECT_TRUE(qGreen(right) > 200 && qBlue(right) < 40) << std::hex << right;
    EXPECT_TRUE(qBlue(corner) > 200) << std::hex << corner;
}

// A batch drawn with level of detail keeps its upload while neither the cubes
// nor the view change; any change of them, or a frame drawn without level of
// detail in between, gives the right picture again.
TEST(SceneRender, LevelOfDetailUploadFollowsTheCubesAndTheView)
{
    CubeScene c;
    c.batch.pointSpritePixels = 1000; // the cube is a point sprite
    scene::OffscreenRenderer renderer;
    ASSERT_TRUE(renderer.Initialize());
    const QImage first = renderer.Render(c.s, c.camera, 120, 90);
    EXPECT_TRUE(Reddish(first.pixel(60, 45)));
    EXPECT_EQ(renderer.LastPointSprites(), 1u);
    EXPECT_EQ(renderer.Render(c.s, c.camera, 120, 90), first) << "drawn again unchanged";

    c.batch.pointSpritePixels = 0; // boxes, uploaded as they are
    renderer.Render(c.s, c.camera, 120, 90);
    EXPECT_EQ(renderer.LastPointSprites(), 0u);
    c.batch.pointSpritePixels = 1000;
    EXPECT_EQ(renderer.Render(c.s, c.camera, 120, 90), first) << "points again after boxes";
    EXPECT_EQ(renderer.LastPointSprites(), 1u);

    c.batch.instances[0].x = 1000; // out of sight
    c.batch.Changed();
    EXPECT_TRUE(Silver(renderer.Render(c.s, c.camera, 120, 90).pixel(60, 45))) << "moved cubes";

    // A blue cube right behind the red one is left out; seen from behind,
    // the red one is.
    c.batch.edge = 1;
    c.batch.instances = {{0, 0, 0, 0x0000FF}, {-6, -6, -6, 0xFF0000}};
    c.batch.Changed();
    c.camera.SetDistanceToTarget(8);
    const QImage front = renderer.Render(c.s, c.camera, 240, 180);
    EXPECT_TRUE(Reddish(front.pixel(120, 90))) << std::hex << front.pixel(120, 90);
    EXPECT_EQ(renderer.LastBatchCubes(), 1u);
    c.camera.position = scene::Vec3{-6, -6, -6} + scene::Normalized(scene::Vec3{-1, -1, -1}) * 8;
    c.camera.AimAtTarget();
    const QImage back = renderer.Render(c.s, c.camera, 240, 180);
    const QRgb middle = back.pixel(120, 90);
    EXPECT_TRUE(qBlue(middle) > 150 && qRed(middle) < 80 && qGreen(middle) < 80) << std::hex << middle;
    EXPECT_EQ(renderer.LastBatchCubes(), 1u);
}

// Pixels of `a` that differ from `b` where they stand and within `reach`
// pixels around: how far the two pictures are from each other.
int UnmatchedPixels(const QImage& a, const QImage& b, int reach, int tolerance)
{
    const auto close = [tolerance](QRgb p, QRgb q) {
        return std::abs(qRed(p) - qRed(q)) <= tolerance && std::abs(qGreen(p) - qGreen(q)) <= tolerance &&
               std::abs(qBlue(p) - qBlue(q)) <= tolerance;
    };
    int unmatched = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            bool found = false;
            for (int dy = -reach; dy <= reach && !found; ++dy)
                for (int dx = -reach; dx <= reach && !found; ++dx) {
                    const int u = x + dx, v = y + dy;
                    found = u >= 0 && v >= 0 && u < b.width() && v < b.height() && close(a.pixel(x, y), b.pixel(u, v));
                }
            unmatched += !found;
        }
    return unmatched;
}

TEST(SceneRender, PointSpritesLookLikeTheCubesTheyStandFor)
{
    // A loose block of small cubes in several colours, lit from one side, a
    // few pixels each; then the same closer, where cubes are larger.
    CubeScene c;
    c.batch.edge = 1;
    c.batch.instances.clear();
    const uint32_t colours[] = {0x0000FF, 0x00FF00, 0xFF8000, 0x00FFFF};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            for (int k = 0; k < 6; ++k)
                if ((i + j + k) % 2 == 0)
                    c.batch.instances.push_back(
                        {float(i * 2 - 5), float(j * 2 - 5), float(k * 2 - 5), colours[(i + j + k) / 2 % 4]});
    c.batch.material.front.emission = {0.3f, 0.3f, 0.3f, 1};
    c.batch.material.front.diffuse = {0.7f, 0.7f, 0.7f, 1};
    auto& light = c.s.root.Add<scene::Light>();
    light.position = {200, -50, 120};
    c.s.light = &light;
    scene::OffscreenRenderer renderer;
    ASSERT_TRUE(renderer.Initialize());
    for (double distance : {50.0, 25.0}) {
        SCOPED_TRACE(distance);
        c.camera.SetDistanceToTarget(distance);
        c.batch.pointSpritePixels = 0; // boxes only
        c.batch.Changed();
        const QImage boxes = renderer.Render(c.s, c.camera, 240, 180);
        EXPECT_EQ(renderer.LastPointSprites(), 0u);
        c.batch.pointSpritePixels = 1000; // point sprites only
        c.batch.Changed();
        const QImage points = renderer.Render(c.s, c.camera, 240, 180);
        EXPECT_EQ(renderer.LastPointSprites(), c.batch.instances.size());
        EXPECT_EQ(UnmatchedPixels(boxes, points, 1, 6), 0);
        EXPECT_EQ(UnmatchedPixels(points, boxes, 1, 6), 0);
        // Not the same picture by accident: a good part of it is cubes.
        int cubePixels = 0;
        for (int y = 0; y < boxes.height(); ++y)
            for (int x = 0; x < boxes.width(); ++x)
                cubePixels += !Silver(boxes.pixel(x, y));
        EXPECT_GT(cubePixels, 800);
    }
}

// The sprite's square must hold the whole cube's picture and its rays must
// be cast in the batch's own frame: cubes far off the axis of a wide lens
// (stretched towards the corners), and a batch turned and scaled, look the
// same as sprites and as boxes.
TEST(SceneRender, PointSpritesHoldStretchedCubesAndTurnedBatches)
{
    struct Case {
        const char* what;
        double focalLength, distance;
        bool turned;
    };
    const Case cases[] = {
        {"wide lens, cubes towards the corners", 12, 14, false},
        {"long lens", 150, 120, false},
        {"batch turned and scaled", 50, 40, true},
    };
    scene::OffscreenRenderer renderer;
    ASSERT_TRUE(renderer.Initialize());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CubeScene scene;
        scene.batch.edge = 1;
        scene.batch.instances.clear();
        const uint32_t colours[] = {0x0000FF, 0x00FF00, 0xFF8000, 0x00FFFF};
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 9; ++j)
                for (int k = 0; k < 9; ++k)
                    if ((i + j + k) % 3 == 0)
                        scene.batch.instances.push_back(
                            {float(i * 2 - 8), float(j * 2 - 8), float(k * 2 - 8), colours[(i + 2 * j + k) % 4]});
        if (c.turned) {
            scene.batch.scale = {0.6, 0.6, 0.6};
            scene.batch.SetOrientation(scene::Normalized(scene::Vec3{1, 2, 0.5}), scene::Vec3{0, 0, 1});
            scene.batch.Turn(25);
        }
        scene.batch.material.front.emission = {0.3f, 0.3f, 0.3f, 1};
        scene.batch.material.front.diffuse = {0.7f, 0.7f, 0.7f, 1};
        auto& light = scene.s.root.Add<scene::Light>();
        light.position = {200, -50, 120};
        scene.s.light = &light;
        scene.camera.focalLength = c.focalLength;
        scene.camera.depthOfView = 400;
        scene.camera.SetDistanceToTarget(c.distance);
        scene.batch.pointSpritePixels = 0;
        scene.batch.Changed();
        const QImage boxes = renderer.Render(scene.s, scene.camera, 240, 180);
        scene.batch.pointSpritePixels = 1000;
        scene.batch.occlusionCull = false;
        scene.batch.Changed();
        const QImage points = renderer.Render(scene.s, scene.camera, 240, 180);
        EXPECT_EQ(renderer.LastPointSprites(), scene.batch.instances.size());
        // A pixel whose centre grazes a cube's edge may fall either way
        // between the rasterised box and the cast ray: where it shows a
        // farther cube through a gap, that cube's colour is nowhere near it.
        // A sprite cut short loses whole rows of its cube's pixels.
        EXPECT_LE(UnmatchedPixels(boxes, points, 1, 6), 2);
        EXPECT_LE(UnmatchedPixels(points, boxes, 1, 6), 2);
        int cubePixels = 0;
        for (int y = 0; y < boxes.height(); ++y)
            for (int x = 0; x < boxes.width(); ++x)
                cubePixels += !Silver(boxes.pixel(x, y));
        EXPECT_GT(cubePixels, 2000);
    }
}

// Point sprites that nearer cubes cover are left out: the picture stays the
// same pixel for pixel while far fewer cubes are drawn. A solid block and a
// loose soup, from far (all point sprites) and from near (boxes in front of
// sprites), turned so that the block shows three faces or one; a picture
// whose sides are no multiple of the occlusion's tiles, and the block at its
// edge.
TEST(SceneRender, HiddenPointSpritesAreLeftOutAndThePictureStaysTheSame)
{
    struct Case {
        const char* what;
        bool solid;
        double distance, turn;
        int width = 320, height = 240;
    };
    const Case cases[] = {
        {"solid block, far", true, 90, 0},
        {"solid block, near", true, 32, 0},
        {"solid block, face on", true, 70, 45},
        {"soup, far", false, 90, 0},
        {"soup, near", false, 30, 20},
        {"solid block, odd picture", true, 80, 10, 317, 237},
        {"solid block cut by the picture's edge", true, 40, 0, 203, 149},
    };
    scene::OffscreenRenderer renderer;
    ASSERT_TRUE(renderer.Initialize());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CubeScene scene;
        scene.batch.edge = 1;
        scene.batch.instances.clear();
        std::mt19937 draw(3);
        const uint32_t colours[] = {0x0000FF, 0x00FF00, 0xFF8000, 0x00FFFF};
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 20; ++j)
                for (int k = 0; k < 20; ++k)
                    if (c.solid || draw() % 4 == 0)
                        scene.batch.instances.push_back(
                            {float(i - 10), float(j - 10), float(k - 10), colours[draw() % 4]});
        scene.batch.pointSpritePixels = 12;
        scene.batch.material.front.emission = {0.3f, 0.3f, 0.3f, 1};
        scene.batch.material.front.diffuse = {0.7f, 0.7f, 0.7f, 1};
        scene.camera.depthOfView = 400;
        scene.camera.Orbit(10, c.turn);
        scene.camera.SetDistanceToTarget(c.distance);
        scene.batch.occlusionCull = false;
        scene.batch.Changed();
        const QImage all = renderer.Render(scene.s, scene.camera, c.width, c.height);
        const std::size_t drawnAll = renderer.LastBatchCubes();
        scene.batch.occlusionCull = true;
        scene.batch.Changed();
        const QImage culled = renderer.Render(scene.s, scene.camera, c.width, c.height);
        const std::size_t drawnCulled = renderer.LastBatchCubes();
        EXPECT_EQ(drawnAll, scene.batch.instances.size());
        int differ = 0, cubePixels = 0;
        for (int y = 0; y < all.height(); ++y)
            for (int x = 0; x < all.width(); ++x) {
                differ += all.pixel(x, y) != culled.pixel(x, y);
                cubePixels += !Silver(all.pixel(x, y));
            }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(cubePixels, 3000); // a picture of cubes, not of the background
        if (c.solid)
            EXPECT_LT(drawnCulled * 3, drawnAll) << drawnCulled << " of " << drawnAll;
        else
            EXPECT_LT(drawnCulled, drawnAll) << drawnCulled << " of " << drawnAll;
    }
}

TEST(SceneRender, ViewerWidgetDrawsAndPicksWhatItShows)
{
    CubeScene c;
    scene::Viewer viewer(c.s, c.camera);
    viewer.resize(200, 150);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    const QImage shot = viewer.Screenshot();
    EXPECT_TRUE(viewer.GlError().empty()) << viewer.GlError();
    EXPECT_TRUE(Reddish(shot.pixel(shot.width() / 2, shot.height() / 2)));
    EXPECT_GE(viewer.FrameCount(), 1);
    const auto hit = viewer.PickAt(100, 75);
    EXPECT_EQ(hit.node, &c.batch);
    EXPECT_EQ(hit.instance, 0);
    EXPECT_EQ(viewer.CountIn(0, 0, 200, 150), 1);
}

} // namespace
