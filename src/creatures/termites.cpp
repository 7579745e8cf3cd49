/*
 * Runs the termite world: a row-major byte grid of chips with a running chip count, plus a list of
 * walkers that Sweep moves one at a time. Scatter builds a random start, Sweep moves termites and
 * shifts chips using random draws in a fixed order, and ChipsInPiles and Paint read the grid
 * without changing it. setChip, Scatter and the Majicians step adjust chips_ together with the
 * cells they change, while carrying a chip leaves the count unchanged.
 */
#include "creatures/termites.h"

#include <algorithm>

namespace creatures {

namespace {

// next(3) - 1 yields -1, 0 or 1 (the "-1..1" draw).
int8_t jitter(platform::Random& random) { return static_cast<int8_t>(random.next(3) - 1); }

int8_t clampUnit(int v) { return static_cast<int8_t>(v < -1 ? -1 : (v > 1 ? 1 : v)); }

// Keeps a coordinate on the grid: -1 becomes 0 and last+1 becomes last, so a step off an edge
// stays put.
int32_t clampTo(int32_t v, int32_t last) { return v < 0 ? 0 : (v > last ? last : v); }

} // namespace

TermiteWorld::TermiteWorld(int32_t width, int32_t height)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      cells_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0)
{}

void TermiteWorld::setChip(int32_t x, int32_t y, bool chip)
{
    uint8_t& cell = cells_[index(x, y)];
    // Adds the change in the cell: setting a chip where there was none adds 1, clearing one
    // subtracts 1, and rewriting the same value adds 0.
    chips_ += static_cast<int>(chip) - static_cast<int>(cell);
    cell = chip ? 1 : 0;
}

void TermiteWorld::Scatter(platform::Random& random, int32_t count, int32_t density)
{
    std::fill(cells_.begin(), cells_.end(), 0);
    chips_ = 0;
    // A density of 30 gives 0.3, so each cell holds a chip with that chance.
    const double threshold = density / 100.0;
    // With x outer and y inner, the order of draws is fixed, so the same seed gives the same
    // start.
    for (int32_t x = 0; x < width_; ++x)
        for (int32_t y = 0; y < height_; ++y)
            if (random.fraction() < threshold) {
                cells_[index(x, y)] = 1;
                ++chips_;
            }
    // A negative count yields no termites.
    termites_.assign(static_cast<std::size_t>(std::max(0, count)), Walker{});
    for (Walker& t : termites_) {
        t.x = random.next(width_ - 1);
        t.y = random.next(height_ - 1);
        t.dx = jitter(random);
        t.dy = jitter(random);
    }
}

TermiteSweepResult TermiteWorld::Sweep(platform::Random& random, bool majicians)
{
    TermiteSweepResult result;
    const int32_t lastX = width_ - 1;
    const int32_t lastY = height_ - 1;
    uint8_t* cells = cells_.data();
    const auto at = [this](int32_t x, int32_t y) { return index(x, y); };

    for (Walker& t : termites_) {
        const int8_t jx = jitter(random);
        const int8_t jy = jitter(random);
        t.dx = clampUnit(t.dx + jx);
        t.dy = clampUnit(t.dy + jy);
        // At an edge the target can be the current cell: x=0 with dx=-1 gives tx=0.
        const int32_t tx = clampTo(t.x + t.dx, lastX);
        const int32_t ty = clampTo(t.y + t.dy, lastY);
        const std::size_t here = at(t.x, t.y);
        const std::size_t target = at(tx, ty);

        // A termite that is not on a chip just moves, whatever the target holds.
        if (cells[here] != 1) {
            t.x = tx;
            t.y = ty;
        } else if (cells[target] == 0) {
            cells[here] = 0;
            cells[target] = 1;
            t.x = tx;
            t.y = ty;
            ++result.carried;
        } else {
            // Turned back by a chip: reverse and step away, leaving the chip.
            t.dx = static_cast<int8_t>(-t.dx);
            t.dy = static_cast<int8_t>(-t.dy);
            t.x = clampTo(t.x + t.dx, lastX);
            t.y = clampTo(t.y + t.dy, lastY);
        }

        // Only a termite that was turned back can pass this test: after a move or a carry it
        // stands on the target itself, which cannot be both empty and a chip.
        if (majicians && cells[at(t.x, t.y)] == 0 && cells[target] == 1) {
            // Back onto the chip, and the chip that blocked it is gone.
            t.dx = static_cast<int8_t>(-t.dx);
            t.dy = static_cast<int8_t>(-t.dy);
            t.x = clampTo(t.x + t.dx, lastX);
            t.y = clampTo(t.y + t.dy, lastY);
            const std::size_t own = at(t.x, t.y);
            // vanished records the net loss. If the landing cell already held a chip, removing the
            // target loses 1; if a chip was placed there, the two changes cancel to 0.
            const int64_t before = chips_;
            if (cells[own] == 0) {
                cells[own] = 1;
                ++chips_;
            }
            if (cells[target] == 1) {
                cells[target] = 0;
                --chips_;
            }
            result.vanished += before - chips_;
        }
    }
    return result;
}

void TermiteWorld::Paint(uint32_t* pixels, uint32_t empty, uint32_t chip) const
{
    const std::size_t n = cells_.size();
    // cells_ is row-major like pixels, so the indexes line up one to one.
    for (std::size_t i = 0; i < n; ++i)
        pixels[i] = cells_[i] ? chip : empty;
}

int64_t TermiteWorld::ChipsInPiles() const
{
    int64_t inPiles = 0;
    for (int32_t y = 0; y < height_; ++y)
        for (int32_t x = 0; x < width_; ++x) {
            if (!cells_[index(x, y)])
                continue;
            bool neighbour = false;
            // Neighbour ranges are clipped at the edges. The outer loop stops once a neighbour is
            // found, and the inner break ends its row.
            for (int32_t ny = std::max(0, y - 1); ny <= std::min(height_ - 1, y + 1) && !neighbour; ++ny)
                for (int32_t nx = std::max(0, x - 1); nx <= std::min(width_ - 1, x + 1); ++nx)
                    if ((nx != x || ny != y) && cells_[index(nx, ny)]) {
                        neighbour = true;
                        break;
                    }
            // Two touching chips count as 2, and a lone chip counts as 0.
            inPiles += neighbour;
        }
    return inPiles;
}

} // namespace creatures
