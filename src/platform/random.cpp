#include "platform/random.h"

#include <chrono>

namespace platform {

namespace {
uint64_t splitmix64(uint64_t& x)
{
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
} // namespace

void FastRandom::seed(uint64_t s)
{
    for (auto& word : state_)
        word = splitmix64(s);
}

void FastRandom::reseedFromClock()
{
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    seed(static_cast<uint64_t>(now) ^ nextU64());
}

uint64_t FastRandom::nextU64()
{
    const uint64_t result = rotl(state_[1] * 5, 7) * 9;
    const uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotl(state_[3], 45);
    return result;
}

int32_t FastRandom::next(int32_t n)
{
    if (n <= 0)
        return 0;
    // Multiply-shift maps 32 random bits onto 0..n-1 without a division.
    const uint64_t r = nextU64() >> 32;
    return static_cast<int32_t>((r * static_cast<uint64_t>(n)) >> 32);
}

double FastRandom::fraction() { return static_cast<double>(nextU64() >> 11) * 0x1.0p-53; }

} // namespace platform
