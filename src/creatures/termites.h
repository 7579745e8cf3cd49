#pragma once

// Termites gathering wood chips on a grid with clamped edges. Termites wander
// with a jittering unit velocity, carry the chip they stand on into empty
// cells and turn back when their chip runs into another one, so chips gather
// into piles. With "Majicians" a termite that was turned back makes the
// blocking chip vanish.
//
// Random draws, in order (each "-1..1" is next(3) - 1):
//   start:  for x = 0..W-1 (outer), y = 0..H-1: fraction() u, a chip when
//           u < density / 100; then for each termite: x = next(W-1),
//           y = next(H-1), dx (-1..1), dy (-1..1).
//   sweep:  for each termite in order: dx jitter (-1..1), dy jitter (-1..1).

#include "creatures/farm_numbers.h"
#include "platform/random.h"

#include <cstdint>
#include <vector>

namespace creatures {

struct Walker {
    int32_t x = 0;
    int32_t y = 0;
    int8_t dx = 0;
    int8_t dy = 0;
};

struct TermiteSweepResult {
    // Chips carried by termites' moves in this sweep ("Majicians" shifts are
    // not carries).
    int64_t carried = 0;
    // Chips that vanished through "Majicians" in this sweep.
    int64_t vanished = 0;
};

class TermiteWorld {
public:
    // An empty world without termites; width and height at least 1.
    TermiteWorld(int32_t width, int32_t height);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    bool chip(int32_t x, int32_t y) const { return cells_[index(x, y)] != 0; }
    void setChip(int32_t x, int32_t y, bool chip);
    int64_t chips() const { return chips_; }
    // Row-major cells, 1 = a chip.
    const std::vector<uint8_t>& cells() const { return cells_; }

    std::vector<Walker>& termites() { return termites_; }
    const std::vector<Walker>& termites() const { return termites_; }

    // The random start: chips at `density` percent, then `count` termites
    // never in the last column or row. Needs width and height of at least 2.
    void Scatter(platform::Random& random, int32_t count, int32_t density);

    // Chips in piles of 2 or more: chips with another chip among their eight
    // neighbours (the edges do not wrap).
    int64_t ChipsInPiles() const;

    // One sweep: every termite takes one step, in order.
    TermiteSweepResult Sweep(platform::Random& random, bool majicians);

    // The picture, one pixel a cell, row-major into `pixels` (width x height).
    // Termites themselves are never drawn.
    void Paint(uint32_t* pixels, uint32_t empty, uint32_t chip) const;

private:
    std::size_t index(int32_t x, int32_t y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    }

    int32_t width_;
    int32_t height_;
    std::vector<uint8_t> cells_;
    std::vector<Walker> termites_;
    int64_t chips_ = 0;
};

} // namespace creatures
