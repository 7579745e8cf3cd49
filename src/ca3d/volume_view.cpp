#include "ca3d/volume_view.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <system_error>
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

// Threads that share a job cut into chunks: each, the calling thread
// included, takes the next chunk from a shared counter until none is left.
// A helper that gets no processor for a while leaves its share to the
// others, and the caller waits only for chunks already begun, never for a
// helper still to start. The helpers are started once and then sleep
// between jobs; one job runs at a time, and a caller that finds the team
// busy does its job alone.
class ChunkTeam {
public:
    static constexpr int MaxThreads = 16;

    static ChunkTeam& Shared()
    {
        static ChunkTeam team;
        return team;
    }
    ~ChunkTeam()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& helper : helpers_)
            helper.join();
    }

    // Calls work(c) once for every c in [0, chunks), on up to `threads`
    // threads; returns when every call has returned. `work` must not throw.
    template <class Work>
    void Run(int threads, int chunks, const Work& work)
    {
        int helpers = std::min(std::clamp(threads, 1, MaxThreads) - 1, chunks - 1);
        std::unique_lock<std::mutex> turn(turn_, std::defer_lock);
        if (helpers > 0 && turn.try_lock())
            helpers = Hire(helpers);
        else
            helpers = 0;
        if (helpers == 0) {
            for (int c = 0; c < chunks; ++c)
                work(c);
            return;
        }
        Job job;
        job.chunks = chunks;
        job.helpers = helpers;
        job.work = &work;
        job.call = [](const void* w, int c) { (*static_cast<const Work*>(w))(c); };
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = &job;
            ++posted_;
        }
        wake_.notify_all();
        job.Take();
        std::unique_lock<std::mutex> lock(mutex_);
        job_ = nullptr; // a helper that wakes from now on finds nothing to do
        done_.wait(lock, [&] { return job.working == 0; });
    }

private:
    struct Job {
        std::atomic<int> next{0};
        int chunks = 0;
        int helpers = 0;             // how many helpers may join
        int joined = 0, working = 0; // under mutex_
        const void* work = nullptr;
        void (*call)(const void*, int) = nullptr;
        void Take()
        {
            for (int c; (c = next.fetch_add(1, std::memory_order_relaxed)) < chunks;)
                call(work, c);
        }
    };

    // Starts helpers until there are `wanted`; returns how many there are,
    // at most `wanted` (fewer when the system has no more threads to give).
    int Hire(int wanted)
    {
        while (static_cast<int>(helpers_.size()) < wanted) {
            try {
                helpers_.emplace_back([this] { Help(); });
            } catch (const std::system_error&) {
                break;
            }
        }
        return std::min(wanted, static_cast<int>(helpers_.size()));
    }

    void Help()
    {
        uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            wake_.wait(lock, [&] { return stop_ || (job_ && posted_ != seen && job_->joined < job_->helpers); });
            if (stop_)
                return;
            seen = posted_;
            Job& job = *job_;
            ++job.joined;
            ++job.working;
            lock.unlock();
            job.Take();
            lock.lock();
            if (--job.working == 0)
                done_.notify_all();
        }
    }

    std::mutex turn_; // held by the caller whose job runs
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    Job* job_ = nullptr;
    uint64_t posted_ = 0;
    bool stop_ = false;
    std::vector<std::thread> helpers_;
};

// One plane of the slice box to turn into bits: rows jFrom..jTo, cells
// [from, to) of each (from a multiple of 64) in `words` words, each word
// and-ed with its mask.
struct PlaneScan {
    const uint8_t* source = nullptr;
    std::size_t edge = 0;
    int jFrom = 0, jTo = 0, jBlock0 = 0;
    int from = 0, to = 0, words = 0;
    const uint64_t* wordMasks = nullptr;
    bool byMark = false;
};
// The rows of a plane that hold shown cells: how many, the first and the last.
struct PlaneRows {
    int count = 0, first = -1, last = -1;
};

// Writes the bits of every row of plane i (row j at bits + (j - jFrom) *
// words), ors each row's words into its block row (blockRows + (j / 8 -
// jBlock0) * words) and marks in rowShows[j - jFrom] whether it has any.
// `Mask` turns 64 bytes, or the last n < 64 of a row, into a word.
template <class Mask, bool byMark>
inline PlaneRows ScanPlaneWith(const PlaneScan& p, int i, uint64_t* bits, uint64_t* blockRows, uint8_t* rowShows)
{
    PlaneRows found;
    const int words = p.words, whole = (p.to - p.from) / 64;
    for (int j = p.jFrom; j <= p.jTo; ++j, bits += words) {
        const uint8_t* row = p.source + (static_cast<std::size_t>(i) * p.edge + static_cast<std::size_t>(j)) * p.edge +
                             static_cast<std::size_t>(p.from);
        uint64_t* blockRow = blockRows + static_cast<std::size_t>(j / 8 - p.jBlock0) * static_cast<std::size_t>(words);
        uint64_t any = 0;
        int w = 0;
        for (; w < whole; ++w) {
            const uint64_t x = Mask::template Full<byMark>(row + 64 * w) & p.wordMasks[w];
            bits[w] = x;
            blockRow[w] |= x;
            any |= x;
        }
        if (w < words) {
            const uint64_t x = Mask::template Part<byMark>(row + 64 * w, p.to - p.from - 64 * w) & p.wordMasks[w];
            bits[w] = x;
            blockRow[w] |= x;
            any |= x;
        }
        rowShows[j - p.jFrom] = any != 0;
        if (any) {
            ++found.count;
            if (found.first < 0)
                found.first = j;
            found.last = j;
        }
    }
    return found;
}

struct PlainMask {
    template <bool byMark>
    static uint64_t Part(const uint8_t* at, int n)
    {
        uint64_t word = 0;
        for (int b = 0; b < n; ++b)
            word |= uint64_t(ShowsByte(at[b], byMark)) << b;
        return word;
    }
    template <bool byMark>
    static uint64_t Full(const uint8_t* at)
    {
        return Part<byMark>(at, 64);
    }
};

using ScanPlaneFunction = PlaneRows (*)(const PlaneScan&, int, uint64_t*, uint64_t*, uint8_t*);

template <class Mask>
inline PlaneRows ScanPlaneAs(const PlaneScan& p, int i, uint64_t* bits, uint64_t* blockRows, uint8_t* rowShows)
{
    return p.byMark ? ScanPlaneWith<Mask, true>(p, i, bits, blockRows, rowShows)
                    : ScanPlaneWith<Mask, false>(p, i, bits, blockRows, rowShows);
}

PlaneRows ScanPlanePlain(const PlaneScan& p, int i, uint64_t* bits, uint64_t* blockRows, uint8_t* rowShows)
{
    return ScanPlaneAs<PlainMask>(p, i, bits, blockRows, rowShows);
}

#if defined(VYRE_VOLUME_X86)
struct Sse2Mask {
    template <bool byMark>
    static uint64_t Mask16(const uint8_t* at)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        __m128i hit;
        if (byMark) {
            const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(SurvivorMark)));
            hit = _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(static_cast<char>(CrowdedMark - SurvivorMark))), d);
        } else {
            hit = _mm_cmpeq_epi8(v, _mm_set1_epi8(1));
        }
        return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(hit)));
    }
    template <bool byMark>
    static uint64_t Full(const uint8_t* at)
    {
        return Mask16<byMark>(at) | Mask16<byMark>(at + 16) << 16 | Mask16<byMark>(at + 32) << 32 |
               Mask16<byMark>(at + 48) << 48;
    }
    template <bool byMark>
    static uint64_t Part(const uint8_t* at, int n)
    {
        return PlainMask::Part<byMark>(at, n);
    }
};

struct Avx2Mask {
    template <bool byMark>
    __attribute__((target("avx2"))) static uint64_t Mask32(const uint8_t* at)
    {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        __m256i hit;
        if (byMark) {
            const __m256i d = _mm256_sub_epi8(v, _mm256_set1_epi8(static_cast<char>(SurvivorMark)));
            hit = _mm256_cmpeq_epi8(_mm256_min_epu8(d, _mm256_set1_epi8(static_cast<char>(CrowdedMark - SurvivorMark))),
                                    d);
        } else {
            hit = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(1));
        }
        return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(hit)));
    }
    template <bool byMark>
    __attribute__((target("avx2"))) static uint64_t Full(const uint8_t* at)
    {
        return Mask32<byMark>(at) | Mask32<byMark>(at + 32) << 32;
    }
    template <bool byMark>
    static uint64_t Part(const uint8_t* at, int n)
    {
        return PlainMask::Part<byMark>(at, n);
    }
};

// Each compiled for its instructions, with the masks built in.
PlaneRows ScanPlaneSse2(const PlaneScan& p, int i, uint64_t* bits, uint64_t* blockRows, uint8_t* rowShows)
{
    return ScanPlaneAs<Sse2Mask>(p, i, bits, blockRows, rowShows);
}
__attribute__((target("avx2"), flatten)) PlaneRows ScanPlaneAvx2(const PlaneScan& p, int i, uint64_t* bits,
                                                                 uint64_t* blockRows, uint8_t* rowShows)
{
    return ScanPlaneAs<Avx2Mask>(p, i, bits, blockRows, rowShows);
}
#endif

ScanPlaneFunction ScanPlaneFor(VolumeView::Instructions instructions)
{
    switch (instructions) {
    case VolumeView::Instructions::Plain: return ScanPlanePlain;
#if defined(VYRE_VOLUME_X86)
    case VolumeView::Instructions::Sse2: return ScanPlaneSse2;
    case VolumeView::Instructions::Avx2: return ScanPlaneAvx2;
#else
    default: break;
#endif
    }
    return ScanPlanePlain;
}

// The largest whole number not above x, for x well within int's range.
inline int FloorToInt(double x)
{
    const int n = static_cast<int>(x);
    return n - (static_cast<double>(n) > x);
}

// The rays of a run of pixels of one row: unit directions and their
// inverses (one array per axis), and the hits found along them.
struct RayRun {
    static constexpr int Length = 64;
    // Four more, for the lanes past a run's end.
    double d[3][Length + 4], inv[3][Length + 4];
    VolumeHit hits[Length];
    int hitAt[Length];
    uint32_t shades[Length + 4];
};

// The ray through a pixel, worked out as the plain way does it: the
// pixel's centre at the far plane (Mat4::TransformPoint), less the eye,
// normalized (scene::Normalized), and the inverse of each component.
class RaySetup {
public:
    RaySetup(const scene::Mat4& inverse, const scene::Vec3& eye, int width, bool avx2)
        : inverse_(inverse),
          eye_(eye),
          width_(width),
          avx2_(avx2)
    {}

    // Pixels x .. x + n - 1 of the row through ny, into run at `at`.
    void Directions(double ny, int x, int n, RayRun& run, int at) const
    {
#if defined(VYRE_VOLUME_X86)
        if (avx2_) {
            DirectionsAvx2(ny, x, n, run, at);
            return;
        }
#endif
        for (int i = 0; i < n; ++i) {
            const double nx = 2 * ((x + i) + 0.5) / width_ - 1;
            const scene::Vec3 far = inverse_.TransformPoint({nx, ny, 1});
            const scene::Vec3 d = scene::Normalized(far - eye_);
            const double axes[3] = {d.x, d.y, d.z};
            for (int a = 0; a < 3; ++a) {
                run.d[a][at + i] = axes[a];
                run.inv[a][at + i] = 1 / axes[a];
            }
        }
    }

private:
#if defined(VYRE_VOLUME_X86)
    // Four pixels at a time, every operation the one the plain way does in
    // the same order (no fused multiply-add), so the same bits come out.
    __attribute__((target("avx2"))) void DirectionsAvx2(double ny, int x, int n, RayRun& run, int at) const
    {
        const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1);
        const __m256d lanes = _mm256_set_pd(3, 2, 1, 0);
        const __m256d width = _mm256_set1_pd(double(width_));
        __m256d a[4], b[4], c[4], e[4];
        for (int r = 0; r < 4; ++r) {
            a[r] = _mm256_set1_pd(inverse_.at(r, 0));
            b[r] = _mm256_set1_pd(inverse_.at(r, 1) * ny);
            c[r] = _mm256_set1_pd(inverse_.at(r, 2) * 1.0);
            e[r] = _mm256_set1_pd(inverse_.at(r, 3));
        }
        const __m256d eye[3] = {_mm256_set1_pd(eye_.x), _mm256_set1_pd(eye_.y), _mm256_set1_pd(eye_.z)};
        for (int i = 0; i < n; i += 4) {
            const __m256d px = _mm256_add_pd(_mm256_set1_pd(double(x + i)), lanes);
            const __m256d nx = _mm256_sub_pd(
                _mm256_div_pd(_mm256_mul_pd(_mm256_set1_pd(2), _mm256_add_pd(px, _mm256_set1_pd(0.5))), width), one);
            __m256d h[4];
            for (int r = 0; r < 4; ++r)
                h[r] = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(a[r], nx), b[r]), c[r]), e[r]);
            const __m256d w = _mm256_blendv_pd(h[3], one, _mm256_cmp_pd(h[3], zero, _CMP_EQ_OQ));
            __m256d v[3];
            for (int k = 0; k < 3; ++k)
                v[k] = _mm256_sub_pd(_mm256_div_pd(h[k], w), eye[k]);
            const __m256d length = _mm256_sqrt_pd(_mm256_add_pd(
                _mm256_add_pd(_mm256_mul_pd(v[0], v[0]), _mm256_mul_pd(v[1], v[1])), _mm256_mul_pd(v[2], v[2])));
            const __m256d positive = _mm256_cmp_pd(length, zero, _CMP_GT_OQ);
            for (int k = 0; k < 3; ++k) {
                const __m256d d = _mm256_blendv_pd(v[k], _mm256_div_pd(v[k], length), positive);
                _mm256_storeu_pd(run.d[k] + at + i, d);
                _mm256_storeu_pd(run.inv[k] + at + i, _mm256_div_pd(one, d));
            }
        }
    }
#endif

    const scene::Mat4& inverse_;
    scene::Vec3 eye_;
    int width_;
    bool avx2_;
};

#if defined(VYRE_VOLUME_X86)
// ShadeHit for four hits at once: the cell (k, j, i), the face's axis, its
// outward normal along that axis (-1 or 1) and the cell's colour each. Every
// operation is the one ShadeHit does, in the same order, so the same bits
// come out. Returns which lanes it shaded: a lane whose light is at the
// face's centre or out of reach of a double is left to ShadeHit.
__attribute__((target("avx2"))) int ShadeFour(const int cell[3][4], const int axis[4], const double normal[4],
                                              const uint32_t colour[4], const VolumeStyle& style, uint32_t out[4])
{
    const __m256d zero = _mm256_setzero_pd(), half = _mm256_set1_pd(0.5);
    const __m128i axes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(axis));
    const __m256d n = _mm256_loadu_pd(normal);
    const double light[3] = {style.Light.x, style.Light.y, style.Light.z};
    __m256d toLight[3];
    for (int a = 0; a < 3; ++a) {
        // This axis's part of the normal: the normal on the face's axis, 0 on the others.
        const __m256d on = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_cmpeq_epi32(axes, _mm_set1_epi32(a))));
        const __m256d part = _mm256_blendv_pd(zero, n, on);
        const __m256d centre = _mm256_add_pd(
            _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cell[a]))), _mm256_mul_pd(part, half));
        toLight[a] = _mm256_sub_pd(_mm256_set1_pd(light[a]), centre);
    }
    const __m256d length = _mm256_sqrt_pd(
        _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(toLight[0], toLight[0]), _mm256_mul_pd(toLight[1], toLight[1])),
                      _mm256_mul_pd(toLight[2], toLight[2])));
    const __m256d fine = _mm256_and_pd(_mm256_cmp_pd(length, zero, _CMP_GT_OQ),
                                       _mm256_cmp_pd(length, _mm256_set1_pd(Infinity), _CMP_LT_OQ));
    // The face's own part of the vector toward the light.
    const __m256d onX = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_cmpeq_epi32(axes, _mm_set1_epi32(0))));
    const __m256d onY = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_cmpeq_epi32(axes, _mm_set1_epi32(1))));
    const __m256d along = _mm256_blendv_pd(_mm256_blendv_pd(toLight[2], toLight[1], onY), toLight[0], onX);
    // std::max(0.0, x): x when 0 < x, else 0.
    const __m256d cosine = _mm256_max_pd(_mm256_mul_pd(n, _mm256_div_pd(along, length)), zero);
    const __m256d factor =
        _mm256_add_pd(_mm256_set1_pd(style.Base), _mm256_mul_pd(_mm256_set1_pd(style.Diffuse), cosine));
    const __m128i colours = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colour));
    __m128i result = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const int shifts[3][2] = {{0, 16}, {8, 8}, {16, 0}}; // from, to
    for (const auto& [from, to] : shifts) {
        const __m256d c = _mm256_mul_pd(
            _mm256_cvtepi32_pd(_mm_and_si128(_mm_srli_epi32(colours, from), _mm_set1_epi32(0xFF))), factor);
        // Rounded half away from zero; at most 255, and 0 below one half.
        const __m128i rounded = _mm_min_epi32(
            _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_add_pd(c, half), _mm256_set1_pd(256))), _mm_set1_epi32(255));
        const int below = _mm256_movemask_pd(_mm256_cmp_pd(c, half, _CMP_LT_OQ));
        const __m128i keep =
            _mm_setr_epi32(below & 1 ? 0 : -1, below & 2 ? 0 : -1, below & 4 ? 0 : -1, below & 8 ? 0 : -1);
        result = _mm_or_si128(result, _mm_slli_epi32(_mm_and_si128(rounded, keep), to));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), result);
    return _mm256_movemask_pd(fine);
}
#endif

inline bool UsesAvx2Directions(VolumeView::Instructions instructions)
{
    return instructions == VolumeView::Instructions::Avx2;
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

bool VolumeView::Supports(Instructions instructions)
{
    switch (instructions) {
    case Instructions::Plain: return true;
#if defined(VYRE_VOLUME_X86)
    case Instructions::Sse2: return true;
    case Instructions::Avx2: return __builtin_cpu_supports("avx2");
#else
    default: break;
#endif
    }
    return false;
}

VolumeView::Instructions VolumeView::WidestInstructions()
{
    for (Instructions instructions : {Instructions::Avx2, Instructions::Sse2})
        if (Supports(instructions))
            return instructions;
    return Instructions::Plain;
}

bool VolumeView::UseInstructions(Instructions instructions)
{
    if (!Supports(instructions))
        return false;
    instructions_ = instructions;
    return true;
}

void VolumeView::Build(const uint8_t* cells, const uint8_t* marks, int edge, const SliceBounds& bounds,
                       ColourScheme scheme, int threads)
{
    // The buffers are kept from one generation to the next.
    source_ = marks_ = nullptr;
    edge_ = blocks_ = 0;
    occupiedCount_ = rowsShown_ = 0;
    rows_.clear();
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
    const auto words = static_cast<std::size_t>(rowWords_);
    planeWords_ = static_cast<std::ptrdiff_t>(spanJ_) * rowWords_ + 8;
    bits_.resize(static_cast<std::size_t>(box_.Max[0] - box_.Min[0] + 1) * static_cast<std::size_t>(planeWords_));
    rowShows_.resize(rows);
    wordMasks_.assign(words, ~uint64_t{0});
    wordMasks_.front() &= ~uint64_t{0} << (box_.Min[2] & 63);
    wordMasks_.back() &= ~uint64_t{0} >> (63 - (box_.Max[2] & 63));

    // The planes are taken a plane of blocks at a time, so that no two
    // threads write the same block's flag.
    const int firstBlock = box_.Min[0] / BlockEdge, lastBlock = box_.Max[0] / BlockEdge;
    const int planes = lastBlock - firstBlock + 1;
    const auto blockRowWords = static_cast<std::size_t>(box_.Max[1] / BlockEdge - box_.Min[1] / BlockEdge + 1) * words;
    planes_.assign(static_cast<std::size_t>(planes), PlaneOfBlocks{});
    planeKAny_.resize(static_cast<std::size_t>(planes) * words);
    blockRows_.resize(static_cast<std::size_t>(planes) * blockRowWords);
    const int64_t cellsInBox = static_cast<int64_t>(rows) * (box_.Max[2] - box_.Min[2] + 1);
    ChunkTeam::Shared().Run(cellsInBox < (int64_t{1} << 21) ? 1 : threads, planes, [&](int c) {
        const auto at = static_cast<std::size_t>(c);
        ScanBlockPlane(firstBlock + c, planes_[at], planeKAny_.data() + at * words,
                       blockRows_.data() + at * blockRowWords);
    });

    std::vector<uint64_t> kAny(words, 0);
    for (std::size_t c = 0; c < planes_.size(); ++c) {
        const PlaneOfBlocks& plane = planes_[c];
        occupiedCount_ += plane.occupied;
        rowsShown_ += plane.rows;
        if (plane.shown.Min[0] > plane.shown.Max[0])
            continue;
        for (std::size_t w = 0; w < words; ++w)
            kAny[w] |= planeKAny_[c * words + w];
        if (Empty()) {
            shown_ = plane.shown;
            continue;
        }
        for (int a = 0; a < 2; ++a) {
            shown_.Min[a] = std::min(shown_.Min[a], plane.shown.Min[a]);
            shown_.Max[a] = std::max(shown_.Max[a], plane.shown.Max[a]);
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
    // The rows that hold shown cells, in order, when they are few.
    if (rowsShown_ <= static_cast<int64_t>(FewRows)) {
        rows_.reserve(static_cast<std::size_t>(rowsShown_));
        for (int i = shown_.Min[0]; i <= shown_.Max[0]; ++i) {
            const uint8_t* flags = rowShows_.data() + static_cast<std::size_t>(i - box_.Min[0]) * std::size_t(spanJ_);
            for (int j = shown_.Min[1]; j <= shown_.Max[1]; ++j)
                if (flags[j - box_.Min[1]])
                    rows_.push_back({i, j});
        }
    }
}

void VolumeView::ScanBlockPlane(int bi, PlaneOfBlocks& found, uint64_t* kAny, uint64_t* blockRows)
{
    static_assert(BlockEdge == 8, "a block's row is one byte of a row's word");
    const int iFrom = std::max(bi * BlockEdge, box_.Min[0]),
              iTo = std::min(bi * BlockEdge + BlockEdge, box_.Max[0] + 1);
    const auto words = static_cast<std::size_t>(rowWords_);
    const int jBlock0 = box_.Min[1] / BlockEdge, jBlocks = box_.Max[1] / BlockEdge - jBlock0 + 1;
    std::fill(blockRows, blockRows + static_cast<std::size_t>(jBlocks) * words, 0);
    PlaneScan scan;
    scan.source = source_;
    scan.edge = static_cast<std::size_t>(edge_);
    scan.jFrom = box_.Min[1];
    scan.jTo = box_.Max[1];
    scan.jBlock0 = jBlock0;
    scan.from = wordBase_ * 64;
    scan.to = box_.Max[2] + 1;
    scan.words = rowWords_;
    scan.wordMasks = wordMasks_.data();
    scan.byMark = byMark_;
    const ScanPlaneFunction scanPlane = ScanPlaneFor(instructions_);
    found = PlaneOfBlocks{};
    for (int i = iFrom; i < iTo; ++i) {
        const std::size_t firstRow = static_cast<std::size_t>(i - box_.Min[0]) * static_cast<std::size_t>(spanJ_);
        const PlaneRows rows =
            scanPlane(scan, i, bits_.data() + static_cast<std::ptrdiff_t>(i - box_.Min[0]) * planeWords_, blockRows,
                      rowShows_.data() + firstRow);
        if (!rows.count)
            continue;
        found.rows += rows.count;
        if (found.shown.Min[0] > found.shown.Max[0]) {
            found.shown = {{i, rows.first, 0}, {i, rows.last, 0}};
        } else {
            found.shown.Min[1] = std::min(found.shown.Min[1], rows.first);
            found.shown.Max[1] = std::max(found.shown.Max[1], rows.last);
            found.shown.Max[0] = i;
        }
    }
    // The plane's flags: a block is occupied when its byte of a word of its
    // block row is not 0.
    std::fill(kAny, kAny + words, 0);
    if (!found.rows)
        return;
    const auto B = static_cast<std::size_t>(blocks_);
    uint8_t* flags = occupied_.data() + static_cast<std::size_t>(bi) * B * B;
    for (int jb = 0; jb < jBlocks; ++jb) {
        const uint64_t* blockRow = blockRows + static_cast<std::size_t>(jb) * words;
        uint8_t* line = flags + static_cast<std::size_t>(jBlock0 + jb) * B;
        for (std::size_t w = 0; w < words; ++w) {
            const uint64_t x = blockRow[w];
            if (!x)
                continue;
            kAny[w] |= x;
            // Bit 0 of each byte: whether the byte is not 0.
            uint64_t y = x | x >> 4;
            y |= y >> 2;
            y |= y >> 1;
            y &= 0x0101010101010101u;
            found.occupied += __builtin_popcountll(y);
            // The last word may reach past the last block.
            const std::size_t first = (static_cast<std::size_t>(wordBase_) + w) * 8;
            uint8_t bytes[8];
            for (int b = 0; b < 8; ++b)
                bytes[b] = static_cast<uint8_t>(y >> (8 * b));
            std::memcpy(line + first, bytes, std::min<std::size_t>(8, B - first));
        }
    }
}

bool VolumeView::Shows(int i, int j, int k) const
{
    if (blocks_ <= 0 || i < box_.Min[0] || i > box_.Max[0] || j < box_.Min[1] || j > box_.Max[1] || k < box_.Min[2] ||
        k > box_.Max[2])
        return false;
    return RowBits(i, j)[k >> 6] >> (k & 63) & 1;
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
    if (Empty())
        return {};
    // Voxel space: x along the third index, y the second, z the first; the
    // cell's box is [k, k+1] x [j, j+1] x [i, i+1].
    const double o[3] = {origin.x + 0.5, origin.y + 0.5, origin.z + 0.5};
    const double d[3] = {direction.x, direction.y, direction.z};
    const double inv[3] = {1 / d[0], 1 / d[1], 1 / d[2]};
    return March(o, d, inv, from, to);
}

VolumeHit VolumeView::March(const double o[3], const double d[3], const double inv[3], double from, double to) const
{
    VolumeHit none;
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
    // Where the ray enters a cell, as EnterBox finds it: the plane of each
    // axis it crosses into the cell by, the farthest of them (the first on a
    // tie). An axis the ray runs along has no such plane; when a direction
    // is so small that its inverse is infinite, EnterBox itself decides.
    const bool plainEntry = std::isinf(inv[0]) || std::isinf(inv[1]) || std::isinf(inv[2]);
    const auto hitAt = [&](const int v[3]) -> VolumeHit {
        if (plainEntry) {
            const double cellLo[3] = {double(v[0]), double(v[1]), double(v[2])};
            const double cellHi[3] = {v[0] + 1.0, v[1] + 1.0, v[2] + 1.0};
            const Entry e = EnterBox(o, inv, cellLo, cellHi);
            return {v[2], v[1], v[0], e.In, e.Axis};
        }
        double in = -Infinity;
        int axis = 0;
        for (int a = 0; a < 3; ++a) {
            const double entry = ((d[a] > 0 ? double(v[a]) : v[a] + 1.0) - o[a]) * inv[a];
            if (entry > in) {
                in = entry;
                axis = a;
            }
        }
        return {v[2], v[1], v[0], in, axis};
    };
    // RowBits(i, j)[k >> 6] is bits[origin + i * planeWords_ + j * rowWords_ + (k >> 6)].
    const uint64_t* bits = bits_.data();
    const std::ptrdiff_t origin = -(static_cast<std::ptrdiff_t>(box_.Min[0]) * planeWords_ +
                                    static_cast<std::ptrdiff_t>(box_.Min[1]) * rowWords_ + wordBase_);
    while (t <= tEnd) {
        // The voxel just past t, held inside the box of shown cells (the
        // point is held near the box first, which changes nothing after
        // the second hold but keeps it a whole number an int can take).
        const double nudge = 1e-9 * (1 + t);
        int v[3];
        for (int a = 0; a < 3; ++a)
            v[a] = std::clamp(FloorToInt(std::max(loD[a] - 1, std::min(o[a] + d[a] * (t + nudge), hiD[a]))), lo[a],
                              hi[a] - 1);
        static_assert(BlockEdge == 8, "v >> 3 is v's block");
        const int b[3] = {v[0] >> 3, v[1] >> 3, v[2] >> 3};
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
            const std::ptrdiff_t word = origin + static_cast<std::ptrdiff_t>(v[2]) * planeWords_ +
                                        static_cast<std::ptrdiff_t>(v[1]) * rowWords_ + (v[0] >> 6);
            if (bits[word] >> (v[0] & 63) & 1)
                return hitAt(v);
            // The axis whose next plane is nearest (on a tie the later of x
            // and y, else z), picked without a branch: which it is changes
            // from cell to cell as the ray pleases.
            const int a = tMax[0] < tMax[1] ? (tMax[0] < tMax[2] ? 0 : 2) : (tMax[1] < tMax[2] ? 1 : 2);
            const double next = tMax[a];
            v[a] += step[a];
            if (next > tEnd || v[a] < lo[a] || v[a] >= hi[a])
                return none;
            tMax[a] = ((step[a] > 0 ? v[a] + 1 : v[a]) - o[a]) * inv[a];
            if (v[a] >> 3 != b[a]) {
                t = std::max(next, t + nudge);
                break;
            }
        }
    }
    return none;
}

uint32_t VolumeView::Shade(const VolumeHit& hit, const scene::Vec3& direction, const VolumeStyle& style) const
{
    const double d[3] = {direction.x, direction.y, direction.z};
    return ShadeHit(hit, d[hit.Axis] > 0, style);
}

uint32_t VolumeView::HitColour(const VolumeHit& hit, const VolumeStyle& style) const
{
    const auto s = static_cast<std::size_t>(edge_);
    const uint8_t mark = style.Scheme == ColourScheme::ColorAll && marks_
                             ? marks_[(static_cast<std::size_t>(hit.I) * s + static_cast<std::size_t>(hit.J)) * s +
                                      static_cast<std::size_t>(hit.K)]
                             : 0;
    return SchemeColour(style.Scheme, style.Colours, mark, hit.I, hit.J, hit.K, edge_);
}

uint32_t VolumeView::ShadeHit(const VolumeHit& hit, bool alongAxis, const VolumeStyle& style) const
{
    const uint32_t colour = HitColour(hit, style);
    // The face's outward normal looks back along the ray.
    double n[3] = {0, 0, 0};
    n[hit.Axis] = alongAxis ? -1 : 1;
    // The face's centre: the cell's centre half a cell toward the viewer.
    const scene::Vec3 centre{hit.K + n[0] * 0.5, hit.J + n[1] * 0.5, hit.I + n[2] * 0.5};
    const scene::Vec3 toLight = style.Light - centre;
    const double length = scene::Length(toLight);
    double cosine;
    if (length > 0 && std::isfinite(length)) {
        // The cosine with the unit vector toward the light: only the face's
        // own axis counts, the other two terms are 0.
        const double along[3] = {toLight.x, toLight.y, toLight.z};
        cosine = std::max(0.0, n[hit.Axis] * (along[hit.Axis] / length));
    } else {
        const scene::Vec3 unit = scene::Normalized(toLight);
        cosine = std::max(0.0, n[0] * unit.x + n[1] * unit.y + n[2] * unit.z);
    }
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

    if (occupiedCount_ <= fewCells && rowsShown_ <= static_cast<int64_t>(FewRows)) {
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

    // The rays of a row are worked in runs of pixels, each in three passes:
    // the directions of the run's covered stretch (several at once where the
    // processor has the instructions), the marches, then the shading. Kept
    // apart, the long divisions and roots of one pixel need not wait for the
    // march of another.
    [[maybe_unused]] const bool avx2 = UsesAvx2Directions(instructions_);
    const RaySetup setup(inverse, eye, width, avx2);
    const double o[3] = {eye.x + 0.5, eye.y + 0.5, eye.z + 0.5};
    const auto renderRows = [&](int first, int last) {
        RayRun run;
        for (int y = first; y < last; ++y) {
            uint32_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
            const double ny = 1 - 2 * (y + 0.5) / height;
            const float* nearRow = cover.nearest.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
            const float* farRow = cover.farthest.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
            for (int x0 = 0; x0 < width; x0 += RayRun::Length) {
                const int n = std::min(RayRun::Length, width - x0);
                int firstCovered = n, lastCovered = -1;
                for (int i = 0; i < n; ++i) {
                    if (nearRow[x0 + i] == std::numeric_limits<float>::infinity()) {
                        row[x0 + i] = background; // no shown cell can be met from here
                        continue;
                    }
                    firstCovered = std::min(firstCovered, i);
                    lastCovered = i;
                }
                if (lastCovered < 0)
                    continue;
                setup.Directions(ny, x0 + firstCovered, lastCovered - firstCovered + 1, run, firstCovered);
                int hits = 0;
                for (int i = firstCovered; i <= lastCovered; ++i) {
                    const float nearest = nearRow[x0 + i];
                    if (nearest == std::numeric_limits<float>::infinity())
                        continue;
                    const double d[3] = {run.d[0][i], run.d[1][i], run.d[2][i]};
                    const double inv[3] = {run.inv[0][i], run.inv[1][i], run.inv[2][i]};
                    const VolumeHit hit = March(o, d, inv, nearest, farRow[x0 + i]);
                    if (hit.I < 0) {
                        row[x0 + i] = background;
                        continue;
                    }
                    run.hits[hits] = hit;
                    run.hitAt[hits++] = i;
                }
#if defined(VYRE_VOLUME_X86)
                if (avx2) {
                    // Four at a time; the lanes past the last hit repeat it.
                    for (int h0 = 0; h0 < hits; h0 += 4) {
                        int cell[3][4], axis[4];
                        double normal[4];
                        uint32_t colour[4];
                        for (int l = 0; l < 4; ++l) {
                            const VolumeHit& hit = run.hits[std::min(h0 + l, hits - 1)];
                            cell[0][l] = hit.K;
                            cell[1][l] = hit.J;
                            cell[2][l] = hit.I;
                            axis[l] = hit.Axis;
                            normal[l] = run.d[hit.Axis][run.hitAt[std::min(h0 + l, hits - 1)]] > 0 ? -1 : 1;
                            colour[l] = HitColour(hit, style);
                        }
                        const int fine = ShadeFour(cell, axis, normal, colour, style, run.shades + h0);
                        for (int l = 0; l < 4 && h0 + l < hits; ++l)
                            if (!(fine >> l & 1))
                                run.shades[h0 + l] = ShadeHit(run.hits[h0 + l], normal[l] < 0, style);
                    }
                } else
#endif
                {
                    for (int h = 0; h < hits; ++h)
                        run.shades[h] = ShadeHit(run.hits[h], run.d[run.hits[h].Axis][run.hitAt[h]] > 0, style);
                }
                for (int h = 0; h < hits; ++h) {
                    const VolumeHit& hit = run.hits[h];
                    const int i = run.hitAt[h];
                    uint32_t colour = run.shades[h];
                    if (style.Fog) {
                        const double f = 0.75 * std::clamp((hit.T - fogNear) / fogSpan, 0.0, 1.0);
                        const auto mix = [&](int shift, uint32_t to) {
                            const double c = double(colour >> shift & 0xFF);
                            return static_cast<uint32_t>(std::lround(c + (double(to) - c) * f)) << shift;
                        };
                        colour = 0xFF000000u | mix(16, bg[0]) | mix(8, bg[1]) | mix(0, bg[2]);
                    }
                    row[x0 + i] = colour;
                }
            }
        }
    };
    // A few rows a chunk: small enough that a thread held up for a while
    // leaves little for the others to wait for.
    constexpr int RowsPerChunk = 4;
    ChunkTeam::Shared().Run(threads, (height + RowsPerChunk - 1) / RowsPerChunk, [&](int chunk) {
        renderRows(chunk * RowsPerChunk, std::min(height, (chunk + 1) * RowsPerChunk));
    });
}

} // namespace ca3d
