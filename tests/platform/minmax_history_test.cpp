/*
 * Tests MinMaxHistory, which keeps the low and high of each series over a bounded number of
 * buckets. Each bucket covers a run of consecutive samples. The tests compare every bucket with a
 * brute-force range over the samples kept beside it. They also check that memory stays fixed over
 * millions of appends and that Clear returns to one-sample buckets.
 */
#include "platform/minmax_history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

using platform::MinMaxHistory;

namespace {

// A wandering series with occasional spikes, the same every time.
std::array<int64_t, 2> SampleAt(int64_t i)
{
    // Multiplying the index by a fixed 64-bit constant scatters neighbouring indices, so the
    // series is irregular yet repeatable; the unsigned product wraps, so overflow is defined.
    const uint64_t h = static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull;
    // The top bits give a wobble from 0 to 999.
    const int64_t wobble = static_cast<int64_t>((h >> 40) % 1000);
    // A sample gets a spike of 100000 only when a middle slice of the hash is divisible by 97,
    // which is roughly one sample in 97.
    const int64_t spike = (h >> 20) % 97 == 0 ? 100000 : 0;
    // Series 1 is the negated wobble without the spike, so its extremes move opposite to those of
    // series 0.
    return {wobble + spike, -wobble};
}

} // namespace

// Every bucket reports exactly the lowest and highest sample of the stretch it
// covers, however many merges came before, compared with every sample kept.
TEST(MinMaxHistoryTest, BucketsHoldTheRangeOfTheSamplesTheyCover)
{
    struct Case {
        std::size_t capacity;
        int64_t samples;
    };
    // The cases include zero samples, exactly the capacity, one past it, and far past it, so
    // buckets are checked right at and after each merge.
    const Case cases[] = {{2, 0}, {2, 1},   {2, 2},   {2, 3},     {2, 17},      {4, 4},       {4, 5},
                          {4, 9}, {16, 16}, {16, 33}, {16, 1000}, {1024, 1024}, {1024, 1025}, {1024, 100003}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "capacity " << c.capacity << ", samples " << c.samples);
        MinMaxHistory history(2, c.capacity);
        std::vector<std::array<int64_t, 2>> kept;
        for (int64_t i = 0; i < c.samples; ++i) {
            kept.push_back(SampleAt(i));
            history.Append(kept.back());
        }
        ASSERT_EQ(history.Samples(), c.samples);
        ASSERT_LE(history.Buckets(), history.Capacity());
        // This holds the first sample the next bucket must start at, so the buckets must cover
        // from 0 without gaps or overlaps.
        int64_t covered = 0;
        for (std::size_t b = 0; b < history.Buckets(); ++b) {
            const int64_t first = history.FirstSample(b);
            const int64_t count = history.SamplesIn(b);
            ASSERT_EQ(first, covered) << "bucket " << b;
            ASSERT_GT(count, 0) << "bucket " << b;
            for (std::size_t s = 0; s < 2; ++s) {
                // The expected range starts from the bucket's first sample, so no sentinel value
                // can leak into low or high.
                int64_t low = kept[static_cast<std::size_t>(first)][s];
                int64_t high = low;
                for (int64_t i = first; i < first + count; ++i) {
                    low = std::min(low, kept[static_cast<std::size_t>(i)][s]);
                    high = std::max(high, kept[static_cast<std::size_t>(i)][s]);
                }
                ASSERT_EQ(history.At(b, s).low, low) << "bucket " << b << " series " << s;
                ASSERT_EQ(history.At(b, s).high, high) << "bucket " << b << " series " << s;
            }
            covered += count;
        }
        // The counts of all buckets must add up to the total.
        EXPECT_EQ(covered, c.samples);
        if (c.samples > 0) {
            EXPECT_EQ(history.Last(0), kept.back()[0]);
            EXPECT_EQ(history.Last(1), kept.back()[1]);
        }
    }
}

// Millions of generations in the memory the history started with; the one
// spike of the run and its lowest point survive every merge, and the last
// sample is the one appended last.
TEST(MinMaxHistoryTest, MemoryStaysFixedOverMillionsOfSamples)
{
    // The capacity is left at its default; the test needs only that it stays fixed.
    MinMaxHistory history(3);
    const std::size_t bytes = history.MemoryBytes();
    constexpr int64_t Samples = 5'000'000;
    constexpr int64_t SpikeAt = 3'141'593;
    for (int64_t i = 0; i < Samples; ++i) {
        const int64_t base = 1000 + (i % 500);
        // At SpikeAt, series 0 jumps high and series 1 dips low. Series 2 is the index itself, so
        // its overall range is 0 to Samples-1.
        const std::array<int64_t, 3> sample{i == SpikeAt ? 987654 : base, i == SpikeAt ? -5 : base, i};
        history.Append(sample);
    }
    EXPECT_EQ(history.MemoryBytes(), bytes);
    EXPECT_EQ(history.Samples(), Samples);
    EXPECT_LE(history.Buckets(), history.Capacity());
    // Merging never leaves the buckets fewer than half the capacity minus one.
    EXPECT_GT(history.Buckets(), history.Capacity() / 2 - 1);
    EXPECT_EQ(history.Overall(0).high, 987654);
    EXPECT_EQ(history.Overall(1).low, -5);
    EXPECT_EQ(history.Overall(2).low, 0);
    EXPECT_EQ(history.Overall(2).high, Samples - 1);
    EXPECT_EQ(history.Last(2), Samples - 1);

    // The spike sits in the bucket that covers its sample, and only there.
    for (std::size_t b = 0; b < history.Buckets(); ++b) {
        const bool covers =
            history.FirstSample(b) <= SpikeAt && SpikeAt < history.FirstSample(b) + history.SamplesIn(b);
        // The equality cuts both ways: the spike must appear in the covering bucket and in no
        // other.
        EXPECT_EQ(history.At(b, 0).high == 987654, covers) << "bucket " << b;
    }
}

TEST(MinMaxHistoryTest, ClearStartsAgainWithSingleSampleBuckets)
{
    // A capacity of 4 with 100 samples forces buckets wider than one sample.
    MinMaxHistory history(1, 4);
    for (int64_t i = 0; i < 100; ++i)
        history.Append(std::array<int64_t, 1>{i});
    EXPECT_GT(history.SamplesPerBucket(), 1);
    history.Clear();
    EXPECT_EQ(history.Samples(), 0);
    EXPECT_EQ(history.Buckets(), 0u);
    // An empty history reports 0 as its last value.
    EXPECT_EQ(history.Last(0), 0);
    history.Append(std::array<int64_t, 1>{7});
    EXPECT_EQ(history.SamplesPerBucket(), 1);
    EXPECT_EQ(history.At(0, 0).low, 7);
    EXPECT_EQ(history.At(0, 0).high, 7);
}
