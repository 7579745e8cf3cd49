#include "ca3d/volume_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VYRE_VOLUME_X86 1
#endif

namespace ca3d {

namespace {

constexpr uint8_t SurvivorMark = 2, CrowdedMark = 4;
constexpr double Infinity = std::numeric_limits<double>::infinity();

inline bool ShowsByte(uint8_t value, bool byMark)
{
    return byMark ? static_cast<uint8_t>(value - SurvivorMark) <= CrowdedMark - SurvivorMark : value == 1;
}

// The bits of row[from, to) that show, bit k % 64 of words[k / 64 - from / 64];
// `from` is a multiple of 64. The words are written whole.
void RowBitsPlain(const uint8_t* row, int from, int to, bool byMark, uint64_t* words)
{
    for (int k0 = from; k0 < to; k0 += 64) {
        uint64_t word = 0;
        const int n = std::min(64, to - k0);
        for (int b = 0; b < n; ++b)
            word |= uint64_t(ShowsByte(row[k0 + b], byMark)) << b;
        *words++ = word;
    }
}

#if defined(VYRE_VOLUME_X86)
// Bit n set when at[n] shows (n = 0..31).
__attribute__((target("avx2"))) inline uint64_t ShownMask32(const uint8_t* at, bool byMark)
{
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    __m256i hit;
    if (byMark) {
        const __m256i d = _mm256_sub_epi8(v, _mm256_set1_epi8(static_cast<char>(SurvivorMark))); // value - 2, unsigned
        hit = _mm256_cmpeq_epi8(_mm256_min_epu8(d, _mm256_set1_epi8(static_cast<char>(CrowdedMark - SurvivorMark))), d);
    } else {
        hit = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(1));
    }
    return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(hit)));
}

__attribute__((target("avx2"))) void RowBitsAvx2(const uint8_t* row, int from, int to, bool byMark, uint64_t* words)
{
    int k0 = from;
    for (; k0 + 64 <= to; k0 += 64)
        *words++ = ShownMask32(row + k0, byMark) | ShownMask32(row + k0 + 32, byMark) << 32;
    if (k0 < to)
        RowBitsPlain(row, k0, to, byMark, words);
}

void RowBitsSse2(const uint8_t* row, int from, int to, bool byMark, uint64_t* words)
{
    const __m128i one = _mm_set1_epi8(1);
    const __m128i two = _mm_set1_epi8(static_cast<char>(SurvivorMark));
    const __m128i span = _mm_set1_epi8(static_cast<char>(CrowdedMark - SurvivorMark));
    const auto mask16 = [&](const uint8_t* at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        __m128i hit;
        if (byMark) {
            const __m128i d = _mm_sub_epi8(v, two);
            hit = _mm_cmpeq_epi8(_mm_min_epu8(d, span), d);
        } else {
            hit = _mm_cmpeq_epi8(v, one);
        }
        return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(hit)));
    };
    int k0 = from;
    for (; k0 + 64 <= to; k0 += 64)
        *words++ =
            mask16(row + k0) | mask16(row + k0 + 16) << 16 | mask16(row + k0 + 32) << 32 | mask16(row + k0 + 48) << 48;
    if (k0 < to)
        RowBitsPlain(row, k0, to, byMark, words);
}
#endif

using RowBitsFunction = void (*)(const uint8_t*, int, int, bool, uint64_t*);

RowBitsFunction ChooseRowBits()
{
#if defined(VYRE_VOLUME_X86)
    if (__builtin_cpu_supports("avx2"))
        return RowBitsAvx2;
    return RowBitsSse2;
#else
    return RowBitsPlain;
#endif
}

// The slab test of a box (voxel space: cell (x, y, z) is [x, x+1] x [y, y+1]
// x [z, z+1]): entry and exit distance and the axis of the entry face.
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

// Few cells: each laid on the picture; few blocks: each block. Counted
// against the picture's pixels.
constexpr int64_t CellsPerPixelShare = 64, BlocksPerPixelShare = 16;
// Build keeps a list of the rows that hold shown cells up to this many.
constexpr std::size_t FewRows = 8192;
// The most pixel visits laying boxes may cost, in pictures' worth of pixels.
constexpr int64_t CoverBudget = 8;

} // namespace

// What one thread of Build finds in its planes.
struct VolumeView::Part {
    int iFrom = 0, iTo = 0; // planes [iFrom, iTo), whole blocks apart from the ends of the box
    SliceBounds shown{{0, 0, 0}, {-1, -1, -1}};
    std::vector<uint64_t> kAny;           // the rows' words or-ed together
    std::vector<std::array<int, 2>> rows; // rows with a shown cell, while there are few
    int64_t occupied = 0;
};

void VolumeView::Build(const uint8_t* cells, const uint8_t* marks, int edge, const SliceBounds& bounds,
                       ColourScheme scheme, int threads)
{
    // The buffers are kept from one generation to the next.
    source_ = marks_ = nullptr;
    edge_ = blocks_ = 0;
    occupiedCount_ = 0;
    shown_ = {{0, 0, 0}, {-1, -1, -1}};
    box_ = {};
    byMark_ = scheme == ColourScheme::ColorAll;
    source_ = byMark_ ? marks : cells;
    marks_ = marks;
    if (edge <= 0 || !source_)
        return;
    edge_ = edge;
    for (int a = 0; a < 3; ++a) {
        box_.Min[a] = std::max(bounds.Min[a], 0);
        box_.Max[a] = std::min(bounds.Max[a], edge - 1);
        if (box_.Min[a] > box_.Max[a]) {
            box_ = {};
            return;
        }
    }
    blocks_ = (edge + BlockEdge - 1) / BlockEdge;
    occupied_.assign(
        static_cast<std::size_t>(blocks_) * static_cast<std::size_t>(blocks_) * static_cast<std::size_t>(blocks_), 0);
    wordBase_ = box_.Min[2] >> 6;
    rowWords_ = (box_.Max[2] >> 6) - wordBase_ + 1;
    spanJ_ = box_.Max[1] - box_.Min[1] + 1;
    const std::size_t rows = static_cast<std::size_t>(box_.Max[0] - box_.Min[0] + 1) * static_cast<std::size_t>(spanJ_);
    bits_.resize(rows * static_cast<std::size_t>(rowWords_));

    // The planes are shared out in whole blocks, so that no two threads
    // write the same block's flag.
    const int64_t cellsInBox = static_cast<int64_t>(rows) * (box_.Max[2] - box_.Min[2] + 1);
    const int firstBlock = box_.Min[0] / BlockEdge, lastBlock = box_.Max[0] / BlockEdge;
    threads = cellsInBox < (int64_t{1} << 21) ? 1 : std::clamp(threads, 1, std::min(16, lastBlock - firstBlock + 1));
    std::vector<Part> parts(static_cast<std::size_t>(threads));
    for (int t = 0; t < threads; ++t) {
        const int b0 = firstBlock + (lastBlock - firstBlock + 1) * t / threads;
        const int b1 = firstBlock + (lastBlock - firstBlock + 1) * (t + 1) / threads;
        parts[std::size_t(t)].iFrom = std::max(b0 * BlockEdge, box_.Min[0]);
        parts[std::size_t(t)].iTo = std::min(b1 * BlockEdge, box_.Max[0] + 1);
    }
    if (threads == 1) {
        BuildPart(parts[0]);
    } else {
        std::vector<std::thread> workers;
        for (int t = 1; t < threads; ++t)
            workers.emplace_back([this, &parts, t] { BuildPart(parts[std::size_t(t)]); });
        BuildPart(parts[0]);
        for (std::thread& w : workers)
            w.join();
    }

    std::vector<uint64_t> kAny(static_cast<std::size_t>(rowWords_), 0);
    rows_.clear();
    for (const Part& part : parts) {
        occupiedCount_ += part.occupied;
        if (rows_.size() <= FewRows)
            rows_.insert(rows_.end(), part.rows.begin(), part.rows.end());
        if (part.shown.Min[0] > part.shown.Max[0])
            continue;
        for (std::size_t w = 0; w < kAny.size(); ++w)
            kAny[w] |= part.kAny[w];
        if (Empty()) {
            shown_ = part.shown;
            continue;
        }
        for (int a = 0; a < 2; ++a) {
            shown_.Min[a] = std::min(shown_.Min[a], part.shown.Min[a]);
            shown_.Max[a] = std::max(shown_.Max[a], part.shown.Max[a]);
        }
    }
    if (Empty())
        return;
    for (int w = 0; w < rowWords_; ++w)
        if (kAny[std::size_t(w)]) {
            shown_.Min[2] = (wordBase_ + w) * 64 + __builtin_ctzll(kAny[std::size_t(w)]);
            break;
        }
    for (int w = rowWords_ - 1; w >= 0; --w)
        if (kAny[std::size_t(w)]) {
            shown_.Max[2] = (wordBase_ + w) * 64 + 63 - __builtin_clzll(kAny[std::size_t(w)]);
            break;
        }
}

void VolumeView::BuildPart(Part& part)
{
    static const RowBitsFunction rowBits = ChooseRowBits();
    static_assert(BlockEdge == 8, "a block's row is one byte of a row's word");
    const auto s = static_cast<std::size_t>(edge_);
    const auto B = static_cast<std::size_t>(blocks_);
    const int klo = box_.Min[2], khi = box_.Max[2];
    const int from = wordBase_ * 64, to = khi + 1;
    const uint64_t firstMask = ~uint64_t{0} << (klo & 63);
    const uint64_t lastMask = ~uint64_t{0} >> (63 - (khi & 63));
    const int words = rowWords_;
    const int jb0 = box_.Min[1] / BlockEdge, jBlocks = box_.Max[1] / BlockEdge - jb0 + 1;
    part.kAny.assign(static_cast<std::size_t>(words), 0);
    part.rows.clear();
    // The rows of one plane of blocks or-ed together, per block of rows: a
    // block is occupied when its byte of the word is not 0.
    std::vector<uint64_t> blockRows(static_cast<std::size_t>(jBlocks) * static_cast<std::size_t>(words), 0);
    for (int i = part.iFrom; i < part.iTo; ++i) {
        for (int j = box_.Min[1]; j <= box_.Max[1]; ++j) {
            const uint8_t* row = source_ + (static_cast<std::size_t>(i) * s + static_cast<std::size_t>(j)) * s;
            uint64_t* bits =
                bits_.data() + (static_cast<std::size_t>(i - box_.Min[0]) * static_cast<std::size_t>(spanJ_) +
                                static_cast<std::size_t>(j - box_.Min[1])) *
                                   static_cast<std::size_t>(words);
            rowBits(row, from, to, byMark_, bits);
            bits[0] &= firstMask;
            bits[words - 1] &= lastMask;
            uint64_t any = 0;
            uint64_t* blockRow = blockRows.data() + static_cast<std::size_t>(j / BlockEdge - jb0) * std::size_t(words);
            for (int w = 0; w < words; ++w) {
                any |= bits[w];
                blockRow[w] |= bits[w];
                part.kAny[std::size_t(w)] |= bits[w];
            }
            if (!any)
                continue;
            if (part.rows.size() <= FewRows)
                part.rows.push_back({i, j});
            if (part.shown.Min[0] > part.shown.Max[0]) {
                part.shown = {{i, j, 0}, {i, j, 0}};
            } else {
                part.shown.Min[1] = std::min(part.shown.Min[1], j);
                part.shown.Max[1] = std::max(part.shown.Max[1], j);
                part.shown.Max[0] = i;
            }
        }
        if (i + 1 < part.iTo && (i + 1) % BlockEdge != 0)
            continue;
        // The plane of blocks is complete: its flags.
        uint8_t* flags = occupied_.data() + static_cast<std::size_t>(i / BlockEdge) * B * B;
        for (int jb = 0; jb < jBlocks; ++jb) {
            uint64_t* blockRow = blockRows.data() + static_cast<std::size_t>(jb) * std::size_t(words);
            uint8_t* line = flags + static_cast<std::size_t>(jb0 + jb) * B;
            for (int w = 0; w < words; ++w) {
                uint64_t x = blockRow[w];
                blockRow[w] = 0;
                while (x) {
                    const int byte = __builtin_ctzll(x) / 8;
                    x &= ~(uint64_t{0xFF} << (8 * byte));
                    line[(wordBase_ + w) * 8 + byte] = 1;
                    ++part.occupied;
                }
            }
        }
    }
}

bool VolumeView::BlockOccupied(int bi, int bj, int bk) const
{
    if (bi < 0 || bj < 0 || bk < 0 || bi >= blocks_ || bj >= blocks_ || bk >= blocks_)
        return false;
    return Occupied(bi, bj, bk);
}

VolumeHit VolumeView::Cast(const scene::Vec3& origin, const scene::Vec3& direction) const
{
    return CastBetween(origin, direction, 0, Infinity);
}

VolumeHit VolumeView::CastBetween(const scene::Vec3& origin, const scene::Vec3& direction, double from, double to) const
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
    const int lo[3] = {shown_.Min[2], shown_.Min[1], shown_.Min[0]};
    const int hi[3] = {shown_.Max[2] + 1, shown_.Max[1] + 1, shown_.Max[0] + 1};
    const double loD[3] = {double(lo[0]), double(lo[1]), double(lo[2])};
    const double hiD[3] = {double(hi[0]), double(hi[1]), double(hi[2])};
    const Entry whole = EnterBox(o, inv, loD, hiD);
    if (whole.In > whole.Out || whole.Out <= 0)
        return none;
    const double tEnd = std::min(whole.Out, to);
    double t = std::max({whole.In, 0.0, from});
    int step[3];
    for (int a = 0; a < 3; ++a)
        step[a] = d[a] > 0 ? 1 : -1;
    while (t <= tEnd) {
        // The voxel just past t, held inside the box of shown cells.
        const double nudge = 1e-9 * (1 + t);
        int v[3];
        for (int a = 0; a < 3; ++a)
            v[a] = std::clamp(static_cast<int>(std::floor(o[a] + d[a] * (t + nudge))), lo[a], hi[a] - 1);
        const int b[3] = {v[0] / BlockEdge, v[1] / BlockEdge, v[2] / BlockEdge};
        if (!Occupied(b[2], b[1], b[0])) {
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
        // Cell by cell through the occupied block. The distance to the next
        // plane of each axis is worked out from the cell, not summed up, so
        // that the path is the same wherever the march began.
        double tMax[3];
        for (int a = 0; a < 3; ++a)
            tMax[a] = d[a] == 0 ? Infinity : ((d[a] > 0 ? v[a] + 1 : v[a]) - o[a]) * inv[a];
        while (true) {
            if (RowBits(v[2], v[1])[v[0] >> 6] >> (v[0] & 63) & 1) {
                const double cellLo[3] = {double(v[0]), double(v[1]), double(v[2])};
                const double cellHi[3] = {v[0] + 1.0, v[1] + 1.0, v[2] + 1.0};
                const Entry e = EnterBox(o, inv, cellLo, cellHi);
                return {v[2], v[1], v[0], e.In, e.Axis};
            }
            const int a = tMax[0] < tMax[1] ? (tMax[0] < tMax[2] ? 0 : 2) : (tMax[1] < tMax[2] ? 1 : 2);
            const double next = tMax[a];
            v[a] += step[a];
            if (next > tEnd || v[a] < lo[a] || v[a] >= hi[a])
                return none;
            tMax[a] = ((step[a] > 0 ? v[a] + 1 : v[a]) - o[a]) * inv[a];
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
        // Rounded half away from zero, as std::round would (c >= 0; below
        // one half, c + 0.5 may round up to 1).
        const double c = double((colour >> shift) & 0xFF) * factor;
        return c < 0.5 ? 0u : std::min(255u, static_cast<uint32_t>(c + 0.5));
    };
    return 0xFF000000u | channel(0) << 16 | channel(8) << 8 | channel(16);
}

void VolumeView::CoverPicture(const scene::Mat4& viewProjection, const scene::Vec3& eye, int width, int height,
                              Cover& cover) const
{
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const float none = std::numeric_limits<float>::infinity();
    cover.nearest.assign(pixels, none);
    cover.farthest.resize(pixels); // read only where nearest is set
    const auto& m = viewProjection.m;

    // Lays one box (scene coordinates) on the pixels it can cover; returns
    // the pixels it touched.
    const auto add = [&](const scene::Vec3& lo, const scene::Vec3& hi) -> int64_t {
        // The corners in clip space: the low corner and the three edges.
        const auto base = viewProjection.TransformHomogeneous(lo);
        const scene::Vec3 size = hi - lo;
        double x0 = Infinity, x1 = -Infinity, y0 = Infinity, y1 = -Infinity;
        bool whole = false, inFront = false;
        for (int c = 0; c < 8; ++c) {
            double clip[4];
            for (int r = 0; r < 4; ++r)
                clip[r] = base[std::size_t(r)] + (c & 1 ? m[std::size_t(r)] * size.x : 0) +
                          (c & 2 ? m[std::size_t(4 + r)] * size.y : 0) + (c & 4 ? m[std::size_t(8 + r)] * size.z : 0);
            if (clip[3] <= 1e-6) {
                whole = true; // at or behind the eye's plane: no bounds from it
                continue;
            }
            inFront = true;
            // Pixel coordinates as the rays are cast: pixel x looks through
            // 2 (x + 0.5) / width - 1.
            const double px = (clip[0] / clip[3] + 1) * 0.5 * width - 0.5;
            const double py = (1 - clip[1] / clip[3]) * 0.5 * height - 0.5;
            x0 = std::min(x0, px);
            x1 = std::max(x1, px);
            y0 = std::min(y0, py);
            y1 = std::max(y1, py);
        }
        if (!inFront)
            return 0; // wholly behind the eye: no ray reaches it
        int px0 = 0, px1 = width - 1, py0 = 0, py1 = height - 1;
        if (!whole) {
            // The pixels whose centres lie within the corners' bounds, with a
            // hair of margin for rounding.
            constexpr double Hair = 1e-3;
            if (x1 < -1 || y1 < -1 || x0 > width || y0 > height)
                return 0;
            px0 = std::max(0, static_cast<int>(std::ceil(x0 - Hair)));
            px1 = std::min(width - 1, static_cast<int>(std::floor(x1 + Hair)));
            py0 = std::max(0, static_cast<int>(std::ceil(y0 - Hair)));
            py1 = std::min(height - 1, static_cast<int>(std::floor(y1 + Hair)));
            if (px0 > px1 || py0 > py1)
                return 0;
        }
        // A unit ray from the eye reaches the box no nearer than the box's
        // nearest point and no farther than its farthest corner.
        const scene::Vec3 nearestPoint{std::clamp(eye.x, lo.x, hi.x), std::clamp(eye.y, lo.y, hi.y),
                                       std::clamp(eye.z, lo.z, hi.z)};
        const scene::Vec3 farthestCorner{std::abs(eye.x - lo.x) > std::abs(eye.x - hi.x) ? lo.x : hi.x,
                                         std::abs(eye.y - lo.y) > std::abs(eye.y - hi.y) ? lo.y : hi.y,
                                         std::abs(eye.z - lo.z) > std::abs(eye.z - hi.z) ? lo.z : hi.z};
        double nearest = scene::Length(nearestPoint - eye), farthest = scene::Length(farthestCorner - eye);
        nearest = std::max(0.0, nearest - 1e-6 * (1 + nearest));
        farthest += 1e-6 * (1 + farthest);
        float nearF = static_cast<float>(nearest), farF = static_cast<float>(farthest);
        if (double(nearF) > nearest)
            nearF = std::nextafter(nearF, -none);
        if (double(farF) < farthest)
            farF = std::nextafter(farF, none);
        for (int y = py0; y <= py1; ++y) {
            float* nearRow = cover.nearest.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
            float* farRow = cover.farthest.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
            for (int x = px0; x <= px1; ++x) {
                if (nearRow[x] == none) {
                    nearRow[x] = nearF;
                    farRow[x] = farF;
                } else {
                    nearRow[x] = std::min(nearRow[x], nearF);
                    farRow[x] = std::max(farRow[x], farF);
                }
            }
        }
        return int64_t{px1 - px0 + 1} * (py1 - py0 + 1);
    };
    // Cell [i][j][k] is the unit box around scene point (k, j, i).
    const auto cellBox = [&](int iLo, int jLo, int kLo, int iHi, int jHi, int kHi) {
        return add({kLo - 0.5, jLo - 0.5, iLo - 0.5}, {kHi + 0.5, jHi + 0.5, iHi + 0.5});
    };

    const auto budget = CoverBudget * static_cast<int64_t>(pixels);
    const auto fewCells = static_cast<int64_t>(pixels) / CellsPerPixelShare;
    const auto fewBlocks = static_cast<int64_t>(pixels) / BlocksPerPixelShare;
    const int b0[3] = {shown_.Min[0] / BlockEdge, shown_.Min[1] / BlockEdge, shown_.Min[2] / BlockEdge};
    const int b1[3] = {shown_.Max[0] / BlockEdge, shown_.Max[1] / BlockEdge, shown_.Max[2] / BlockEdge};
    // Visits the occupied blocks (first index outermost) until `visit` says stop.
    const auto eachBlock = [&](const auto& visit) {
        for (int bi = b0[0]; bi <= b1[0]; ++bi)
            for (int bj = b0[1]; bj <= b1[1]; ++bj)
                for (int bk = b0[2]; bk <= b1[2]; ++bk)
                    if (Occupied(bi, bj, bk) && !visit(bi, bj, bk))
                        return false;
        return true;
    };
    const auto restart = [&] { std::fill(cover.nearest.begin(), cover.nearest.end(), none); };

    if (occupiedCount_ <= fewCells && rows_.size() <= FewRows) {
        // The shown cells, if they are few: from the rows that hold them.
        std::vector<std::array<int, 3>> cells;
        bool few = true;
        for (const auto& [i, j] : rows_) {
            const uint64_t* bits = RowBits(i, j);
            for (int w = wordBase_; w < wordBase_ + rowWords_ && few; ++w)
                for (uint64_t x = bits[w]; x && few; x &= x - 1) {
                    cells.push_back({i, j, w * 64 + __builtin_ctzll(x)});
                    few = static_cast<int64_t>(cells.size()) <= fewCells;
                }
            if (!few)
                break;
        }
        if (few) {
            int64_t spent = 0;
            for (const auto& [i, j, k] : cells) {
                spent += cellBox(i, j, k, i, j, k);
                if (spent > budget)
                    break;
            }
            if (spent <= budget)
                return;
            restart();
        }
    }
    if (occupiedCount_ <= fewBlocks) {
        int64_t spent = 0;
        const bool within = eachBlock([&](int bi, int bj, int bk) {
            // The block cut to the box of shown cells.
            spent += cellBox(std::max(bi * BlockEdge, shown_.Min[0]), std::max(bj * BlockEdge, shown_.Min[1]),
                             std::max(bk * BlockEdge, shown_.Min[2]),
                             std::min(bi * BlockEdge + BlockEdge - 1, shown_.Max[0]),
                             std::min(bj * BlockEdge + BlockEdge - 1, shown_.Max[1]),
                             std::min(bk * BlockEdge + BlockEdge - 1, shown_.Max[2]));
            return spent <= budget;
        });
        if (within)
            return;
        restart();
    }
    cellBox(shown_.Min[0], shown_.Min[1], shown_.Min[2], shown_.Max[0], shown_.Max[1], shown_.Max[2]);
}

void VolumeView::Render(const scene::Camera& camera, int width, int height, const VolumeStyle& style, uint32_t* pixels,
                        int threads) const
{
    if (width <= 0 || height <= 0 || !pixels)
        return;
    const uint32_t background =
        0xFF000000u | (style.Background & 0xFF) << 16 | (style.Background & 0xFF00) | (style.Background >> 16 & 0xFF);
    if (Empty()) {
        std::fill(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height), background);
        return;
    }
    const scene::Mat4 viewProjection = camera.ProjectionMatrix(width, height) * camera.ViewMatrix();
    const scene::Mat4 inverse = viewProjection.Inverse();
    const scene::Vec3 eye = camera.AbsolutePosition();
    // The fog runs from the nearest to the farthest reach of the universe.
    const double half = edge_ / 2.0;
    const scene::Vec3 middle{half - 0.5, half - 0.5, half - 0.5};
    const double radius = std::sqrt(3.0) * half;
    const double fogNear = std::max(0.0, scene::Length(middle - eye) - radius);
    const double fogSpan = std::max(1e-9, 2 * radius);
    const uint32_t bg[3] = {background >> 16 & 0xFF, background >> 8 & 0xFF, background & 0xFF};

    Cover& cover = cover_;
    CoverPicture(viewProjection, eye, width, height, cover);

    const auto renderRows = [&](int first, int stride) {
        for (int y = first; y < height; y += stride) {
            uint32_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
            const double ny = 1 - 2 * (y + 0.5) / height;
            const float* nearRow = cover.nearest.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
            const float* farRow = cover.farthest.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
            for (int x = 0; x < width; ++x) {
                if (nearRow[x] == std::numeric_limits<float>::infinity()) {
                    row[x] = background; // no shown cell can be met from here
                    continue;
                }
                const double nx = 2 * (x + 0.5) / width - 1;
                const scene::Vec3 far = inverse.TransformPoint({nx, ny, 1});
                const scene::Vec3 direction = scene::Normalized(far - eye);
                const VolumeHit hit = CastBetween(eye, direction, nearRow[x], farRow[x]);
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
    if (threads == 1) {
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
