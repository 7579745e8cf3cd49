/*
 * Keeps the low and high arrays bucket-major, with every series of one bucket side by side at
 * Slot(bucket, s). Append either opens a new bucket or widens the last one. Once every bucket is
 * in use, MergePairs halves them before the next bucket opens and doubles span_. The reading
 * methods return an empty range for a bucket or series out of bounds.
 */
#include "platform/minmax_history.h"

#include <algorithm>

namespace platform {

MinMaxHistory::MinMaxHistory(std::size_t series, std::size_t buckets)
    : series_(std::max<std::size_t>(1, series)),
      capacity_(std::max<std::size_t>(2, buckets + (buckets % 2))),
      low_(series_ * capacity_),
      high_(series_ * capacity_),
      last_(series_)
{}

void MinMaxHistory::Clear()
{
    used_ = 0;
    samples_ = 0;
    span_ = 1;
    inLast_ = 0;
    std::fill(last_.begin(), last_.end(), 0);
}

void MinMaxHistory::Append(std::span<const int64_t> values)
{
    const auto value = [&](std::size_t s) { return s < values.size() ? values[s] : 0; };
    // A bucket opens for the first sample, or when the last one already holds span_ samples.
    if (used_ == 0 || inLast_ == span_) {
        if (used_ == capacity_)
            MergePairs();
        const std::size_t bucket = used_++;
        for (std::size_t s = 0; s < series_; ++s)
            low_[Slot(bucket, s)] = high_[Slot(bucket, s)] = value(s);
        inLast_ = 0;
    } else {
        const std::size_t bucket = used_ - 1;
        for (std::size_t s = 0; s < series_; ++s) {
            int64_t& low = low_[Slot(bucket, s)];
            int64_t& high = high_[Slot(bucket, s)];
            low = std::min(low, value(s));
            high = std::max(high, value(s));
        }
    }
    for (std::size_t s = 0; s < series_; ++s)
        last_[s] = value(s);
    ++inLast_;
    ++samples_;
}

// Only called with every bucket full: bucket i takes buckets 2i and 2i+1.
void MinMaxHistory::MergePairs()
{
    const std::size_t half = capacity_ / 2;
    for (std::size_t i = 0; i < half; ++i) {
        for (std::size_t s = 0; s < series_; ++s) {
            low_[Slot(i, s)] = std::min(low_[Slot(2 * i, s)], low_[Slot(2 * i + 1, s)]);
            high_[Slot(i, s)] = std::max(high_[Slot(2 * i, s)], high_[Slot(2 * i + 1, s)]);
        }
    }
    used_ = half;
    span_ *= 2;
    // The last bucket after a merge is full, so the next Append opens a fresh one. With capacity 4
    // and span 1, a fifth sample merges to 2 buckets of span 2 and lands in bucket 2.
    inLast_ = span_;
}

int64_t MinMaxHistory::SamplesIn(std::size_t bucket) const
{
    if (bucket >= used_)
        return 0;
    return bucket + 1 == used_ ? inLast_ : span_;
}

MinMaxHistory::Range MinMaxHistory::At(std::size_t bucket, std::size_t series) const
{
    if (bucket >= used_ || series >= series_)
        return {};
    return {low_[Slot(bucket, series)], high_[Slot(bucket, series)]};
}

MinMaxHistory::Range MinMaxHistory::Overall(std::size_t series) const
{
    if (used_ == 0 || series >= series_)
        return {};
    Range range = At(0, series);
    for (std::size_t b = 1; b < used_; ++b) {
        range.low = std::min(range.low, low_[Slot(b, series)]);
        range.high = std::max(range.high, high_[Slot(b, series)]);
    }
    return range;
}

std::size_t MinMaxHistory::MemoryBytes() const
{
    // Counts vector capacity rather than size, so storage reserved beyond the elements is
    // included.
    return sizeof(*this) + (low_.capacity() + high_.capacity() + last_.capacity()) * sizeof(int64_t);
}

} // namespace platform
