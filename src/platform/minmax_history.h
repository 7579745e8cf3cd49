#pragma once

// A record of a few series (population counts, say) over a run of any length,
// in fixed memory. Samples fall into a fixed number of buckets; each bucket
// keeps, per series, the lowest and highest value of the samples it covers.
// When every bucket is full, neighbouring buckets are merged in pairs and each
// bucket covers twice as many samples from then on. Appending costs O(1)
// (amortised: a merge of all buckets comes once per doubling), and a plot that
// draws the buckets walks the same small number of them however long the run.
// The lowest and highest value of every stretch of the run survive the merges.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

class MinMaxHistory {
public:
    struct Range {
        int64_t low = 0;
        int64_t high = 0;
    };

    // `series` values a sample, at most `buckets` buckets (made even, at least 2).
    explicit MinMaxHistory(std::size_t series, std::size_t buckets = DefaultBuckets);

    static constexpr std::size_t DefaultBuckets = 1024;

    // Forgets every sample; the memory stays.
    void Clear();
    // Adds one sample: one value per series (missing values count as 0, extra
    // ones are ignored).
    void Append(std::span<const int64_t> values);

    std::size_t Series() const { return series_; }
    std::size_t Capacity() const { return capacity_; }
    // Buckets in use; the last one may be partly filled.
    std::size_t Buckets() const { return used_; }
    // Samples appended since the last Clear.
    int64_t Samples() const { return samples_; }
    // Samples a full bucket covers (a power of two).
    int64_t SamplesPerBucket() const { return span_; }
    // The index of the first sample bucket `bucket` covers, and how many it covers.
    int64_t FirstSample(std::size_t bucket) const { return static_cast<int64_t>(bucket) * span_; }
    int64_t SamplesIn(std::size_t bucket) const;
    Range At(std::size_t bucket, std::size_t series) const;
    // The value of the latest sample (0 before any).
    int64_t Last(std::size_t series) const { return last_[series]; }
    // Lowest and highest value of a series over the whole run.
    Range Overall(std::size_t series) const;

    // The bytes this history holds; fixed from construction.
    std::size_t MemoryBytes() const;

private:
    void MergePairs();
    std::size_t Slot(std::size_t bucket, std::size_t series) const { return bucket * series_ + series; }

    std::size_t series_;
    std::size_t capacity_;
    std::size_t used_ = 0;
    int64_t samples_ = 0;
    int64_t span_ = 1;
    int64_t inLast_ = 0; // samples in the last bucket
    std::vector<int64_t> low_;
    std::vector<int64_t> high_;
    std::vector<int64_t> last_;
};

} // namespace platform
