// The generation step. Counts read only the previous copy, so a generation is
// a pure function of it; that is what lets the fast path reorder the work.
//
// Fast path (interior cells, 0/1 values): the 3x3x3 block sum is separable.
// For each plane p of the previous copy we keep Q_p, the 3x3 sums inside the
// plane, and the block sum of plane i is Q_{i-1} + Q_i + Q_{i+1}; each Q plane
// is built once and used three times. The copy into the previous copy is
// fused into the same pass: plane i+1 is copied just before plane i is
// overwritten, so the cells cube is read once. The new value and the mark come
// from a 32-entry table per own value (AVX2 byte shuffles). The planes are
// split between two threads.
//
// Counts of cells holding byte values above 1 (loaded files may hold them) do
// not fit the 8-bit sums; every row that sees such a byte takes the
// cell-by-cell path, as do universes too small for a vector row.

#include "ca3d/step_kernel.h"
#include "ca3d/universe.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VYRE_CA3D_X86 1
#endif

namespace ca3d {

namespace detail {
namespace {
std::atomic<int> stepThreads{0};
std::atomic<bool> fastKernel{true};
} // namespace

void SetStepThreads(int threads) { stepThreads = threads < 0 ? 0 : threads; }
void SetFastKernel(bool enabled) { fastKernel = enabled; }

bool FastKernelAvailable()
{
#if VYRE_CA3D_X86
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}
} // namespace detail

namespace {

constexpr int VectorWidth = 32;

struct Rule {
    bool conway = true;
    bool classifyCrowded = false;
    std::vector<uint8_t> retain, create; // by count, as long as the table's rows
    int lo = 27, hi = -1;                // smallest and largest create count

    bool Retain(int64_t c) const { return c >= 0 && c < static_cast<int64_t>(retain.size()) && retain[c]; }
    bool Create(int64_t c) const { return c >= 0 && c < static_cast<int64_t>(create.size()) && create[c]; }

    // New value of a cell whose previous value is v and whose count is c.
    uint8_t Apply(uint8_t v, int64_t c, uint8_t& mark) const
    {
        if (conway) {
            if (c <= 1) {
                mark = MarkByte(CellMark::Quiet);
                return 0;
            }
            if (c == 2) {
                mark = v == 1 ? MarkByte(CellMark::Survivor) : MarkByte(CellMark::Unevaluated);
                return v;
            }
            if (c == 3) {
                mark = MarkByte(CellMark::Born);
                return 1;
            }
            mark = MarkByte(CellMark::Crowded);
            return 0;
        }
        uint8_t value = 0;
        mark = MarkByte(CellMark::Quiet);
        if (v == 1 && Retain(c)) {
            value = 1;
            mark = MarkByte(CellMark::Survivor);
        }
        if (Create(c)) {
            value = 1;
            mark = MarkByte(CellMark::Born);
        }
        if (classifyCrowded && mark == MarkByte(CellMark::Quiet) && c > lo && c >= hi)
            mark = MarkByte(CellMark::Crowded);
        return value;
    }
};

Rule MakeRule(bool conway, const RuleTable* table, bool classifyCrowded)
{
    Rule rule;
    rule.conway = conway;
    rule.classifyCrowded = classifyCrowded;
    if (!conway && table) {
        const int n = table->EntriesPerRow();
        rule.retain.resize(static_cast<std::size_t>(n));
        rule.create.resize(static_cast<std::size_t>(n));
        for (int c = 0; c < n; ++c) {
            rule.retain[c] = table->Retain(c);
            rule.create[c] = table->Create(c);
            if (rule.create[c]) {
                rule.lo = std::min(rule.lo, c);
                rule.hi = std::max(rule.hi, c);
            }
        }
    }
    return rule;
}

struct Cubes {
    uint8_t* cells;
    uint8_t* prev;
    uint8_t* marks;
    int S;
    std::size_t plane; // S*S
    std::size_t At(int i, int j, int k) const { return (static_cast<std::size_t>(i) * S + j) * S + k; }
};

struct Tally {
    int64_t changes = 0;
    int64_t population = 0;
    int64_t born = 0;
    int64_t died = 0;
};

inline void Evaluate(const Cubes& u, const Rule& rule, std::size_t at, int64_t count, Tally& tally)
{
    const uint8_t v = u.prev[at];
    uint8_t mark;
    const uint8_t value = rule.Apply(v, count, mark);
    u.cells[at] = value;
    u.marks[at] = mark;
    tally.changes += value != v;
    tally.population += value == 1;
    tally.born += value == 1 && v != 1;
    tally.died += v == 1 && value != 1;
}

// One interior row (i, j), cell by cell: column sums of the 3x3 (i, j) block,
// then three of them per cell. Wide enough for any byte values.
void EvaluateRowGeneric(const Cubes& u, const Rule& rule, int i, int j, std::vector<int32_t>& column, Tally& tally)
{
    const int S = u.S, M = S - 1;
    column.assign(static_cast<std::size_t>(S), 0);
    for (int di = -1; di <= 1; ++di)
        for (int dj = -1; dj <= 1; ++dj) {
            const uint8_t* row = u.prev + u.At(i + di, j + dj, 0);
            for (int k = 0; k < S; ++k)
                column[k] += row[k];
        }
    const std::size_t base = u.At(i, j, 0);
    u.marks[base] = MarkByte(CellMark::Unevaluated);
    u.marks[base + M] = MarkByte(CellMark::Unevaluated);
    for (int k = 1; k < M; ++k) {
        const int64_t count = int64_t{column[k - 1]} + column[k] + column[k + 1] - u.prev[base + k];
        Evaluate(u, rule, base + k, count, tally);
    }
}

// Cells outside the interior that warp-around evaluates, with indices taken
// modulo S on the first two axes, in the order the step defines.
void EvaluateWarpCells(const Cubes& u, const Rule& rule, Tally& tally)
{
    const int S = u.S, M = S - 1;
    auto wrap = [S](int x) { return ((x % S) + S) % S; };
    auto blockCount = [&](int i, int j, int k) {
        int64_t sum = 0;
        for (int di = -1; di <= 1; ++di)
            for (int dj = -1; dj <= 1; ++dj)
                for (int dk = -1; dk <= 1; ++dk)
                    sum += u.prev[u.At(wrap(i + di), wrap(j + dj), k + dk)];
        return sum - u.prev[u.At(i, j, k)];
    };
    for (int i : {0, M})
        for (int j = 1; j < M; ++j)
            for (int k = 1; k < M; ++k)
                Evaluate(u, rule, u.At(i, j, k), blockCount(i, j, k), tally);
    for (int j : {0, M})
        for (int i = 1; i < M; ++i)
            for (int k = 1; k < M; ++k)
                Evaluate(u, rule, u.At(i, j, k), blockCount(i, j, k), tally);
    const int singles[4][3] = {{M, M, M}, {0, M, M}, {0, 0, 0}, {M, 0, 0}};
    for (const auto& c : singles) {
        int64_t sum = 0;
        for (int di = -1; di <= 1; ++di)
            for (int dj = -1; dj <= 1; ++dj)
                if (di != 0 || dj != 0)
                    sum += u.prev[u.At(wrap(c[0] + di), wrap(c[1] + dj), c[2])];
        Evaluate(u, rule, u.At(c[0], c[1], c[2]), sum, tally);
    }
}

// The whole interior cell by cell.
Tally InteriorGeneric(const Cubes& u, const Rule& rule)
{
    const int S = u.S;
    std::memcpy(u.prev, u.cells, u.plane * S);
    std::memset(u.marks, MarkByte(CellMark::Unevaluated), u.plane * S);
    Tally tally;
    std::vector<int32_t> column;
    for (int i = 1; i < S - 1; ++i)
        for (int j = 1; j < S - 1; ++j)
            EvaluateRowGeneric(u, rule, i, j, column, tally);
    return tally;
}

#if VYRE_CA3D_X86

// Everything down to the matching pop is built for AVX2 (lambdas included) and
// only reached after FastKernelAvailable() said yes.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

// The mark of a 0/1 cell by its block sum T (own value included), one table
// per own value, so that a row needs no per-cell branch.
struct MarkTables {
    alignas(32) uint8_t own0[32];
    alignas(32) uint8_t own1[32];
};

MarkTables MakeMarkTables(const Rule& rule)
{
    MarkTables t{};
    for (int T = 0; T < 32; ++T) {
        uint8_t mark;
        rule.Apply(0, T, mark);
        t.own0[T] = mark;
        if (T >= 1) {
            rule.Apply(1, T - 1, mark);
            t.own1[T] = mark;
        }
    }
    return t;
}

// The chunk starts of a row's cells 1..M-1: steps of 32, the last one moved
// back so that it ends at M-1 (it overlaps the one before; see `fresh`).
template <typename F>
__attribute__((always_inline)) inline void ForChunks(int M, F&& f)
{
    int k = 1;
    for (; k + VectorWidth <= M; k += VectorWidth)
        f(k, 0);
    if (k < M)
        f(M - VectorWidth, k - (M - VectorWidth));
}

bool RowHasWideValues(const uint8_t* row, int S)
{
    const __m256i high = _mm256_set1_epi8(static_cast<char>(0xFE));
    __m256i any = _mm256_setzero_si256();
    int k = 0;
    for (; k + VectorWidth <= S; k += VectorWidth)
        any = _mm256_or_si256(any, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + k)));
    if (k < S)
        any = _mm256_or_si256(any, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + S - VectorWidth)));
    return !_mm256_testz_si256(any, high);
}

// r[k] = p[k-1] + p[k] + p[k+1] for k = 1 .. M-1.
void RowSum(const uint8_t* p, uint8_t* r, int M)
{
    ForChunks(M, [&](int k, int) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k - 1));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k + 1));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(r + k), _mm256_add_epi8(_mm256_add_epi8(a, b), c));
    });
}

void AddRows(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* q, int M)
{
    ForChunks(M, [&](int k, int) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k));
        const __m256i z = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + k));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(q + k), _mm256_add_epi8(_mm256_add_epi8(x, y), z));
    });
}

alignas(32) constexpr uint8_t LaneIndex[32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                               16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};

// Copies a row into the cubes without pulling the destination into the cache
// (streaming stores): prev and marks are written now and read much later, so
// fetching their lines first would only add memory traffic.
void StreamRow(uint8_t* dst, const uint8_t* src, int n)
{
    int head = static_cast<int>((32 - (reinterpret_cast<uintptr_t>(dst) & 31)) & 31);
    if (head > n)
        head = n;
    std::memcpy(dst, src, static_cast<std::size_t>(head));
    int k = head;
    for (; k + VectorWidth <= n; k += VectorWidth)
        _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + k),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + k)));
    std::memcpy(dst + k, src + k, static_cast<std::size_t>(n - k));
}

// One interior row of 0/1 cells: block sums from three Q rows, then the new
// value and mark by table lookup. The cells row still holds the previous
// values when the row starts (only this call writes it), so it serves as the
// own values; the overlapping last chunk takes its own values up front.
// The marks go to `marks`, a row buffer the caller streams out.
void EvaluateRowFast(const uint8_t* qa, const uint8_t* qb, const uint8_t* qc, uint8_t* cells, uint8_t* marks,
                     const MarkTables& tables, int M, Tally& tally)
{
    const __m256i lastOwn = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + M - VectorWidth));
    const __m128i t0lo = _mm_load_si128(reinterpret_cast<const __m128i*>(tables.own0));
    const __m128i t0hi = _mm_load_si128(reinterpret_cast<const __m128i*>(tables.own0 + 16));
    const __m128i t1lo = _mm_load_si128(reinterpret_cast<const __m128i*>(tables.own1));
    const __m128i t1hi = _mm_load_si128(reinterpret_cast<const __m128i*>(tables.own1 + 16));
    const __m256i own0lo = _mm256_broadcastsi128_si256(t0lo), own0hi = _mm256_broadcastsi128_si256(t0hi);
    const __m256i own1lo = _mm256_broadcastsi128_si256(t1lo), own1hi = _mm256_broadcastsi128_si256(t1hi);
    const __m256i lowIndex = _mm256_set1_epi8(0x70);
    const __m256i sixteen = _mm256_set1_epi8(16);
    const __m256i one = _mm256_set1_epi8(1);
    const __m256i two = _mm256_set1_epi8(2);
    const __m256i three = _mm256_set1_epi8(3);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lanes = _mm256_load_si256(reinterpret_cast<const __m256i*>(LaneIndex));
    __m256i changes = zero, population = zero, born = zero;

    ForChunks(M, [&](int k, int fresh) {
        const __m256i t = _mm256_add_epi8(_mm256_add_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(qa + k)),
                                                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(qb + k))),
                                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(qc + k)));
        const __m256i v = fresh ? lastOwn : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + k));
        // Low table for T < 16 (T + 0x70 keeps bit 7 clear), high table for T >= 16.
        const __m256i lowT = _mm256_adds_epu8(t, lowIndex);
        const __m256i highT = _mm256_sub_epi8(t, sixteen);
        const __m256i mark0 = _mm256_or_si256(_mm256_shuffle_epi8(own0lo, lowT), _mm256_shuffle_epi8(own0hi, highT));
        const __m256i mark1 = _mm256_or_si256(_mm256_shuffle_epi8(own1lo, lowT), _mm256_shuffle_epi8(own1hi, highT));
        const __m256i alive = _mm256_cmpeq_epi8(v, one);
        const __m256i mark = _mm256_blendv_epi8(mark0, mark1, alive);
        // Alive afterwards exactly when the mark is survivor or born.
        const __m256i liveMask = _mm256_or_si256(_mm256_cmpeq_epi8(mark, two), _mm256_cmpeq_epi8(mark, three));
        const __m256i value = _mm256_and_si256(liveMask, one);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells + k), value);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(marks + k), mark);
        __m256i changed = _mm256_xor_si256(value, v);
        __m256i live = value;
        if (fresh) {
            // The last chunk overlaps the one before: count only its new lanes.
            const __m256i keep = _mm256_cmpgt_epi8(lanes, _mm256_set1_epi8(static_cast<char>(fresh - 1)));
            changed = _mm256_and_si256(changed, keep);
            live = _mm256_and_si256(live, keep);
        }
        changes = _mm256_add_epi64(changes, _mm256_sad_epu8(changed, zero));
        population = _mm256_add_epi64(population, _mm256_sad_epu8(live, zero));
        // Cells here are 0 or 1: a changed cell that is 1 now was born, any
        // other changed cell died.
        born = _mm256_add_epi64(born, _mm256_sad_epu8(_mm256_and_si256(changed, live), zero));
    });
    alignas(32) int64_t c[4], p[4], b[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(c), changes);
    _mm256_store_si256(reinterpret_cast<__m256i*>(p), population);
    _mm256_store_si256(reinterpret_cast<__m256i*>(b), born);
    const int64_t rowChanges = c[0] + c[1] + c[2] + c[3], rowBorn = b[0] + b[1] + b[2] + b[3];
    tally.changes += rowChanges;
    tally.population += p[0] + p[1] + p[2] + p[3];
    tally.born += rowBorn;
    tally.died += rowChanges - rowBorn;
}

// Per-thread scratch: three Q planes (with a flag per row that says the row
// saw a byte value above 1) and three rolling row sums.
struct Scratch {
    int S;
    std::vector<uint8_t> q[3];
    std::vector<uint8_t> qWide[3];
    std::vector<uint8_t> r[3];
    bool rWide[3] = {};
    std::vector<uint8_t> markRow;        // a row of marks on its way out
    std::vector<uint8_t> unevaluatedRow; // a row of unevaluated marks

    explicit Scratch(int s)
        : S(s),
          markRow(static_cast<std::size_t>(s), MarkByte(CellMark::Unevaluated)),
          unevaluatedRow(static_cast<std::size_t>(s), MarkByte(CellMark::Unevaluated))
    {
        for (int n = 0; n < 3; ++n) {
            q[n].assign(static_cast<std::size_t>(s) * s, 0);
            qWide[n].assign(static_cast<std::size_t>(s), 0);
            r[n].assign(static_cast<std::size_t>(s), 0);
        }
    }
};

// Row sums of row `row` (its previous values at `src`) into rolling slot row % 3.
inline void RollRow(const Cubes& u, Scratch& s, const uint8_t* src, int row)
{
    const int slot = row % 3;
    RowSum(src, s.r[slot].data(), u.S - 1);
    s.rWide[slot] = RowHasWideValues(src, u.S);
}

// Q row j of plane p (into slot `slot`) from the three rolling row sums.
inline void MakeQRow(Scratch& s, int slot, int j, int M)
{
    uint8_t* q = s.q[slot].data() + static_cast<std::size_t>(j) * s.S;
    AddRows(s.r[(j + 2) % 3].data(), s.r[j % 3].data(), s.r[(j + 1) % 3].data(), q, M);
    s.qWide[slot][j] = s.rWide[(j + 2) % 3] | s.rWide[j % 3] | s.rWide[(j + 1) % 3];
}

// A whole Q plane from a prev plane that is already in place.
void MakeQPlane(const Cubes& u, Scratch& s, int p, int slot)
{
    const int M = u.S - 1;
    RollRow(u, s, u.prev + u.At(p, 0, 0), 0);
    RollRow(u, s, u.prev + u.At(p, 1, 0), 1);
    for (int j = 1; j < M; ++j) {
        RollRow(u, s, u.prev + u.At(p, j + 1, 0), j + 1);
        MakeQRow(s, slot, j, M);
    }
}

// Interior planes [a, b). Planes a-1, a, b-1 and b are already copied into
// prev; the others are copied here just before they are needed.
Tally InteriorPlanes(const Cubes& u, const Rule& rule, const MarkTables& tables, int a, int b)
{
    const int S = u.S, M = S - 1;
    Scratch s(S);
    Tally tally;
    std::vector<int32_t> column;
    MakeQPlane(u, s, a - 1, (a - 1) % 3);
    MakeQPlane(u, s, a, a % 3);
    for (int i = a; i < b; ++i) {
        const int next = i + 1;
        const bool copy = next != b && next != b - 1;
        const int slot = next % 3;
        // Plane `next` still holds its previous values in the cells cube
        // unless it was copied up front (a neighbouring thread may be
        // overwriting those).
        auto copyAndRoll = [&](int row) {
            const std::size_t at = u.At(next, row, 0);
            if (copy) {
                StreamRow(u.prev + at, u.cells + at, S);
                RollRow(u, s, u.cells + at, row);
            } else {
                RollRow(u, s, u.prev + at, row);
            }
        };
        copyAndRoll(0);
        copyAndRoll(1);
        StreamRow(u.marks + u.At(i, 0, 0), s.unevaluatedRow.data(), S);
        for (int j = 1; j < M; ++j) {
            copyAndRoll(j + 1);
            MakeQRow(s, slot, j, M);
            const std::size_t offset = static_cast<std::size_t>(j) * S;
            const int sa = (i - 1) % 3, sb = i % 3, sc = slot;
            if (s.qWide[sa][j] | s.qWide[sb][j] | s.qWide[sc][j]) {
                EvaluateRowGeneric(u, rule, i, j, column, tally);
            } else {
                const std::size_t at = u.At(i, j, 0);
                EvaluateRowFast(s.q[sa].data() + offset, s.q[sb].data() + offset, s.q[sc].data() + offset, u.cells + at,
                                s.markRow.data(), tables, M, tally);
                StreamRow(u.marks + at, s.markRow.data(), S);
            }
        }
        StreamRow(u.marks + u.At(i, M, 0), s.unevaluatedRow.data(), S);
    }
    // Streaming stores are weakly ordered: make them visible before the
    // thread reports back.
    _mm_sfence();
    return tally;
}

Tally InteriorFast(const Cubes& u, const Rule& rule)
{
    const int S = u.S, M = S - 1;
    const MarkTables tables = MakeMarkTables(rule);
    int threads = detail::stepThreads.load();
    if (threads == 0) {
        // Below a few million cells a second thread costs more than it saves.
        // Asked once: the answer is read from a file on every call.
        static const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
        threads =
            static_cast<std::size_t>(S) * S * S >= (std::size_t{1} << 21) ? static_cast<int>(std::min(hw, 2u)) : 1;
    }
    threads = std::clamp(threads, 1, M - 1);
    std::vector<int> bounds(static_cast<std::size_t>(threads) + 1);
    for (int t = 0; t <= threads; ++t)
        bounds[t] = 1 + static_cast<int>(static_cast<int64_t>(M - 1) * t / threads);

    // Planes the threads share at their borders go first, with the boundary
    // planes (never evaluated here, so their marks are set now).
    auto copyPlane = [&](int p) { std::memcpy(u.prev + u.At(p, 0, 0), u.cells + u.At(p, 0, 0), u.plane); };
    copyPlane(0);
    copyPlane(M);
    for (int t = 0; t < threads; ++t) {
        copyPlane(bounds[t]);
        copyPlane(bounds[t + 1] - 1);
    }
    std::memset(u.marks, MarkByte(CellMark::Unevaluated), u.plane);
    std::memset(u.marks + u.At(M, 0, 0), MarkByte(CellMark::Unevaluated), u.plane);

    std::vector<Tally> tallies(static_cast<std::size_t>(threads));
    if (threads == 1) {
        tallies[0] = InteriorPlanes(u, rule, tables, 1, M);
    } else {
        std::vector<std::thread> workers;
        for (int t = 1; t < threads; ++t)
            workers.emplace_back([&, t] { tallies[t] = InteriorPlanes(u, rule, tables, bounds[t], bounds[t + 1]); });
        tallies[0] = InteriorPlanes(u, rule, tables, bounds[0], bounds[1]);
        for (auto& w : workers)
            w.join();
    }
    Tally total;
    for (const Tally& t : tallies) {
        total.changes += t.changes;
        total.population += t.population;
        total.born += t.born;
        total.died += t.died;
    }
    return total;
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif // VYRE_CA3D_X86

} // namespace

StepCounts Universe3D::RunGeneration(bool conway, const RuleTable* table, bool classifyCrowded)
{
    const int S = EdgeLength();
    if (S <= 0 || cells_.size() != static_cast<std::size_t>(S) * S * S)
        return {};
    const Rule rule = MakeRule(conway, table, classifyCrowded);
    const Cubes u{cells_.data(), previous_.data(), marks_.data(), S, static_cast<std::size_t>(S) * S};

    Tally tally;
#if VYRE_CA3D_X86
    // A vector row needs 32 interior cells.
    if (detail::fastKernel.load() && S - 2 >= VectorWidth && detail::FastKernelAvailable())
        tally = InteriorFast(u, rule);
    else
#endif
        tally = InteriorGeneric(u, rule);
    if (Edges == EdgeRule::WrapAround)
        EvaluateWarpCells(u, rule, tally);
    Changes = tally.changes;
    Population = tally.population;
    return {tally.changes, tally.population, tally.born, tally.died};
}

int64_t Universe3D::LiveAfterGeneration() const
{
    const int S = EdgeLength();
    if (S <= 0 || cells_.size() != static_cast<std::size_t>(S) * S * S || marks_.size() != cells_.size())
        return Population;
    // Every inner cell is evaluated; of the boundary, those a generation
    // left alone keep the mark Unevaluated and are not in the population.
    const int M = S - 1;
    int64_t untouched = 0;
    const auto countRow = [&](int i, int j, int from, int to, int step) {
        for (int k = from; k <= to; k += step) {
            const std::size_t at = Index(i, j, k);
            untouched += cells_[at] == 1 && marks_[at] == static_cast<uint8_t>(CellMark::Unevaluated);
        }
    };
    for (int i = 0; i <= M; ++i)
        for (int j = 0; j <= M; ++j) {
            if (i == 0 || i == M || j == 0 || j == M)
                countRow(i, j, 0, M, 1);
            else
                countRow(i, j, 0, M, std::max(M, 1));
        }
    return Population + untouched;
}

StepCounts Universe3D::StepConway() { return RunGeneration(true, nullptr, false); }

StepCounts Universe3D::StepRules(const RuleTable& table, bool classifyCrowded)
{
    return RunGeneration(false, &table, classifyCrowded);
}

} // namespace ca3d
