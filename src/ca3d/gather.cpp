#include "ca3d/gather.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ca3d {

namespace {

// Mark bytes that show a cube under "Color All".
constexpr uint8_t SurvivorMark = 2, BornMark = 3, CrowdedMark = 4;

inline bool Shows(uint8_t value, bool byMark)
{
    return byMark ? static_cast<uint8_t>(value - SurvivorMark) <= CrowdedMark - SurvivorMark : value == 1;
}

// The index of the next byte at or after `from` (below `to`) that shows a
// cube; `to` when none does. Sixteen bytes at a time where the machine has SSE2.
inline int NextShown(const uint8_t* row, int from, int to, bool byMark)
{
    int k = from;
#if defined(__SSE2__)
    const __m128i one = _mm_set1_epi8(1);
    const __m128i two = _mm_set1_epi8(static_cast<char>(SurvivorMark));
    const __m128i span = _mm_set1_epi8(static_cast<char>(CrowdedMark - SurvivorMark));
    for (; k + 16 <= to; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k));
        __m128i hit;
        if (byMark) {
            const __m128i d = _mm_sub_epi8(v, two);         // value - 2, unsigned
            hit = _mm_cmpeq_epi8(_mm_min_epu8(d, span), d); // value - 2 <= 2
        } else {
            hit = _mm_cmpeq_epi8(v, one);
        }
        const int mask = _mm_movemask_epi8(hit);
        if (mask)
            return k + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    for (; k < to; ++k)
        if (Shows(row[k], byMark))
            return k;
    return to;
}

uint32_t ColourOf(ColourScheme scheme, const GatherColours& colours, uint8_t mark, int i, int j, int k, int edge)
{
    switch (scheme) {
    case ColourScheme::TwoTone: return colours.Full;
    case ColourScheme::ColorRgb: {
        // red := third / S, green := second / S, blue := first / S.
        const auto channel = [edge](int index) { return static_cast<uint32_t>(index * 255 / edge) & 0xFF; };
        return channel(k) | (channel(j) << 8) | (channel(i) << 16);
    }
    case ColourScheme::ColorAll:
        if (mark == SurvivorMark)
            return colours.Growing;
        if (mark == BornMark)
            return colours.Full;
        return colours.Overpopulated;
    }
    return colours.Full;
}

} // namespace

namespace {

// How many bytes of row[from, to) show a cube.
inline int64_t CountShown(const uint8_t* row, int from, int to, bool byMark)
{
    int64_t n = 0;
    int k = from;
#if defined(__SSE2__)
    const __m128i one = _mm_set1_epi8(1);
    const __m128i two = _mm_set1_epi8(static_cast<char>(SurvivorMark));
    const __m128i span = _mm_set1_epi8(static_cast<char>(CrowdedMark - SurvivorMark));
    for (; k + 16 <= to; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k));
        __m128i hit;
        if (byMark) {
            const __m128i d = _mm_sub_epi8(v, two);
            hit = _mm_cmpeq_epi8(_mm_min_epu8(d, span), d);
        } else {
            hit = _mm_cmpeq_epi8(v, one);
        }
        n += __builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(hit)));
    }
#endif
    for (; k < to; ++k)
        n += Shows(row[k], byMark);
    return n;
}

} // namespace

uint32_t SchemeColour(ColourScheme scheme, const GatherColours& colours, uint8_t mark, int i, int j, int k, int edge)
{
    return ColourOf(scheme, colours, mark, i, j, k, edge);
}

GatherResult GatherVisible(const uint8_t* cells, const uint8_t* marks, int edge, const SliceBounds& bounds,
                           ColourScheme scheme, const GatherColours& colours, int64_t limit,
                           std::vector<VisibleCell>& out, bool cullHidden, int64_t knownCount)
{
    out.clear();
    GatherResult result;
    if (edge <= 0 || !cells || (scheme == ColourScheme::ColorAll && !marks))
        return result;
    int lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = std::max(bounds.Min[a], 0);
        hi[a] = std::min(bounds.Max[a], edge - 1);
        if (lo[a] > hi[a])
            return result;
    }
    const bool byMark = scheme == ColourScheme::ColorAll;
    const uint8_t* source = byMark ? marks : cells;
    const auto s = static_cast<std::size_t>(edge);
    const auto rowStart = [s](int i, int j) {
        return (static_cast<std::size_t>(i) * s + static_cast<std::size_t>(j)) * s;
    };

    // A known count below the limit: there is no cut, and the pass below
    // ends at the last cell that counts.
    const bool belowLimit = knownCount >= 0 && knownCount < limit;
    if (knownCount == 0)
        return result;

    // Where the limit cuts: the index of the cell counted as number `limit`,
    // the first that gets no cube. A neighbour at or past it hides nothing.
    // The same pass counts every cell of the box, unless the caller knows
    // the count: then it ends at the cut.
    std::size_t cut = SIZE_MAX;
    if (limit < INT64_MAX && !belowLimit) {
        int64_t counted = 0;
        for (int i = lo[0]; i <= hi[0] && (knownCount < 0 || cut == SIZE_MAX); ++i)
            for (int j = lo[1]; j <= hi[1] && (knownCount < 0 || cut == SIZE_MAX); ++j) {
                const uint8_t* row = source + rowStart(i, j);
                const int64_t inRow = CountShown(row, lo[2], hi[2] + 1, byMark);
                if (cut == SIZE_MAX && counted + inRow >= limit) {
                    int k = lo[2] - 1;
                    for (int64_t n = counted; n < limit; ++n)
                        k = NextShown(row, k + 1, hi[2] + 1, byMark);
                    cut = rowStart(i, j) + static_cast<std::size_t>(std::max(k, 0));
                    if (limit <= 0)
                        cut = 0;
                }
                counted += inRow;
            }
        result.Counted = knownCount >= 0 && cut != SIZE_MAX ? knownCount : counted;
    }

    // A neighbour hides its face when it shows, lies in the box and comes
    // before the cut.
    const std::size_t plane = s * s;
    const auto covers = [&](std::size_t at) { return at < cut && Shows(source[at], byMark); };
    const auto hidden = [&](int i, int j, int k, std::size_t at) {
        return i > lo[0] && i < hi[0] && j > lo[1] && j < hi[1] && k > lo[2] && k < hi[2] && covers(at - 1) &&
               covers(at + 1) && covers(at - s) && covers(at + s) && covers(at - plane) && covers(at + plane);
    };

    int64_t counted = 0;
    for (int i = lo[0]; i <= hi[0]; ++i)
        for (int j = lo[1]; j <= hi[1]; ++j) {
            const std::size_t start = rowStart(i, j);
            const uint8_t* row = source + start;
            for (int k = NextShown(row, lo[2], hi[2] + 1, byMark); k <= hi[2];
                 k = NextShown(row, k + 1, hi[2] + 1, byMark)) {
                ++counted;
                if (counted >= limit) {
                    // Every further cell would be counted but not shown.
                    result.LimitReached = true;
                    result.Shown = static_cast<int64_t>(out.size());
                    return result;
                }
                if (cullHidden && hidden(i, j, k, start + static_cast<std::size_t>(k)))
                    ++result.Hidden;
                else
                    out.push_back({static_cast<float>(k), static_cast<float>(j), static_cast<float>(i),
                                   ColourOf(scheme, colours, byMark ? row[k] : 0, i, j, k, edge), i, j, k});
                if (counted == knownCount) {
                    // Every cell that counts is found: the rest of the box is empty.
                    result.Shown = static_cast<int64_t>(out.size());
                    result.Counted = counted;
                    return result;
                }
            }
        }
    result.Shown = static_cast<int64_t>(out.size());
    result.Counted = counted;
    return result;
}

} // namespace ca3d
