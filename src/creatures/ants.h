#pragma once

// Langton-style ants on a wrapping grid with eight directions. An ant walks
// straight over bare ground, turns 45 degrees counter-clockwise (on the
// screen, y down) when the cell ahead holds food of the first kind and
// clockwise on the second kind; every cell it leaves swaps its food kind.
// A standing ant (direction 0, 0) never moves and flips its own cell each
// sweep.
//
// Random draws, in order (each "-1..1" is next(3) - 1): at the start, for
// x = 0..W-1 (outer), y = 0..H-1 with d = density / 100: fraction() r1, the
// cell is food of the second kind when r1 < d / 2; otherwise fraction() r2,
// food of the first kind when r2 < d, else bare. Then for each ant: x =
// next(W-1), y = next(H-1), dx (-1..1), dy (-1..1). Sweeps draw nothing.

#include "creatures/farm_numbers.h"
#include "creatures/termites.h"
#include "platform/random.h"

#include <cstdint>
#include <vector>

namespace creatures {

struct AntPalette {
    uint32_t bare = 0;       // bare ground
    uint32_t food = 0;       // food of either kind no ant has left yet
    uint32_t leftFirst = 0;  // a cell an ant left that now holds the first kind
    uint32_t leftSecond = 0; // ... that now holds the second kind
    uint32_t ant = 0;        // a cell an ant stands on
};

class AntFarm {
public:
    // Bare ground without ants; width and height at least 1.
    AntFarm(int32_t width, int32_t height);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // 0 bare, 1 food of the first kind, 2 food of the second kind.
    uint8_t food(int32_t x, int32_t y) const { return cells_[index(x, y)] & KindMask; }
    // Sets a cell's kind (0, 1 or 2) as at the start: not yet left by an ant.
    void setFood(int32_t x, int32_t y, uint8_t kind);
    int64_t firstKind() const { return first_; }
    int64_t secondKind() const { return second_; }

    std::vector<Walker>& ants() { return ants_; }
    const std::vector<Walker>& ants() const { return ants_; }

    // The random start; needs width and height of at least 2.
    void Scatter(platform::Random& random, int32_t count, int32_t density);

    // One sweep: every ant takes one step, in order.
    void Sweep();

    // The picture, one pixel a cell, row-major into `pixels` (width x height).
    void Paint(uint32_t* pixels, const AntPalette& palette, bool showAnts) const;

private:
    static constexpr uint8_t KindMask = 3;
    static constexpr uint8_t LeftMark = 4;

    std::size_t index(int32_t x, int32_t y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    }
    void recount();

    int32_t width_;
    int32_t height_;
    std::vector<uint8_t> cells_;
    std::vector<Walker> ants_;
    int64_t first_ = 0;
    int64_t second_ = 0;
};

} // namespace creatures
