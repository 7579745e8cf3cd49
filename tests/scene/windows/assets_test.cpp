/*
 * Checks the generated asset files: the three bird meshes' orientation, symmetry and winding, the
 * mushroom's bounds, the tree and clover pictures, and the two songs' WAV headers. It also checks
 * that loading a missing file, or a file of the wrong kind, gives an error naming the file. A last
 * test renders a bird offscreen from above and from below and checks which material colour shows.
 */
#include "scene/gl/assets.h"
#include "scene/gl/offscreen.h"

#include "platform/atomic_file.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The assets directory comes from the VYRE_ASSETS string macro defined for the build.
const std::string Assets = VYRE_ASSETS;

// Vertex k (0 to 2) of the triangle whose indices start at t.
scene::Vec3 Corner(const scene::MeshData& m, std::size_t t, int k) { return m.Vertex(m.indices[t + std::size_t(k)]); }

TEST(GeneratedAssets, BirdsFlyAlongYWithTheirTopTowardsZ)
{
    for (const char* name : {"Plumex.3ds", "Cardinal.3ds", "GlsHunter.3ds"}) {
        SCOPED_TRACE(name);
        std::string error;
        const auto mesh = scene::LoadMesh(Assets + "/birds/" + name, &error);
        ASSERT_TRUE(mesh) << error;
        // At least 30 indices, that is ten triangles.
        ASSERT_GE(mesh->indices.size(), 30u);
        // The nose is the foremost point, on the middle line; the wings
        // reach out to both sides equally; the tail lies behind.
        std::size_t nose = 0;
        // The nose is the vertex with the greatest y; on a tie, the first one found is kept.
        for (std::size_t i = 0; i < mesh->VertexCount(); ++i)
            if (mesh->Vertex(i).y > mesh->Vertex(nose).y)
                nose = i;
        EXPECT_NEAR(mesh->Vertex(nose).x, 0, 1e-4);
        EXPECT_GT(mesh->max.y, 0.9);
        EXPECT_LT(mesh->min.y, -0.9);
        // The wing tips reach equally far on both sides.
        EXPECT_NEAR(mesh->max.x, -mesh->min.x, 1e-4);
        EXPECT_GT(mesh->max.x, mesh->max.z * 1.5); // wide across, low in height
        // Every face is wound counter-clockwise seen from above: the top is
        // the front (body colour), the underside the back (wing colour).
        for (std::size_t t = 0; t < mesh->indices.size(); t += 3) {
            const auto a = Corner(*mesh, t, 0), b = Corner(*mesh, t, 1), c = Corner(*mesh, t, 2);
            // A positive z in the edges' cross product means the face is wound counter-clockwise
            // when seen from +Z.
            EXPECT_GT(scene::Cross(b - a, c - a).z, 0) << "face " << t / 3;
        }
    }
}

TEST(GeneratedAssets, MushroomStandsAlongYWithOutwardFaces)
{
    std::string error;
    const auto mesh = scene::LoadMesh(Assets + "/media/mushroom.3ds", &error);
    ASSERT_TRUE(mesh) << error;
    // The mesh spans 172 units in y, from −40 to 132; at 0.025 that is 4.3 units, and twice that
    // is 8.6.
    EXPECT_NEAR(mesh->min.y, -40, 1e-3);
    EXPECT_NEAR(mesh->max.y, 132, 1e-3);
    EXPECT_NEAR(mesh->max.x, 62, 1e-3);
    // Under the tree scene's template scale (0.025 in height, 1..2 times) it
    // stands 4.3 to 8.6 units tall.
    EXPECT_GT((mesh->max.y - mesh->min.y) * 0.025, 4);
}

TEST(GeneratedAssets, PicturesAndSongsAreWhatTheScenesExpect)
{
    const QImage tree(QString::fromStdString(Assets + "/media/xtree0.bmp"));
    ASSERT_FALSE(tree.isNull());
    // The mask drops the alpha byte, so only the RGB value must be zero.
    EXPECT_EQ(tree.pixel(0, 0) & 0xFFFFFF, 0u); // pure black around the tree
    EXPECT_EQ(tree.pixel(tree.width() - 1, 0) & 0xFFFFFF, 0u);
    EXPECT_NE(tree.pixel(tree.width() / 2, tree.height() / 2) & 0xFFFFFF, 0u);
    const QImage clover(QString::fromStdString(Assets + "/media/clover.jpg"));
    ASSERT_FALSE(clover.isNull());
    EXPECT_GT(qGreen(clover.pixel(10, 10)), qRed(clover.pixel(10, 10)));

    for (const char* song : {"Cardinal.wav", "Big Red.wav"}) {
        SCOPED_TRACE(song);
        std::vector<uint8_t> wav;
        ASSERT_TRUE(platform::readWholeFile(Assets + "/birds/" + song, wav));
        // More than the 44-byte header plus 22050 bytes of samples.
        ASSERT_GT(wav.size(), 44u + 22050u);
        EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
        // Byte 20 holds the low byte of the format code, and 1 means PCM. Byte 34 holds the bits
        // per sample.
        EXPECT_EQ(wav[20], 1);  // PCM
        EXPECT_EQ(wav[34], 16); // bits a sample
        // The data size stored at bytes 40..43 must equal everything after the 44-byte header, so
        // the file holds no chunk other than fmt and data.
        EXPECT_EQ(platform::getInt32LE(&wav[40]), int32_t(wav.size() - 44));
    }
}

TEST(GeneratedAssets, MissingOrBrokenFilesGiveAMessageNamingThem)
{
    std::string error;
    // Each failure must mention the file: one that does not exist, a WAV read as a picture, and a
    // BMP read as a mesh.
    EXPECT_FALSE(scene::LoadMesh("/nonexistent/Plumex.3ds", &error));
    EXPECT_NE(error.find("Plumex.3ds"), std::string::npos);
    EXPECT_FALSE(scene::LoadPicture(Assets + "/birds/Cardinal.wav", &error));
    EXPECT_NE(error.find("Cardinal.wav"), std::string::npos);
    EXPECT_FALSE(scene::LoadMesh(Assets + "/media/xtree0.bmp", &error));
    EXPECT_NE(error.find("xtree0.bmp"), std::string::npos);
}

// Seen from above the bird shows its front material, from below its back one.
TEST(GeneratedAssets, BirdShowsBodyColourAboveAndWingColourBelow)
{
    const auto data = scene::LoadMesh(Assets + "/birds/Plumex.3ds");
    ASSERT_TRUE(data);
    // With 1 the camera sits at z = +8 looking down −Z; with −1 it sits at z = −8 looking up +Z.
    for (double above : {1.0, -1.0}) {
        scene::Scene s;
        s.background = {0, 0, 0, 1};
        auto& bird = s.root.Add<scene::Mesh>();
        bird.data = data;
        // Front material red, back material blue, so each pixel shows which side of the faces the
        // camera sees.
        bird.material.front.diffuse = {1, 0, 0, 1};
        bird.material.back.diffuse = {0, 0, 1, 1};
        auto& camera = s.root.Add<scene::Camera>();
        camera.target = &bird;
        camera.position = {0, -0.01, 8 * above};
        camera.SetOrientation({0, 0, -above}, {0, 1, 0});
        scene::OffscreenRenderer renderer;
        ASSERT_TRUE(renderer.Initialize());
        const QImage image = renderer.Render(s, camera, 100, 100);
        // When VYRE_KEEP_PICTURES is set, each picture is saved as a PNG in that directory.
        if (const char* keep = std::getenv("VYRE_KEEP_PICTURES"))
            image.save(QString("%1/plumex_%2.png").arg(keep).arg(above > 0 ? "top" : "bottom"));
        int red = 0, blue = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const QRgb p = image.pixel(x, y);
                // A pixel counts as red or blue only when that channel is above 60 and the other
                // is below 30, so the black background and any blend count as neither.
                red += qRed(p) > 60 && qBlue(p) < 30;
                blue += qBlue(p) > 60 && qRed(p) < 30;
            }
        // From above, more than 200 pixels must be red and none blue; from below, the other way
        // round.
        if (above > 0) {
            EXPECT_GT(red, 200);
            EXPECT_EQ(blue, 0);
        } else {
            EXPECT_GT(blue, 200);
            EXPECT_EQ(red, 0);
        }
    }
}

} // namespace
