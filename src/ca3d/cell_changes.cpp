/*
 * Counts bytes that became 1 and bytes that stopped being 1 across two equal arrays, sixteen at
 * once with SSE2 when built for it, then one by one for the rest.
 */
#include "ca3d/cell_changes.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ca3d {

BornDied CountBornAndDied(const uint8_t* now, const uint8_t* before, std::size_t count)
{
    BornDied result;
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128i one = _mm_set1_epi8(1), zero = _mm_setzero_si128();
    // Byte counters take at most 255 rounds before they are summed.
    while (count - at >= 16) {
        // A lane gains at most 1 per round, so 5000 cells give 312 blocks, run as 255 then 57
        // rounds, leaving 8 for the tail loop.
        const std::size_t rounds = std::min<std::size_t>((count - at) / 16, 255);
        __m128i born = zero, died = zero;
        for (std::size_t r = 0; r < rounds; ++r, at += 16) {
            const __m128i alive = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(now + at)), one);
            const __m128i was = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(before + at)), one);
            born = _mm_sub_epi8(born, _mm_andnot_si128(was, alive)); // a set mask is -1
            died = _mm_sub_epi8(died, _mm_andnot_si128(alive, was));
        }
        // Summing absolute differences against zero adds the sixteen byte counts into two 64-bit
        // halves.
        const __m128i b = _mm_sad_epu8(born, zero), d = _mm_sad_epu8(died, zero);
        result.Born += _mm_cvtsi128_si64(b) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(b, b));
        result.Died += _mm_cvtsi128_si64(d) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(d, d));
    }
#endif
    for (; at < count; ++at) {
        const bool alive = now[at] == 1, was = before[at] == 1;
        result.Born += alive && !was;
        result.Died += was && !alive;
    }
    return result;
}

} // namespace ca3d
