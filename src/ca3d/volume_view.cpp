#include "ca3d/volume_view.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ca3d {

namespace {

constexpr uint8_t SurvivorMark = 2, CrowdedMark = 4;
constexpr double Infinity = std::numeric_limits<double>::infinity();

inline bool ShowsByte(uint8_t value, bool byMark)
{
    return byMark ? static_cast<uint8_t>(value - SurvivorMark) <= CrowdedMark - SurvivorMark : value == 1;
}

// Bit n set when row[n] shows (n = 0..15); 16 bytes must be readable.
inline unsigned ShownMask16(const uint8_t* row, bool byMark)
{
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
    __m128i hit;
    if (byMark) {
        const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(SurvivorMark)));
        hit = _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(static_cast<char>(CrowdedMark - SurvivorMark))), d);
    } else {
        hit = _mm_cmpeq_epi8(v, _mm_set1_epi8(1));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(hit));
#else
    unsigned mask = 0;
    for (int n = 0; n < 16; ++n)
        mask |= unsigned(ShowsByte(row[n], byMark)) << n;
    return mask;
#endif
}

// The slab test of the unit box of voxel (x, y, z) (voxel space: the box is
// [x, x+1] x [y, y+1] x [z, z+1]): entry and exit distance and the axis of
// the entry face.
struct Entry {
    double In, Out;
    int Axis;
};
inline Entry EnterBox(const double o[3], const double inv[3], const double lo[3], const double hi[3])
{
    Entry e{-Infinity, Infinity, 0};
    for (int a = 0; a < 3; ++a) {
        double t0 = (lo[a] - o[a]) * inv[a], t1 = (hi[a] - o[a]) * inv[a];
        if (std::isnan(t0) || std::isnan(t1)) { // parallel, on the plane itself
            if (o[a] < lo[a] || o[a] > hi[a])
                return {Infinity, -Infinity, 0};
            continue;
        }
        if (t0 > t1)
            std::swap(t0, t1);
        if (t0 > e.In) {
            e.In = t0;
            e.Axis = a;
        }
        e.Out = std::min(e.Out, t1);
    }
    return e;
}

} // namespace

void VolumeView::Build(const uint8_t* cells, const uint8_t* marks, int edge, const SliceBounds& bounds,
                       ColourScheme scheme)
{
    Clear();
    byMark_ = scheme == ColourScheme::ColorAll;
    source_ = byMark_ ? marks : cells;
    marks_ = marks;
    if (edge <= 0 || !source_)
        return;
    edge_ = edge;
    for (int a = 0; a < 3; ++a) {
        box_.Min[a] = std::max(bounds.Min[a], 0);
        box_.Max[a] = std::min(bounds.Max[a], edge - 1);
        if (box_.Min[a] > box_.Max[a])
            return;
    }
    blocks_ = (edge + BlockEdge - 1) / BlockEdge;
    occupied_.assign(static_cast<std::size_t>(blocks_) * blocks_ * blocks_, 0);
    const auto s = static_cast<std::size_t>(edge);
    const int klo = box_.Min[2], khi = box_.Max[2];
    for (int i = box_.Min[0]; i <= box_.Max[0]; ++i)
        for (int j = box_.Min[1]; j <= box_.Max[1]; ++j) {
            const uint8_t* row = source_ + (static_cast<std::size_t>(i) * s + static_cast<std::size_t>(j)) * s;
            uint8_t* blockRow =
                occupied_.data() + (static_cast<std::size_t>(i / BlockEdge) * blocks_ + j / BlockEdge) * blocks_;
            int first = -1, last = -1;
            for (int k0 = klo & ~(BlockEdge - 1); k0 <= khi; k0 += 16) {
                unsigned mask;
                if (k0 + 16 <= edge) {
                    mask = ShownMask16(row + k0, byMark_);
                } else {
                    mask = 0;
                    for (int n = 0; k0 + n < edge; ++n)
                        mask |= unsigned(ShowsByte(row[k0 + n], byMark_)) << n;
                }
                // Only the bytes inside the slice box.
                if (k0 < klo)
                    mask &= ~0u << (klo - k0);
                if (khi - k0 < 15)
                    mask &= (2u << (khi - k0)) - 1;
                if (!mask)
                    continue;
                if (mask & 0xFF)
                    blockRow[k0 / BlockEdge] = 1;
                if (mask & 0xFF00)
                    blockRow[k0 / BlockEdge + 1] = 1;
                if (first < 0)
                    first = k0 + __builtin_ctz(mask);
                last = k0 + 31 - __builtin_clz(mask);
            }
            if (first < 0)
                continue;
            if (Empty()) {
                shown_ = {{i, j, first}, {i, j, last}};
            } else {
                shown_.Min[0] = std::min(shown_.Min[0], i);
                shown_.Max[0] = std::max(shown_.Max[0], i);
                shown_.Min[1] = std::min(shown_.Min[1], j);
                shown_.Max[1] = std::max(shown_.Max[1], j);
                shown_.Min[2] = std::min(shown_.Min[2], first);
                shown_.Max[2] = std::max(shown_.Max[2], last);
            }
        }
}

bool VolumeView::BlockOccupied(int bi, int bj, int bk) const
{
    if (bi < 0 || bj < 0 || bk < 0 || bi >= blocks_ || bj >= blocks_ || bk >= blocks_)
        return false;
    return occupied_[(static_cast<std::size_t>(bi) * blocks_ + static_cast<std::size_t>(bj)) * blocks_ +
                     static_cast<std::size_t>(bk)] != 0;
}

bool VolumeView::Shows(int i, int j, int k) const
{
    if (i < box_.Min[0] || i > box_.Max[0] || j < box_.Min[1] || j > box_.Max[1] || k < box_.Min[2] || k > box_.Max[2])
        return false;
    const auto s = static_cast<std::size_t>(edge_);
    return ShowsByte(
        source_[(static_cast<std::size_t>(i) * s + static_cast<std::size_t>(j)) * s + static_cast<std::size_t>(k)],
        byMark_);
}

VolumeHit VolumeView::Cast(const scene::Vec3& origin, const scene::Vec3& direction) const
{
    VolumeHit none;
    if (Empty())
        return none;
    // Voxel space: x along the third index, y the second, z the first; the
    // cell's box is [k, k+1] x [j, j+1] x [i, i+1].
    const double o[3] = {origin.x + 0.5, origin.y + 0.5, origin.z + 0.5};
    const double d[3] = {direction.x, direction.y, direction.z};
    const double inv[3] = {1 / d[0], 1 / d[1], 1 / d[2]};
    // Axis a of voxel space holds index 2 - a.
    const double lo[3] = {double(shown_.Min[2]), double(shown_.Min[1]), double(shown_.Min[0])};
    const double hi[3] = {double(shown_.Max[2] + 1), double(shown_.Max[1] + 1), double(shown_.Max[0] + 1)};
    const Entry whole = EnterBox(o, inv, lo, hi);
    if (whole.In > whole.Out || whole.Out <= 0)
        return none;
    const double tEnd = whole.Out;
    double t = std::max(whole.In, 0.0);
    int step[3];
    for (int a = 0; a < 3; ++a)
        step[a] = d[a] > 0 ? 1 : -1;
    while (t <= tEnd) {
        // The voxel just past t, held inside the box of shown cells.
        const double nudge = 1e-9 * (1 + t);
        int v[3];
        for (int a = 0; a < 3; ++a)
            v[a] = std::clamp(static_cast<int>(std::floor(o[a] + d[a] * (t + nudge))), int(lo[a]), int(hi[a]) - 1);
        const int b[3] = {v[0] / BlockEdge, v[1] / BlockEdge, v[2] / BlockEdge};
        if (!BlockOccupied(b[2], b[1], b[0])) {
            // Skip the empty block: on to where the ray leaves it.
            double exit = Infinity;
            for (int a = 0; a < 3; ++a) {
                if (d[a] == 0)
                    continue;
                const double plane = (d[a] > 0 ? b[a] + 1 : b[a]) * double(BlockEdge);
                exit = std::min(exit, (plane - o[a]) * inv[a]);
            }
            if (!(exit > t))
                exit = t + nudge; // never stand still
            t = exit;
            continue;
        }
        // Cell by cell through the occupied block.
        double tMax[3], tDelta[3];
        for (int a = 0; a < 3; ++a) {
            if (d[a] == 0) {
                tMax[a] = tDelta[a] = Infinity;
                continue;
            }
            tMax[a] = ((d[a] > 0 ? v[a] + 1 : v[a]) - o[a]) * inv[a];
            tDelta[a] = std::abs(inv[a]);
        }
        while (true) {
            if (Shows(v[2], v[1], v[0])) {
                const double cellLo[3] = {double(v[0]), double(v[1]), double(v[2])};
                const double cellHi[3] = {v[0] + 1.0, v[1] + 1.0, v[2] + 1.0};
                const Entry e = EnterBox(o, inv, cellLo, cellHi);
                return {v[2], v[1], v[0], e.In, e.Axis};
            }
            const int a = tMax[0] < tMax[1] ? (tMax[0] < tMax[2] ? 0 : 2) : (tMax[1] < tMax[2] ? 1 : 2);
            const double next = tMax[a];
            v[a] += step[a];
            tMax[a] += tDelta[a];
            if (next > tEnd || v[a] < int(lo[a]) || v[a] >= int(hi[a]))
                return none;
            if (v[a] / BlockEdge != b[a]) {
                t = std::max(next, t + nudge);
                break;
            }
        }
    }
    return none;
}

uint32_t VolumeView::Shade(const VolumeHit& hit, const scene::Vec3& direction, const VolumeStyle& style) const
{
    const auto s = static_cast<std::size_t>(edge_);
    const uint8_t mark = style.Scheme == ColourScheme::ColorAll && marks_
                             ? marks_[(static_cast<std::size_t>(hit.I) * s + static_cast<std::size_t>(hit.J)) * s +
                                      static_cast<std::size_t>(hit.K)]
                             : 0;
    const uint32_t colour = SchemeColour(style.Scheme, style.Colours, mark, hit.I, hit.J, hit.K, edge_);
    // The face's outward normal looks back along the ray.
    const double d[3] = {direction.x, direction.y, direction.z};
    double n[3] = {0, 0, 0};
    n[hit.Axis] = d[hit.Axis] > 0 ? -1 : 1;
    // The face's centre: the cell's centre half a cell toward the viewer.
    const scene::Vec3 centre{hit.K + n[0] * 0.5, hit.J + n[1] * 0.5, hit.I + n[2] * 0.5};
    const scene::Vec3 toLight = scene::Normalized(style.Light - centre);
    const double cosine = std::max(0.0, n[0] * toLight.x + n[1] * toLight.y + n[2] * toLight.z);
    const double factor = style.Base + style.Diffuse * cosine;
    const auto channel = [&](int shift) {
        const double c = double((colour >> shift) & 0xFF) * factor;
        return static_cast<uint32_t>(std::min(255.0, std::round(c)));
    };
    return 0xFF000000u | channel(0) << 16 | channel(8) << 8 | channel(16);
}

void VolumeView::Render(const scene::Camera& camera, int width, int height, const VolumeStyle& style, uint32_t* pixels,
                        int threads) const
{
    if (width <= 0 || height <= 0 || !pixels)
        return;
    const uint32_t background =
        0xFF000000u | (style.Background & 0xFF) << 16 | (style.Background & 0xFF00) | (style.Background >> 16 & 0xFF);
    const scene::Mat4 inverse = (camera.ProjectionMatrix(width, height) * camera.ViewMatrix()).Inverse();
    const scene::Vec3 eye = camera.AbsolutePosition();
    // The fog runs from the nearest to the farthest reach of the universe.
    const double half = edge_ / 2.0;
    const scene::Vec3 middle{half - 0.5, half - 0.5, half - 0.5};
    const double radius = std::sqrt(3.0) * half;
    const double fogNear = std::max(0.0, scene::Length(middle - eye) - radius);
    const double fogSpan = std::max(1e-9, 2 * radius);
    const uint32_t bg[3] = {background >> 16 & 0xFF, background >> 8 & 0xFF, background & 0xFF};

    const auto renderRows = [&](int first, int stride) {
        for (int y = first; y < height; y += stride) {
            uint32_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
            const double ny = 1 - 2 * (y + 0.5) / height;
            for (int x = 0; x < width; ++x) {
                const double nx = 2 * (x + 0.5) / width - 1;
                const scene::Vec3 far = inverse.TransformPoint({nx, ny, 1});
                const scene::Vec3 direction = scene::Normalized(far - eye);
                const VolumeHit hit = Cast(eye, direction);
                if (hit.I < 0) {
                    row[x] = background;
                    continue;
                }
                uint32_t colour = Shade(hit, direction, style);
                if (style.Fog) {
                    const double f = 0.75 * std::clamp((hit.T - fogNear) / fogSpan, 0.0, 1.0);
                    const auto mix = [&](int shift, uint32_t to) {
                        const double c = double(colour >> shift & 0xFF);
                        return static_cast<uint32_t>(std::lround(c + (double(to) - c) * f)) << shift;
                    };
                    colour = 0xFF000000u | mix(16, bg[0]) | mix(8, bg[1]) | mix(0, bg[2]);
                }
                row[x] = colour;
            }
        }
    };
    threads = std::clamp(threads, 1, 16);
    if (threads == 1 || Empty()) {
        renderRows(0, 1);
        return;
    }
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t)
        workers.emplace_back(renderRows, t, threads);
    renderRows(0, threads);
    for (std::thread& w : workers)
        w.join();
}

} // namespace ca3d
