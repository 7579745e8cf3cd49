/*
 * Checks VolumeView, whose Build turns a cube's cell and mark bytes, a slice box and a colour
 * scheme into a record of shown cells, 8-cell blocks flagged when anything in them shows, and the
 * tight box of shown cells; Cast follows a ray to the first shown cell and Render fills each pixel
 * with Shade's colour for its hit or the background. The tests hold these against slow references
 * defined here: every shown cell's box tried in turn, and a plain cell-by-cell march. Others check
 * that every row scan finds the same cells, blocks and box, that pictures do not depend on
 * instruction set or threads, and that UniverseScene::FitView keeps a box in view.
 */
#include "ca3d/volume_view.h"

#include "ca3d/rule_table.h"
#include "ca3d/universe.h"
#include "ca3d/universe_view.h"
#include "platform/random.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <thread>

namespace {

using ca3d::ColourScheme;
using ca3d::SliceBounds;
using ca3d::VolumeHit;
using ca3d::VolumeStyle;
using ca3d::VolumeView;

// Shared by the ray tests and the light test, which takes the Full member as the base colour of a
// live cell.
const ca3d::GatherColours Colours{0x20C040, 0xC08020, 0x2020E0};

// The slice box is inclusive on both ends; under ColorAll the mark decides (Survivor, Born or
// Crowded), while every other scheme needs the cell byte to be exactly 1, so loaded values such as
// 2 never show.
bool ShowsIn(const ca3d::Universe3D& u, ColourScheme scheme, const SliceBounds& b, int i, int j, int k)
{
    if (i < b.Min[0] || i > b.Max[0] || j < b.Min[1] || j > b.Max[1] || k < b.Min[2] || k > b.Max[2])
        return false;
    if (scheme == ColourScheme::ColorAll) {
        const auto m = u.Mark(i, j, k);
        return m == ca3d::CellMark::Survivor || m == ca3d::CellMark::Born || m == ca3d::CellMark::Crowded;
    }
    return u.Cell(i, j, k) == 1;
}

// The first hit found the plain way: the ray against every shown cell's box.
VolumeHit BruteForceHit(const std::vector<std::array<int, 3>>& shown, const scene::Vec3& eye, const scene::Vec3& dir)
{
    // The half-cell shift puts cell (i, j, k) over [k, k+1] x [j, j+1] x [i, i+1] in these
    // coordinates, so its centre is the scene point (k, j, i); note the axis order is reversed.
    const double o[3] = {eye.x + 0.5, eye.y + 0.5, eye.z + 0.5};
    const double d[3] = {dir.x, dir.y, dir.z};
    const double inv[3] = {1 / d[0], 1 / d[1], 1 / d[2]};
    VolumeHit best;
    best.T = std::numeric_limits<double>::infinity();
    // Slab test per box: along each axis the ray lies between the box's two planes from t0 to t1;
    // it is inside the box from the latest entry (in) to the earliest exit (out), and the axis of
    // that latest entry names the face it comes through.
    for (const auto& [i, j, k] : shown) {
        const double lo[3] = {double(k), double(j), double(i)};
        double in = -std::numeric_limits<double>::infinity(), out = std::numeric_limits<double>::infinity();
        int axis = 0;
        for (int a = 0; a < 3; ++a) {
            double t0 = (lo[a] - o[a]) * inv[a], t1 = (lo[a] + 1.0 - o[a]) * inv[a];
            if (t0 > t1)
                std::swap(t0, t1);
            if (t0 > in) {
                in = t0;
                axis = a;
            }
            out = std::min(out, t1);
        }
        // A hit needs the intervals to overlap and the box to end ahead of the eye; in is negative
        // when the eye is inside the box, and the smallest entry time wins.
        if (in <= out && out > 0 && in < best.T)
            best = {i, j, k, in, axis};
    }
    if (best.I < 0)
        best.T = 0;
    return best;
}

// Lists the shown cells in (i, j, k) order for BruteForceHit to try one by one.
std::vector<std::array<int, 3>> ShownCells(const ca3d::Universe3D& u, ColourScheme scheme, const SliceBounds& b)
{
    std::vector<std::array<int, 3>> shown;
    const int S = u.EdgeLength();
    for (int i = 0; i < S; ++i)
        for (int j = 0; j < S; ++j)
            for (int k = 0; k < S; ++k)
                if (ShowsIn(u, scheme, b, i, j, k))
                    shown.push_back({i, j, k});
    return shown;
}

// A small universe: what to put in it.
struct Case {
    const char* what;
    std::vector<std::array<int, 3>> cells; // empty: a random third of the cells
};

TEST(VolumeView, RayCasterMatchesABruteForceMarchPixelForPixel)
{
    const int S = 9;
    const Case cases[] = {
        {"corner 0", {{0, 0, 0}}},
        {"far corner", {{8, 8, 8}}},
        {"corner mixed", {{0, 8, 0}, {8, 0, 8}}},
        {"face centres", {{0, 4, 4}, {4, 8, 4}, {4, 4, 0}}},
        {"inner", {{3, 4, 5}}},
        {"random", {}},
    };
    // The full cube, an inner box, and the single plane k = 4 across every i and j.
    const SliceBounds slices[] = {
        {{0, 0, 0}, {S - 1, S - 1, S - 1}},
        {{1, 2, 0}, {6, 8, 5}},
        {{0, 0, 4}, {S - 1, S - 1, 4}},
    };
    // Both eyes lie outside the 0..8 cube, looking from two different directions.
    const scene::Vec3 eyes[] = {{17.3, 13.7, 15.1}, {-9.2, 13.9, -5.4}};
    for (const Case& c : cases)
        for (ca3d::EdgeRule edges : {ca3d::EdgeRule::FallOff, ca3d::EdgeRule::WrapAround}) {
            platform::Random random{3};
            ca3d::Universe3D u(random);
            u.SetMaxIndex(S - 1);
            u.Edges = edges;
            // A fixed seed makes the random case repeat exactly from run to run.
            std::mt19937 draw(11);
            if (c.cells.empty()) {
                for (auto& cell : u.Cells())
                    cell = draw() % 3 == 0;
            } else {
                for (const auto& at : c.cells)
                    u.Cell(at[0], at[1], at[2]) = 1;
            }
            // One generation gives the marks of "Color All"; then the cells
            // are put back so that every scheme has something to show.
            const std::vector<uint8_t> before = u.Cells();
            // Retain at count 0 and create at count 1: isolated live cells survive and empty cells
            // beside one live cell are born, so the generation leaves marks of several kinds.
            ca3d::RuleTable table(27);
            table.SetRetain(0, true);
            table.SetCreate(1, true);
            u.UseRuleTable = true;
            u.StepRules(table, true);
            u.Cells() = before;
            for (const SliceBounds& slice : slices)
                for (ColourScheme scheme : {ColourScheme::TwoTone, ColourScheme::ColorRgb, ColourScheme::ColorAll})
                    for (const scene::Vec3& eye : eyes)
                        for (bool fog : {false, true}) {
                            SCOPED_TRACE(std::string(c.what) +
                                         (edges == ca3d::EdgeRule::FallOff ? " falloff" : " warp") + " slice " +
                                         std::to_string(slice.Min[1]) + " scheme " + std::to_string(int(scheme)) +
                                         " eye " + std::to_string(eye.x) + (fog ? " fog" : ""));
                            VolumeView view;
                            view.Build(u.Cells().data(), u.Marks().data(), S, slice, scheme);
                            const auto shown = ShownCells(u, scheme, slice);
                            // The camera aims at (4, 4, 4), the middle of the 0..8 cube.
                            scene::Dummy target;
                            target.position = {4, 4, 4};
                            scene::Camera camera;
                            camera.target = &target;
                            camera.position = eye;
                            camera.SetOrientation({0, 1, 0}, {0, 0, 1});
                            camera.AimAtTarget();
                            VolumeStyle style;
                            style.Scheme = scheme;
                            style.Colours = Colours;
                            style.Light = {40, -10, 25};
                            style.Fog = fog;
                            const int W = 40, H = 30;
                            std::vector<uint32_t> picture(W * H, 0);
                            // The last argument shares the picture between two threads.
                            view.Render(camera, W, H, style, picture.data(), 2);

                            // Inverting projection times view maps picture coordinates back to
                            // scene points; each pixel centre goes to depth 1, and the ray runs
                            // from the eye through that point. Pixel (0, 0) of 40 x 30 maps to (2
                            // x 0.5 / 40 - 1, 1 - 2 x 0.5 / 30) = (-0.975, 0.967), y flipped so
                            // row 0 is the top.
                            const scene::Mat4 inverse = (camera.ProjectionMatrix(W, H) * camera.ViewMatrix()).Inverse();
                            int differing = 0, hits = 0;
                            for (int y = 0; y < H; ++y)
                                for (int x = 0; x < W; ++x) {
                                    const scene::Vec3 far =
                                        inverse.TransformPoint({2 * (x + 0.5) / W - 1, 1 - 2 * (y + 0.5) / H, 1});
                                    const scene::Vec3 dir = scene::Normalized(far - eye);
                                    const VolumeHit hit = BruteForceHit(shown, eye, dir);
                                    // A pixel no ray hits must hold this value, the default
                                    // style's background as written to the picture; misses are
                                    // compared even with fog on.
                                    uint32_t expected = 0xFFC0C0C0u;
                                    if (hit.I >= 0) {
                                        ++hits;
                                        expected = view.Shade(hit, dir, style);
                                        // The hit cell is packed as i x 100 + j x 10 + k, which
                                        // tells cells apart because every index here is one digit
                                        // below 9; Axis must then name the same entry face.
                                        const VolumeHit cast = view.Cast(eye, dir);
                                        EXPECT_EQ(cast.I * 100 + cast.J * 10 + cast.K, hit.I * 100 + hit.J * 10 + hit.K)
                                            << x << "," << y;
                                        EXPECT_EQ(cast.Axis, hit.Axis) << x << "," << y;
                                    }
                                    if (fog && hit.I >= 0) {
                                        // Fog only darkens toward the background: compare without it.
                                        continue;
                                    }
                                    differing += picture[std::size_t(y * W + x)] != expected;
                                }
                            EXPECT_EQ(differing, 0);
                            // Only the random fill, with a slice whose third index starts at 0
                            // (the full cube and the inner box) and a scheme showing live bytes,
                            // must light more than 50 of the 1200 pixels.
                            if (std::string(c.what) == "random" && slice.Min[2] == 0 &&
                                scheme != ColourScheme::ColorAll) {
                                EXPECT_GT(hits, 50);
                            }
                        }
        }
}

TEST(VolumeView, OccupancyGridNeverSkipsAShownCell)
{
    const int S = 37; // blocks that do not divide the edge
    // Both fills make about 30% of the covered cells live, with a few set to 2; the percent only
    // picks the seed and whether just i < 12 is filled.
    for (int percent : {1, 30}) {
        platform::Random random{5};
        ca3d::Universe3D u(random);
        u.SetMaxIndex(S - 1);
        std::mt19937 draw(percent);
        // The sparse universe lives in a slab of low first indices only.
        for (int i = 0; i < (percent == 1 ? 12 : S); ++i)
            for (int j = 0; j < S; ++j)
                for (int k = 0; k < S; ++k)
                    u.Cell(i, j, k) = draw() % 100 < 30u ? 1 : (draw() % 40 == 0 ? 2 : 0);
        u.StepConway(); // marks, and cells that moved on
        const SliceBounds slices[] = {{{0, 0, 0}, {S - 1, S - 1, S - 1}}, {{3, 9, 17}, {30, 33, 20}}};
        for (const SliceBounds& slice : slices)
            for (ColourScheme scheme : {ColourScheme::TwoTone, ColourScheme::ColorAll}) {
                SCOPED_TRACE(std::to_string(percent) + "% slice " + std::to_string(slice.Min[0]) + " scheme " +
                             std::to_string(int(scheme)));
                VolumeView view;
                view.Build(u.Cells().data(), u.Marks().data(), S, slice, scheme);
                // Starts inverted, Min above Max, so the first shown cell sets both ends on every
                // axis.
                SliceBounds tight{{S, S, S}, {-1, -1, -1}};
                int shown = 0;
                for (int i = 0; i < S; ++i)
                    for (int j = 0; j < S; ++j)
                        for (int k = 0; k < S; ++k) {
                            if (!ShowsIn(u, scheme, slice, i, j, k))
                                continue;
                            ++shown;
                            const int at[3] = {i, j, k};
                            for (int a = 0; a < 3; ++a) {
                                tight.Min[a] = std::min(tight.Min[a], at[a]);
                                tight.Max[a] = std::max(tight.Max[a], at[a]);
                            }
                            // Blocks are 8 cells a side, so with an edge of 37 the last block
                            // holds only indices 32..36.
                            ASSERT_TRUE(view.BlockOccupied(i / 8, j / 8, k / 8)) << i << "," << j << "," << k;
                            // A ray from far away straight at the cell finds it, or a cell before it.
                            const scene::Vec3 centre{double(k), double(j), double(i)};
                            for (const scene::Vec3& from :
                                 {scene::Vec3{-50.3, -41.7, -60.1}, scene::Vec3{90.2, 70.9, -30.4}}) {
                                // The cell centre is the scene point (k, j, i); the two eyes lie
                                // outside the cube on different sides.
                                const scene::Vec3 dir = scene::Normalized(centre - from);
                                const VolumeHit hit = view.Cast(from, dir);
                                ASSERT_GE(hit.I, 0) << i << "," << j << "," << k;
                                // T is the distance along the unit direction to the first face
                                // met; the target's own entry face lies before its centre, so a
                                // larger T would mean the cell was passed over.
                                EXPECT_LE(hit.T, scene::Length(centre - from)) << i << "," << j << "," << k;
                            }
                        }
                ASSERT_GT(shown, 0);
                for (int a = 0; a < 3; ++a) {
                    // ShownBox is the tight box of shown cells, in (i, j, k) order.
                    EXPECT_EQ(view.ShownBox().Min[a], tight.Min[a]);
                    EXPECT_EQ(view.ShownBox().Max[a], tight.Max[a]);
                }
                // And a block with nothing shown is marked empty.
                int emptyBlocks = 0;
                for (int bi = 0; bi < view.Blocks(); ++bi)
                    for (int bj = 0; bj < view.Blocks(); ++bj)
                        for (int bk = 0; bk < view.Blocks(); ++bk)
                            emptyBlocks += !view.BlockOccupied(bi, bj, bk);
                // Before the step the cells fill only i < 12, so the cube has blocks far from that
                // slab with nothing in them; the dense fill may leave none.
                if (percent == 1) {
                    EXPECT_GT(emptyBlocks, 0); // the sparse universe has room to skip
                }
            }
    }
}

TEST(VolumeView, AnEmptyUniverseOrSliceDrawsOnlyTheBackground)
{
    platform::Random random{5};
    ca3d::Universe3D u(random);
    u.SetMaxIndex(9);
    u.Cell(5, 5, 5) = 1;
    scene::Dummy target;
    scene::Camera camera;
    camera.target = &target;
    camera.position = {30, 20, 25};
    camera.AimAtTarget();
    VolumeStyle style;
    style.Background = 0x112233;
    // The first slice ends at i = 4, before the one live cell at i = 5; the second has Min 6 above
    // Max 2 and so holds nothing.
    for (const SliceBounds& slice : {SliceBounds{{0, 0, 0}, {4, 9, 9}}, SliceBounds{{6, 0, 0}, {2, 9, 9}}}) {
        VolumeView view;
        view.Build(u.Cells().data(), u.Marks().data(), 10, slice, ColourScheme::TwoTone);
        EXPECT_TRUE(view.Empty());
        std::vector<uint32_t> picture(16 * 12, 0);
        view.Render(camera, 16, 12, style, picture.data());
        // Every pixel is the background in the picture's byte order: top byte full and the two
        // outer colour bytes of 0x112233 swapped, the same layout the light test builds.
        for (uint32_t p : picture)
            EXPECT_EQ(p, 0xFF332211u);
    }
}

} // namespace

namespace {

// Fit View: every corner of the box lands inside the picture and between the
// near and the far plane, from any direction, for the whole universe and for
// small boxes of live cells off its middle.
TEST(UniverseSceneFit, EveryCornerOfTheBoxIsInsideTheFrustum)
{
    // The whole 512 cube, a 10 cube at the origin, a thin box across many j, and a short row on
    // the far faces at j = 0, k = 511.
    const SliceBounds boxes[] = {{{0, 0, 0}, {511, 511, 511}},
                                 {{0, 0, 0}, {9, 9, 9}},
                                 {{3, 200, 7}, {3, 260, 40}},
                                 {{500, 0, 511}, {511, 0, 511}}};
    const std::pair<double, double> turns[] = {{0, 0}, {35, 80}, {-60, 200}, {89, 10}};
    const std::pair<int, int> sizes[] = {{800, 600}, {300, 700}};
    for (const SliceBounds& box : boxes)
        for (auto [pitch, turn] : turns)
            for (auto [w, h] : sizes) {
                SCOPED_TRACE(std::to_string(box.Max[0]) + " turn " + std::to_string(turn) + " " + std::to_string(w));
                ca3d::UniverseScene view;
                view.ResetView();
                // Orbit turns the reset camera by the pitch and turn, so the fit starts from
                // different sides, and a lens of 80 replaces the reset one.
                view.mainCam->Orbit(pitch, turn);
                view.mainCam->focalLength = 80;
                view.FitView(box, w, h, 512);
                const scene::Mat4 vp = view.mainCam->ProjectionMatrix(w, h) * view.mainCam->ViewMatrix();
                double widest = 0;
                for (int c = 0; c < 8; ++c) {
                    // Bits 0, 1 and 2 of c pick the high or low end on scene x, y and z, which are
                    // indices k, j and i; the half cell added reaches the outer faces of the end
                    // cells.
                    const scene::Vec3 corner{(c & 1 ? box.Max[2] + 0.5 : box.Min[2] - 0.5),
                                             (c & 2 ? box.Max[1] + 0.5 : box.Min[1] - 0.5),
                                             (c & 4 ? box.Max[0] + 0.5 : box.Min[0] - 0.5)};
                    const auto clip = vp.TransformHomogeneous(corner);
                    // clip[3] is w; a positive w puts the corner in front of the camera, so the
                    // divide below keeps its sign.
                    ASSERT_GT(clip[3], 0);
                    for (int a = 0; a < 3; ++a) {
                        // After the divide, a value within 1 on x and y is inside the picture, and
                        // on z between the near and far planes.
                        EXPECT_LE(std::abs(clip[a] / clip[3]), 1.0) << "corner " << c << " axis " << a;
                    }
                    widest = std::max({widest, std::abs(clip[0] / clip[3]), std::abs(clip[1] / clip[3])});
                }
                // Only the whole cube must also reach beyond 0.4 of the half width or height.
                if (box.Max[0] == 511 && box.Min[0] == 0) {
                    EXPECT_GT(widest, 0.4); // and the universe fills a good part of the picture
                }
            }
}

} // namespace

namespace {

// The plain march: cell by cell through the whole universe from where the ray
// enters it, no block skipped, no part of the picture left out.
VolumeHit PlainMarch(const std::vector<uint8_t>& shows, int S, const scene::Vec3& eye, const scene::Vec3& dir)
{
    // As in BruteForceHit, the half-cell shift puts cell (i, j, k) over [k, k+1] x [j, j+1] x [i,
    // i+1].
    const double o[3] = {eye.x + 0.5, eye.y + 0.5, eye.z + 0.5};
    const double d[3] = {dir.x, dir.y, dir.z};
    // The interval starts at 0, not at the entry, so a ray from an eye inside the cube starts in
    // the eye's own cell.
    double in = 0, out = std::numeric_limits<double>::infinity();
    for (int a = 0; a < 3; ++a) {
        // A ray parallel to an axis misses unless its origin lies within that axis's span 0..S.
        if (d[a] == 0) {
            if (o[a] < 0 || o[a] > S)
                return {};
            continue;
        }
        double t0 = (0 - o[a]) / d[a], t1 = (S - o[a]) / d[a];
        if (t0 > t1)
            std::swap(t0, t1);
        in = std::max(in, t0);
        out = std::min(out, t1);
    }
    if (in > out)
        return {};
    int v[3], step[3];
    double tMax[3], tDelta[3];
    for (int a = 0; a < 3; ++a) {
        // The start point is pushed a hair past the entry, 1e-9 scaled by (1 + in), so floor lands
        // in the cell being entered rather than the one before the face; the clamp keeps an origin
        // on the far face inside the grid.
        v[a] = std::clamp(static_cast<int>(std::floor(o[a] + d[a] * (in + 1e-9 * (1 + in)))), 0, S - 1);
        step[a] = d[a] > 0 ? 1 : -1;
        tDelta[a] = d[a] == 0 ? std::numeric_limits<double>::infinity() : std::abs(1 / d[a]);
        // tMax is the time the ray next crosses a cell wall on each axis and tDelta the time to
        // cross one cell; a zero part never crosses.
        tMax[a] = d[a] == 0 ? std::numeric_limits<double>::infinity() : ((d[a] > 0 ? v[a] + 1 : v[a]) - o[a]) / d[a];
    }
    while (true) {
        // v holds scene order (x, y, z), so i is v[2] and k is v[0].
        const int i = v[2], j = v[1], k = v[0];
        if (shows[(std::size_t(i) * S + j) * S + k]) {
            // The entry face: the axis whose near plane is crossed last.
            VolumeHit hit{i, j, k, -std::numeric_limits<double>::infinity(), 0};
            for (int a = 0; a < 3; ++a) {
                if (d[a] == 0)
                    continue;
                // The time of each near face crossing; the largest is the entry face, and when the
                // eye starts inside the hit cell T comes out negative.
                const double t = ((d[a] > 0 ? v[a] : v[a] + 1) - o[a]) / d[a];
                if (t > hit.T) {
                    hit.T = t;
                    hit.Axis = a;
                }
            }
            return hit;
        }
        // Steps along the axis whose wall comes first; on a tie the later axis goes, as the
        // comparisons are strict.
        const int a = tMax[0] < tMax[1] ? (tMax[0] < tMax[2] ? 0 : 2) : (tMax[1] < tMax[2] ? 1 : 2);
        v[a] += step[a];
        // Leaving the grid, or passing the exit time, ends the march with no hit.
        if (v[a] < 0 || v[a] >= S || tMax[a] > out)
            return {};
        tMax[a] += tDelta[a];
    }
}

// Skipping empty space (the box of shown cells, empty blocks, pixels no shown
// cell or block can cover) leaves the picture as the plain march draws it:
// a few cells (each laid on the picture), more scattered cells (blocks laid
// on the picture), a corner cluster, a thin sheet, a dense soup (the box
// alone), from outside and from inside the universe.
TEST(VolumeView, SkippingEmptySpaceDrawsThePlainMarchsPicture)
{
    const int S = 37;
    struct Universe {
        const char* what;
        std::function<bool(int, int, int, std::mt19937&)> alive;
    };
    // Of 37^3 = 50653 cells, one in 5000 gives about 10 live cells and one in 400 about 127; the
    // cluster, sheet and faces test runs of cells along single axes and on the cube's boundary.
    const Universe universes[] = {
        {"few cells", [](int, int, int, std::mt19937& r) { return r() % 5000 == 0; }},
        {"scattered", [](int, int, int, std::mt19937& r) { return r() % 400 == 0; }},
        {"corner cluster", [](int i, int j, int k, std::mt19937& r) { return i < 6 && j > 30 && k < 9 && r() % 3; }},
        {"sheet", [](int i, int j, int k, std::mt19937&) { return j == 17 && (i + k) % 3 != 0; }},
        {"soup", [](int, int, int, std::mt19937& r) { return r() % 3 == 0; }},
        {"edges only", [](int i, int, int k, std::mt19937& r) { return (i == 0 || k == 36) && r() % 7 == 0; }},
    };
    const SliceBounds slices[] = {{{0, 0, 0}, {S - 1, S - 1, S - 1}}, {{3, 5, 9}, {30, 33, 20}}};
    // The last eye, (17.2, 16.9, 19.4), lies inside the 0..37 cube, so those rays start among the
    // cells.
    const scene::Vec3 eyes[] = {{71.3, 57.9, 83.4}, {-40.2, 20.7, -35.1}, {18.3, 40.1, -60.7}, {17.2, 16.9, 19.4}};
    const int W = 64, H = 48;
    for (const Universe& u : universes) {
        std::mt19937 draw(7);
        // Marks stay zero, as every universe here is drawn under ColorRgb.
        std::vector<uint8_t> cells(std::size_t(S) * S * S, 0), marks(cells.size(), 0);
        for (int i = 0; i < S; ++i)
            for (int j = 0; j < S; ++j)
                for (int k = 0; k < S; ++k)
                    cells[(std::size_t(i) * S + j) * S + k] = u.alive(i, j, k, draw) ? 1 : 0;
        for (const SliceBounds& slice : slices) {
            // shows copies the cell bytes inside the slice only, the same cells the view is built
            // to show.
            std::vector<uint8_t> shows(cells.size(), 0);
            for (int i = slice.Min[0]; i <= slice.Max[0]; ++i)
                for (int j = slice.Min[1]; j <= slice.Max[1]; ++j)
                    for (int k = slice.Min[2]; k <= slice.Max[2]; ++k)
                        shows[(std::size_t(i) * S + j) * S + k] = cells[(std::size_t(i) * S + j) * S + k];
            VolumeView view;
            view.Build(cells.data(), marks.data(), S, slice, ColourScheme::ColorRgb);
            for (const scene::Vec3& eye : eyes) {
                SCOPED_TRACE(std::string(u.what) + " slice " + std::to_string(slice.Min[0]) + " eye " +
                             std::to_string(eye.x));
                scene::Dummy target;
                target.position = {18, 18, 18};
                scene::Camera camera;
                camera.target = &target;
                camera.position = eye;
                camera.SetOrientation({0, 1, 0}, {0, 0, 1});
                camera.AimAtTarget();
                camera.focalLength = 35;
                VolumeStyle style;
                style.Scheme = ColourScheme::ColorRgb;
                style.Light = {60, 80, -20};
                std::vector<uint32_t> picture(W * H, 0);
                view.Render(camera, W, H, style, picture.data(), 2);
                const scene::Mat4 inverse = (camera.ProjectionMatrix(W, H) * camera.ViewMatrix()).Inverse();
                int differing = 0, hits = 0;
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < W; ++x) {
                        const scene::Vec3 far =
                            inverse.TransformPoint({2 * (x + 0.5) / W - 1, 1 - 2 * (y + 0.5) / H, 1});
                        const scene::Vec3 dir = scene::Normalized(far - eye);
                        const VolumeHit hit = PlainMarch(shows, S, eye, dir);
                        uint32_t expected = 0xFFC0C0C0u;
                        if (hit.I >= 0) {
                            ++hits;
                            expected = view.Shade(hit, dir, style);
                        }
                        if (picture[std::size_t(y * W + x)] != expected) {
                            ++differing;
                            ADD_FAILURE() << "pixel " << x << "," << y << " plain march hit " << hit.I << "," << hit.J
                                          << "," << hit.K;
                        }
                        // Stops the whole test after six bad pixels, so one faulty case does not
                        // flood the output.
                        if (differing > 5)
                            return;
                    }
                EXPECT_EQ(differing, 0);
                const std::string what = u.what;
                // Only the dense universes seen from the first eye must light more than 20 pixels.
                if ((what == "soup" || what == "sheet") && eye.x > 70) {
                    EXPECT_GT(hits, 20); // the universe is in the picture
                }
            }
        }
    }
}

} // namespace

namespace {

using Instructions = VolumeView::Instructions;

// Lists the instruction sets this machine supports in the order Plain, Sse2, Avx2, so back() is
// the widest one available.
std::vector<Instructions> SupportedInstructions()
{
    std::vector<Instructions> all;
    for (Instructions i : {Instructions::Plain, Instructions::Sse2, Instructions::Avx2})
        if (VolumeView::Supports(i))
            all.push_back(i);
    return all;
}

// Every way of turning rows into bits (a byte, 16 or 32 at a time, the
// last word of a row cut short, one thread or several taking planes of
// blocks) finds exactly the shown cells, blocks and box the cells give:
// universes whose edge is and is not a multiple of 64, slice boxes that start
// and end inside a word, single planes and rows, boxes at the universe's far
// edges, marks under "Color All" (bytes 2..4 show, 1 and 5 do not). The
// largest universe is large enough to be shared between threads.
TEST(VolumeView, EveryRowScanFindsTheShownCellsBlocksAndBox)
{
    struct Universe {
        int edge;
        const char* what;
    };
    // Edges straddle both sizes that matter: 8 for blocks and 64 for a word of row bits, with 63,
    // 65 and 129 leaving a partial last word.
    const Universe universes[] = {{1, "one cell"}, {8, "one block"},          {63, "short of a word"},
                                  {64, "a word"},  {65, "a word and a cell"}, {129, "two words and a cell"}};
    // Each instruction set on one thread, and the widest on several.
    std::vector<std::pair<Instructions, int>> ways;
    for (Instructions instructions : SupportedInstructions())
        ways.push_back({instructions, 1});
    // Only the widest set is tried on 2 and 5 threads.
    ways.push_back({SupportedInstructions().back(), 2});
    ways.push_back({SupportedInstructions().back(), 5});
    for (const Universe& u : universes) {
        const int S = u.edge;
        std::vector<uint8_t> cells(std::size_t(S) * S * S), marks(cells.size());
        std::mt19937 draw(S);
        for (std::size_t n = 0; n < cells.size(); ++n) {
            // About a third of the cells are 1 and some of the rest 2, which TwoTone must not
            // show; marks run 0..5 so ColorAll sees bytes on both sides of 2..4.
            cells[n] = draw() % 3 == 0 ? 1 : (draw() % 5 == 0 ? 2 : 0);
            marks[n] = static_cast<uint8_t>(draw() % 6);
        }
        // The far corner cell shows, so that the last byte of the last row counts.
        cells.back() = 1;
        marks.back() = 4;
        // k1 is 1 except in the one-cell cube, where every index is 0.
        const int m = S - 1, k1 = std::min(1, m);
        // For 129 the plane's k range starts at 128 - 70 = 58, inside the first word; the row
        // slice runs from k = 1 to m - 1, so it starts and ends inside a word.
        std::vector<SliceBounds> slices = {
            {{-5, -5, -5}, {S + 5, S + 5, S + 5}},             // wider than the universe
            {{m / 3, m / 4, m / 2}, {m, m, m}},                // to the far edges
            {{m / 2, 0, std::max(0, m - 70)}, {m / 2, m, m}},  // one plane, a word boundary inside
            {{0, m / 2, k1}, {m, m / 2, std::max(k1, m - 1)}}, // one row per plane
        };
        if (S > 100)
            slices.resize(2); // the checks take their time
        for (const SliceBounds& slice : slices)
            for (ColourScheme scheme : {ColourScheme::TwoTone, ColourScheme::ColorAll}) {
                // What the view should find.
                const auto& source = scheme == ColourScheme::ColorAll ? marks : cells;
                std::vector<uint8_t> shows(cells.size(), 0);
                SliceBounds tight{{S, S, S}, {-1, -1, -1}};
                // Blocks per edge, rounded up: 63 gives 8, 65 gives 9, 129 gives 17.
                const int B = (S + 7) / 8;
                std::vector<uint8_t> blocks(std::size_t(B) * B * B, 0);
                // The expected scan clamps the slice to 0..m, as Build must for the slice wider
                // than the cube.
                for (int i = std::max(0, slice.Min[0]); i <= std::min(m, slice.Max[0]); ++i)
                    for (int j = std::max(0, slice.Min[1]); j <= std::min(m, slice.Max[1]); ++j)
                        for (int k = std::max(0, slice.Min[2]); k <= std::min(m, slice.Max[2]); ++k) {
                            const std::size_t at = (std::size_t(i) * S + j) * S + k;
                            // Under ColorAll mark bytes 2..4 show; otherwise only a cell byte of
                            // exactly 1.
                            if (scheme == ColourScheme::ColorAll ? source[at] < 2 || source[at] > 4 : source[at] != 1)
                                continue;
                            shows[at] = 1;
                            const int index[3] = {i, j, k};
                            for (int a = 0; a < 3; ++a) {
                                tight.Min[a] = std::min(tight.Min[a], index[a]);
                                tight.Max[a] = std::max(tight.Max[a], index[a]);
                            }
                            blocks[(std::size_t(i / 8) * B + j / 8) * B + k / 8] = 1;
                        }
                for (const auto& [instructions, threads] : ways) {
                    SCOPED_TRACE(std::string(u.what) + " slice " + std::to_string(slice.Min[0]) + "," +
                                 std::to_string(slice.Min[1]) + "," + std::to_string(slice.Min[2]) + " scheme " +
                                 std::to_string(int(scheme)) + " instructions " + std::to_string(int(instructions)) +
                                 " threads " + std::to_string(threads));
                    VolumeView view;
                    ASSERT_TRUE(view.UseInstructions(instructions));
                    view.Build(cells.data(), marks.data(), S, slice, scheme, threads);
                    ASSERT_EQ(view.Blocks(), B);
                    int wrong = 0;
                    // Every mismatch is counted, but only the first three are reported.
                    for (int i = 0; i < S; ++i)
                        for (int j = 0; j < S; ++j)
                            for (int k = 0; k < S; ++k)
                                if (view.Shows(i, j, k) != (shows[(std::size_t(i) * S + j) * S + k] != 0) &&
                                    ++wrong <= 3) {
                                    ADD_FAILURE() << "cell " << i << "," << j << "," << k;
                                }
                    EXPECT_EQ(wrong, 0);
                    int64_t occupied = 0;
                    for (int bi = 0; bi < B; ++bi)
                        for (int bj = 0; bj < B; ++bj)
                            for (int bk = 0; bk < B; ++bk) {
                                const bool expected = blocks[(std::size_t(bi) * B + bj) * B + bk] != 0;
                                occupied += expected;
                                EXPECT_EQ(view.BlockOccupied(bi, bj, bk), expected)
                                    << "block " << bi << "," << bj << "," << bk;
                            }
                    // The count of occupied blocks must match the block-by-block expectation.
                    EXPECT_EQ(view.OccupiedBlocks(), occupied);
                    ASSERT_FALSE(view.Empty());
                    for (int a = 0; a < 3; ++a) {
                        EXPECT_EQ(view.ShownBox().Min[a], tight.Min[a]) << "axis " << a;
                        EXPECT_EQ(view.ShownBox().Max[a], tight.Max[a]) << "axis " << a;
                    }
                }
            }
    }
}

// Sharing the rows of a picture between threads, and working the rays'
// directions four at a time, leave every pixel as one thread working them
// one at a time draws it; so does drawing on two threads at once, each with
// its own view (one of them then works alone). From outside and from inside
// the universe, with fog, few cells (laid on the picture one by one) and a
// soup (the box alone).
TEST(VolumeView, PicturesDoNotDependOnThreadsOrInstructions)
{
    const int S = 40, W = 97, H = 61; // rows that do not divide into chunks, runs of pixels cut short
    struct Scene {
        const char* what;
        int oneIn; // a cell in `oneIn` is alive
        scene::Vec3 eye;
    };
    // The soup is drawn from outside and from inside the cube; one in 3000 leaves about 21 live
    // cells.
    const Scene scenes[] = {{"soup outside", 3, {75.3, 61.2, 88.9}},
                            {"soup inside", 3, {19.1, 20.3, 18.7}},
                            {"few cells", 3000, {-30.5, 50.2, 70.4}}};
    // Builds and draws one picture, passing cells as both cells and marks, with the same thread
    // count to Build and Render.
    const auto draw = [&](const Scene& s, const std::vector<uint8_t>& cells, Instructions instructions, int threads) {
        VolumeView view;
        EXPECT_TRUE(view.UseInstructions(instructions));
        view.Build(cells.data(), cells.data(), S, SliceBounds{{0, 0, 0}, {S - 1, S - 1, S - 1}}, ColourScheme::ColorRgb,
                   threads);
        scene::Dummy target;
        target.position = {20, 20, 20};
        scene::Camera camera;
        camera.target = &target;
        camera.position = s.eye;
        camera.SetOrientation({0, 1, 0}, {0, 0, 1});
        camera.AimAtTarget();
        camera.focalLength = 30;
        VolumeStyle style;
        style.Scheme = ColourScheme::ColorRgb;
        style.Fog = true;
        style.Light = {-20, 90, 45};
        std::vector<uint32_t> picture(W * H, 0);
        view.Render(camera, W, H, style, picture.data(), threads);
        return picture;
    };
    for (const Scene& s : scenes) {
        SCOPED_TRACE(s.what);
        std::mt19937 random(17);
        std::vector<uint8_t> cells(std::size_t(S) * S * S);
        for (auto& cell : cells)
            cell = random() % s.oneIn == 0;
        // The reference picture: plain instructions on one thread.
        const std::vector<uint32_t> plain = draw(s, cells, Instructions::Plain, 1);
        // If every pixel equalled the first one, the picture would be blank and the comparisons
        // below would prove nothing.
        EXPECT_NE(std::count(plain.begin(), plain.end(), plain[0]), W * H); // something is drawn
        for (Instructions instructions : SupportedInstructions())
            for (int threads : {1, 2, 3, 16}) {
                SCOPED_TRACE("instructions " + std::to_string(int(instructions)) + " threads " +
                             std::to_string(threads));
                // Exact equality pixel for pixel, with fog on, so no part of the shading may
                // depend on how the work is split.
                EXPECT_TRUE(draw(s, cells, instructions, threads) == plain);
            }
        std::vector<uint32_t> first, second;
        // Two draws at once, each on its own view with two threads, must both give the reference
        // picture.
        std::thread other([&] { second = draw(s, cells, SupportedInstructions().back(), 2); });
        first = draw(s, cells, SupportedInstructions().back(), 2);
        other.join();
        EXPECT_TRUE(first == plain);
        EXPECT_TRUE(second == plain);
    }
}

// A light standing on the very face a ray meets gives that face no
// direction to be lit from: the face keeps its base shade, whichever
// instructions shade it.
TEST(VolumeView, ALightOnAFaceLeavesItsBaseShade)
{
    const int S = 8;
    std::vector<uint8_t> cells(std::size_t(S) * S * S, 0);
    cells[(std::size_t(2) * S + 3) * S + 4] = 1; // cell [2][3][4]: scene point (4, 3, 2)
    scene::Dummy target;
    target.position = {4, 3, 2};
    scene::Camera camera;
    camera.target = &target;
    camera.position = {-20, 3.2, 2.1}; // looking along +x: the face x = 3.5 faces the camera
    camera.SetOrientation({0, 1, 0}, {0, 0, 1});
    camera.AimAtTarget();
    VolumeStyle style;
    style.Scheme = ColourScheme::TwoTone;
    style.Colours = Colours;
    style.Light = {3.5, 3, 2}; // the face's centre
    const uint32_t base = Colours.Full;
    // Scales one byte of the base colour, chosen by shift, by style.Base and rounds it: the shade
    // a face keeps with no direction to be lit from.
    const auto channel = [&](int shift) {
        return static_cast<uint32_t>(std::lround(double(base >> shift & 0xFF) * style.Base));
    };
    // The bytes at shifts 0 and 16 trade places in the pixel and the top byte is set, the layout
    // seen for the background.
    const uint32_t expected = 0xFF000000u | channel(0) << 16 | channel(8) << 8 | channel(16);
    for (Instructions instructions : SupportedInstructions()) {
        SCOPED_TRACE(int(instructions));
        VolumeView view;
        ASSERT_TRUE(view.UseInstructions(instructions));
        view.Build(cells.data(), cells.data(), S, SliceBounds{{0, 0, 0}, {S - 1, S - 1, S - 1}}, ColourScheme::TwoTone);
        std::vector<uint32_t> picture(33 * 25, 0);
        view.Render(camera, 33, 25, style, picture.data());
        EXPECT_EQ(picture[std::size_t(12 * 33 + 16)], expected); // the middle pixel sees the face
    }
}

} // namespace
