#pragma once

#include <cstdint>

namespace platform {

// Uniform pseudo-random source. Engines draw every random number through it so
// that tests can seed it and replay a run exactly.
class Random {
public:
    virtual ~Random() = default;
    // 0 .. n-1; 0 when n <= 0.
    virtual int32_t next(int32_t n) = 0;
    // [0, 1).
    virtual double fraction() = 0;
    virtual void reseedFromClock() = 0;
    virtual void seed(uint64_t s) = 0;
};

// xoshiro256** seeded through splitmix64: fast, 64-bit, good statistical quality.
class FastRandom final : public Random {
public:
    explicit FastRandom(uint64_t s = 0x5eed5eed5eedULL) { seed(s); }
    int32_t next(int32_t n) override;
    double fraction() override;
    void reseedFromClock() override;
    void seed(uint64_t s) override;
    uint64_t nextU64();

private:
    uint64_t state_[4]{};
};

} // namespace platform
