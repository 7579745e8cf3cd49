// Makes the program's own models, pictures and songs:
//
//   Plumex.3ds, Cardinal.3ds, GlsHunter.3ds   low-poly birds: nose along +Y,
//       top along +Z; every face is wound counter-clockwise seen from above,
//       so the top shows the front material (the body colour) and the
//       underside the back material (the wing colour)
//   media/mushroom.3ds   a low-poly mushroom tree, standing along +Y, about
//       170 units tall so that the tree scene's template scale (0.02 .. 0.028)
//       makes it 3 to 7 units high; its stem reaches 40 units below the origin
//   media/xtree0.bmp     a tree silhouette on pure black
//   media/clover.jpg     a clover meadow for the ground
//   Cardinal.wav, Big Red.wav   synthesised bird songs, 16-bit PCM mono
//
// Meshes are built as assimp scenes and written with assimp's 3DS exporter;
// pictures are drawn with QImage; the WAV files are written here. Everything
// is deterministic: the same program makes the same files.
//
// Usage: vyre_assetgen OUTPUT_FOLDER

#include "platform/atomic_file.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <assimp/Exporter.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;

struct V {
    double x, y, z;
};
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V Cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Triangles with a flat normal each.
struct Builder {
    std::vector<V> points;
    std::vector<V> normals;

    void Triangle(V a, V b, V c)
    {
        V n = Cross(b - a, c - a);
        const double l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (l == 0)
            return;
        n = {n.x / l, n.y / l, n.z / l};
        for (V p : {a, b, c}) {
            points.push_back(p);
            normals.push_back(n);
        }
    }
    // Wound so that its normal has a positive z: its front faces the sky.
    void UpTriangle(V a, V b, V c)
    {
        if (Cross(b - a, c - a).z < 0)
            std::swap(b, c);
        Triangle(a, b, c);
    }
    // Both halves of a bird: the triangle and its mirror across x = 0.
    void Mirrored(V a, V b, V c)
    {
        UpTriangle(a, b, c);
        UpTriangle({-a.x, a.y, a.z}, {-b.x, b.y, b.z}, {-c.x, c.y, c.z});
    }
};

bool Export(const Builder& b, const char* name, float r, float g, float bl, const std::string& path)
{
    aiScene scene;
    scene.mRootNode = new aiNode();
    scene.mRootNode->mName = aiString(name);
    scene.mMaterials = new aiMaterial*[1];
    scene.mMaterials[0] = new aiMaterial();
    scene.mNumMaterials = 1;
    aiString materialName(std::string(name) + "Skin");
    scene.mMaterials[0]->AddProperty(&materialName, AI_MATKEY_NAME);
    aiColor3D diffuse(r, g, bl);
    scene.mMaterials[0]->AddProperty(&diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
    aiColor3D ambient(r / 5, g / 5, bl / 5);
    scene.mMaterials[0]->AddProperty(&ambient, 1, AI_MATKEY_COLOR_AMBIENT);

    auto* mesh = new aiMesh();
    mesh->mName = aiString(name);
    mesh->mMaterialIndex = 0;
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    const auto n = static_cast<unsigned>(b.points.size());
    mesh->mNumVertices = n;
    mesh->mVertices = new aiVector3D[n];
    mesh->mNormals = new aiVector3D[n];
    // assimp's scenes are Y-up; its 3DS exporter turns them Z-up for the
    // file, and its importer hands the file's axes back as they are. Written
    // as (x, -z, y), a point therefore reads back as (x, y, z).
    const auto toScene = [](const V& p) { return aiVector3D(float(p.x), float(-p.z), float(p.y)); };
    for (unsigned i = 0; i < n; ++i) {
        mesh->mVertices[i] = toScene(b.points[i]);
        mesh->mNormals[i] = toScene(b.normals[i]);
    }
    mesh->mNumFaces = n / 3;
    mesh->mFaces = new aiFace[n / 3];
    for (unsigned f = 0; f < n / 3; ++f) {
        mesh->mFaces[f].mNumIndices = 3;
        mesh->mFaces[f].mIndices = new unsigned[3]{3 * f, 3 * f + 1, 3 * f + 2};
    }
    scene.mMeshes = new aiMesh* [1] { mesh };
    scene.mNumMeshes = 1;
    scene.mRootNode->mMeshes = new unsigned[1]{0};
    scene.mRootNode->mNumMeshes = 1;

    Assimp::Exporter exporter;
    const aiExportDataBlob* blob = exporter.ExportToBlob(&scene, "3ds");
    if (!blob) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), exporter.GetErrorString());
        return false;
    }
    std::string error;
    if (!platform::writeFileAtomic(path, {static_cast<const uint8_t*>(blob->data), blob->size}, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

// A bird of a given shape. Units: the body is about 2.6 long.
struct BirdShape {
    double noseY, headZ, wingSpan, wingSweep, wingLift, tailLength, tailSpread, crest;
};

Builder Bird(const BirdShape& s)
{
    Builder b;
    const V nose{0, s.noseY, 0.1};
    const V head{0, s.noseY - 0.45, s.headZ};
    const V crest{0, s.noseY - 0.75, s.headZ + s.crest};
    const V back{0, 0.1, 0.42};
    const V rump{0, -0.6, 0.25};
    const V cheek{0.22, s.noseY - 0.5, 0.12};
    const V shoulder{0.34, 0.35, 0.12};
    const V wingTip{s.wingSpan, -s.wingSweep, s.wingLift};
    const V wingElbow{s.wingSpan * 0.45, 0.25 - s.wingSweep * 0.2, s.wingLift * 0.5 + 0.1};
    const V wingBack{0.3, -0.35, 0.08};
    const V tailRoot{0.16, -0.7, 0.12};
    const V tailTip{s.tailSpread, -0.7 - s.tailLength, 0.05};
    const V tailMiddle{0, -0.7 - s.tailLength * 0.85, 0.1};

    // Beak and head.
    b.Mirrored(nose, head, cheek);
    if (s.crest > 0) {
        b.Mirrored(head, crest, cheek);
        b.Mirrored(crest, back, cheek);
    } else {
        b.Mirrored(head, back, cheek);
    }
    b.Mirrored(cheek, back, shoulder);
    // Wing: leading edge from the shoulder to the elbow and the tip, trailing
    // edge back to the body.
    b.Mirrored(shoulder, wingElbow, back);
    b.Mirrored(wingElbow, wingTip, wingBack);
    b.Mirrored(wingElbow, wingBack, back);
    // Body behind the wings and the tail fan.
    b.Mirrored(back, wingBack, rump);
    b.Mirrored(wingBack, tailRoot, rump);
    b.Mirrored(rump, tailRoot, tailMiddle);
    b.Mirrored(tailRoot, tailTip, tailMiddle);
    return b;
}

Builder Mushroom()
{
    Builder b;
    const int sides = 10;
    const double stemRadius = 14, stemBottom = -40, stemTop = 85;
    const double capRadius = 62, capRim = 78, capShoulder = 110, capTop = 132;
    auto ring = [&](double radius, double y, int i) {
        const double a = 2 * Pi * i / sides;
        return V{radius * std::cos(a), y, -radius * std::sin(a)};
    };
    for (int i = 0; i < sides; ++i) {
        const int j = i + 1;
        // Stem (outward normals).
        b.Triangle(ring(stemRadius, stemBottom, i), ring(stemRadius, stemBottom, j),
                   ring(stemRadius * 0.8, stemTop, j));
        b.Triangle(ring(stemRadius, stemBottom, i), ring(stemRadius * 0.8, stemTop, j),
                   ring(stemRadius * 0.8, stemTop, i));
        // Underside of the cap, from the stem out to the rim, facing down.
        b.Triangle(ring(stemRadius * 0.8, stemTop - 5, i), ring(capRadius, capRim, j), ring(capRadius, capRim, i));
        b.Triangle(ring(stemRadius * 0.8, stemTop - 5, i), ring(stemRadius * 0.8, stemTop - 5, j),
                   ring(capRadius, capRim, j));
        // Cap: rim up to the shoulder, shoulder up to the top.
        b.Triangle(ring(capRadius, capRim, i), ring(capRadius, capRim, j), ring(capRadius * 0.75, capShoulder, j));
        b.Triangle(ring(capRadius, capRim, i), ring(capRadius * 0.75, capShoulder, j),
                   ring(capRadius * 0.75, capShoulder, i));
        b.Triangle(ring(capRadius * 0.75, capShoulder, i), ring(capRadius * 0.75, capShoulder, j), V{0, capTop, 0});
    }
    return b;
}

bool SaveImage(const QImage& image, const char* format, int quality, const std::string& path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality)) {
        std::fprintf(stderr, "%s: cannot encode\n", path.c_str());
        return false;
    }
    std::string error;
    if (!platform::writeFileAtomic(
            path, {reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size())}, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

// A small fixed pseudo-random sequence, so every run draws the same pictures.
struct Lcg {
    uint32_t state;
    double Next()
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / double(1u << 24);
    }
};

QImage TreeSilhouette()
{
    QImage image(128, 256, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(96, 62, 30));
    p.drawRect(56, 170, 16, 86);
    // Three layers of foliage, darker below.
    const QColor greens[3] = {QColor(24, 92, 30), QColor(34, 120, 40), QColor(52, 150, 56)};
    const int tops[3] = {90, 45, 6};
    const int bottoms[3] = {200, 140, 90};
    const int halfWidths[3] = {60, 48, 34};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(greens[i]);
        QPolygon tri;
        tri << QPoint(64, tops[i]) << QPoint(64 - halfWidths[i], bottoms[i]) << QPoint(64 + halfWidths[i], bottoms[i]);
        p.drawPolygon(tri);
    }
    // A few lighter leaf spots.
    Lcg r{7};
    p.setBrush(QColor(90, 180, 80));
    for (int i = 0; i < 40; ++i) {
        const double t = r.Next();
        const int y = int(20 + t * 170);
        const int half = int((y - 10) * 0.3);
        const int x = 64 + int((r.Next() * 2 - 1) * half);
        p.drawEllipse(QPoint(x, y), 2, 2);
    }
    p.end();
    return image;
}

QImage Clover()
{
    QImage image(256, 256, QImage::Format_RGB32);
    Lcg r{2024};
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const double n = r.Next();
            image.setPixel(x, y, qRgb(40 + int(n * 25), 110 + int(n * 40), 35 + int(n * 20)));
        }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 70; ++i) {
        const double cx = r.Next() * 256, cy = r.Next() * 256;
        const double size = 4 + r.Next() * 5;
        const QColor leaf(60 + int(r.Next() * 40), 150 + int(r.Next() * 60), 50 + int(r.Next() * 30));
        p.setBrush(leaf);
        // Three round leaves of a clover, drawn wrapped around the tile edges.
        for (int dx : {-256, 0, 256})
            for (int dy : {-256, 0, 256})
                for (int k = 0; k < 3; ++k) {
                    const double a = 2 * Pi * k / 3 + cx;
                    p.drawEllipse(QPointF(cx + dx + std::cos(a) * size * 0.6, cy + dy + std::sin(a) * size * 0.6),
                                  size * 0.55, size * 0.55);
                }
    }
    p.end();
    return image;
}

// One note of a song: a whistle sliding from one pitch to another.
struct Note {
    double start, length, fromHz, toHz, loudness;
};

bool WriteSong(const std::vector<Note>& notes, double seconds, const std::string& path)
{
    const int rate = 22050;
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<double> samples(frames, 0.0);
    for (const Note& n : notes) {
        double phase = 0;
        const auto first = static_cast<std::size_t>(n.start * rate);
        const auto count = static_cast<std::size_t>(n.length * rate);
        for (std::size_t i = 0; i < count && first + i < frames; ++i) {
            const double t = double(i) / count;
            const double hz = n.fromHz + (n.toHz - n.fromHz) * t;
            phase += 2 * Pi * hz / rate;
            // Quick rise, smooth fall, a touch of the second harmonic.
            const double envelope = std::min(1.0, t * 12) * std::pow(1 - t, 0.6);
            samples[first + i] += n.loudness * envelope * (std::sin(phase) + 0.15 * std::sin(2 * phase));
        }
    }
    std::vector<uint8_t> wav(44 + frames * 2);
    auto put32 = [&](std::size_t at, uint32_t v) { platform::putInt32LE(wav.data() + at, int32_t(v)); };
    auto put16 = [&](std::size_t at, uint16_t v) {
        wav[at] = uint8_t(v);
        wav[at + 1] = uint8_t(v >> 8);
    };
    std::memcpy(wav.data(), "RIFF", 4);
    put32(4, uint32_t(36 + frames * 2));
    std::memcpy(wav.data() + 8, "WAVEfmt ", 8);
    put32(16, 16); // format chunk size
    put16(20, 1);  // PCM
    put16(22, 1);  // mono
    put32(24, rate);
    put32(28, rate * 2); // bytes a second
    put16(32, 2);        // bytes a frame
    put16(34, 16);       // bits a sample
    std::memcpy(wav.data() + 36, "data", 4);
    put32(40, uint32_t(frames * 2));
    for (std::size_t i = 0; i < frames; ++i) {
        const double s = std::clamp(samples[i], -1.0, 1.0);
        put16(44 + 2 * i, static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 30000))));
    }
    std::string error;
    if (!platform::writeFileAtomic(path, wav, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

std::vector<Note> CardinalSong()
{
    // "cheer cheer cheer" falling whistles, then a fast "birdie birdie" trill.
    std::vector<Note> notes;
    for (int i = 0; i < 3; ++i)
        notes.push_back({0.1 + i * 0.42, 0.32, 4200, 2100, 0.7});
    for (int i = 0; i < 6; ++i)
        notes.push_back({1.45 + i * 0.16, 0.11, i % 2 ? 2600.0 : 3600.0, i % 2 ? 3300.0 : 2500.0, 0.6});
    return notes;
}

std::vector<Note> BigRedSong()
{
    // Slower, lower, rising "what-cheer" pairs.
    std::vector<Note> notes;
    for (int i = 0; i < 3; ++i) {
        notes.push_back({0.1 + i * 0.7, 0.22, 1800, 3200, 0.65});
        notes.push_back({0.36 + i * 0.7, 0.3, 3600, 1900, 0.7});
    }
    return notes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vyre_assetgen OUTPUT_FOLDER\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen"); // pictures only: no display needed
    QGuiApplication app(argc, argv);
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out / "media", ec);
    const auto at = [&](const char* name) { return (out / name).string(); };

    bool ok = true;
    // Song bird: short pointed wings.
    ok &= Export(Bird({1.3, 0.35, 1.9, 0.35, 0.25, 0.7, 0.42, 0}), "Plumex", 0.8f, 0.1f, 0.1f, at("Plumex.3ds"));
    // Cardinal: a crest and a long tail.
    ok &= Export(Bird({1.2, 0.4, 1.7, 0.3, 0.2, 1.0, 0.35, 0.45}), "Cardinal", 0.85f, 0.05f, 0.05f, at("Cardinal.3ds"));
    // Hunter: long swept wings, short broad tail.
    ok &= Export(Bird({1.0, 0.3, 2.9, 0.9, 0.15, 0.55, 0.6, 0}), "GlsHunter", 0.45f, 0.3f, 0.15f, at("GlsHunter.3ds"));
    ok &= Export(Mushroom(), "Mushroom", 0.89f, 0.47f, 0.2f, at("media/mushroom.3ds"));
    ok &= SaveImage(TreeSilhouette(), "BMP", -1, at("media/xtree0.bmp"));
    ok &= SaveImage(Clover(), "JPG", 90, at("media/clover.jpg"));
    ok &= WriteSong(CardinalSong(), 2.6, at("Cardinal.wav"));
    ok &= WriteSong(BigRedSong(), 2.4, at("Big Red.wav"));
    return ok ? 0 : 1;
}
