#pragma once

// The torso window's noise picture: a square grid of random bits, redrawn
// pass after pass.
//
// Random draws: per pass, for x = 0..N-1 (outer), y = 0..N-1: next(2).

#include "platform/random.h"

#include <cstdint>
#include <vector>

namespace scenes {

class NoiseGrid {
public:
    explicit NoiseGrid(int32_t side) : side_(side < 1 ? 1 : side), cells_(static_cast<std::size_t>(side_) * side_) {}

    int32_t side() const { return side_; }
    // Row-major, 0 or 1.
    const std::vector<uint8_t>& cells() const { return cells_; }
    void Pass(platform::Random& random);
    void Paint(uint32_t* pixels, uint32_t zero, uint32_t one) const;

private:
    int32_t side_;
    std::vector<uint8_t> cells_;
};

} // namespace scenes
