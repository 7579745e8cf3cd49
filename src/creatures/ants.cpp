/*
 * Runs the ant world on a wrapping grid. Scatter fills the cells and drops the ants. Each Sweep
 * then moves the ants one after another, flipping the food kind of each cell an ant leaves and
 * marking it as left, so a later ant in the same sweep sees the flips of earlier ants. setFood,
 * recount and Sweep keep first_ and second_ equal to the counts of the two kinds in cells_. Paint
 * maps each cell byte to a colour.
 */
#include "creatures/ants.h"

#include <algorithm>
#include <array>

namespace creatures {

namespace {

// A step of -1, 0 or 1 on one axis, so a new ant can get (0, 0) and stand still.
int8_t jitter(platform::Random& random) { return static_cast<int8_t>(random.next(3) - 1); }

struct Direction {
    int8_t dx;
    int8_t dy;
};

// Turns indexed by (dx + 1) * 3 + (dy + 1); y grows downward, so north is
// (0, -1) and a counter-clockwise turn on the screen takes east to north-east.
constexpr std::array<Direction, 9> CounterClockwise{{
    {-1, 0},  // (-1,-1) north-west -> west
    {-1, 1},  // (-1, 0) west -> south-west
    {0, 1},   // (-1, 1) south-west -> south
    {-1, -1}, // ( 0,-1) north -> north-west
    {0, 0},   // ( 0, 0) standing
    {1, 1},   // ( 0, 1) south -> south-east
    {0, -1},  // ( 1,-1) north-east -> north
    {1, -1},  // ( 1, 0) east -> north-east
    {1, 0},   // ( 1, 1) south-east -> east
}};
constexpr std::array<Direction, 9> Clockwise{{
    {0, -1},  // north-west -> north
    {-1, -1}, // west -> north-west
    {-1, 0},  // south-west -> west
    {1, -1},  // north -> north-east
    {0, 0},   // standing
    {-1, 1},  // south -> south-west
    {1, 0},   // north-east -> east
    {1, 1},   // east -> south-east
    {0, 1},   // south-east -> south
}};

// Steps are at most one cell, so one wrap is enough: last + 1 becomes 0 and -1 becomes last.
int32_t wrap(int32_t v, int32_t last) { return v > last ? 0 : (v < 0 ? last : v); }

} // namespace

AntFarm::AntFarm(int32_t width, int32_t height)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      cells_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0)
{}

void AntFarm::setFood(int32_t x, int32_t y, uint8_t kind)
{
    uint8_t& cell = cells_[index(x, y)];
    const uint8_t old = cell & KindMask;
    // The old kind leaves the counts before the new one joins, so setting a cell to its own kind
    // changes nothing. The & KindMask also drops the left mark.
    first_ -= old == 1;
    second_ -= old == 2;
    cell = kind & KindMask;
    first_ += cell == 1;
    second_ += cell == 2;
}

void AntFarm::recount()
{
    first_ = second_ = 0;
    for (uint8_t c : cells_) {
        first_ += (c & KindMask) == 1;
        second_ += (c & KindMask) == 2;
    }
}

void AntFarm::Scatter(platform::Random& random, int32_t count, int32_t density)
{
    const double d = density / 100.0;
    const double half = d / 2.0;
    for (int32_t x = 0; x < width_; ++x)
        for (int32_t y = 0; y < height_; ++y) {
            uint8_t kind;
            // With density 30, r1 below 0.15 gives the second kind; otherwise r2 below 0.30 gives
            // the first kind, so about 15% and 25.5% of the cells.
            if (random.fraction() < half)
                kind = 2;
            else
                kind = random.fraction() >= d ? 0 : 1;
            cells_[index(x, y)] = kind;
        }
    recount();
    ants_.assign(static_cast<std::size_t>(std::max(0, count)), Walker{});
    for (Walker& a : ants_) {
        // These draws are next(W-1) and next(H-1), which is why Scatter needs both sides to be at
        // least 2.
        a.x = random.next(width_ - 1);
        a.y = random.next(height_ - 1);
        a.dx = jitter(random);
        a.dy = jitter(random);
    }
}

void AntFarm::Sweep()
{
    const int32_t lastX = width_ - 1;
    const int32_t lastY = height_ - 1;
    uint8_t* cells = cells_.data();
    for (Walker& a : ants_) {
        // The next cell comes from the heading before any turn. Food ahead changes the heading for
        // the following step, but the ant still steps onto that cell this time.
        const int32_t nx = wrap(a.x + a.dx, lastX);
        const int32_t ny = wrap(a.y + a.dy, lastY);

        uint8_t& here = cells[index(a.x, a.y)];
        const uint8_t kind = here & KindMask;
        if (kind == 1) {
            here = 2 | LeftMark;
            --first_;
            ++second_;
        } else if (kind == 2) {
            here = 1 | LeftMark;
            ++first_;
            --second_;
        } else {
            here = LeftMark;
        }

        const uint8_t ahead = cells[index(nx, ny)] & KindMask;
        if (ahead != 0) {
            // Example: an ant heading east (1, 0) meets the first kind. The index is 2 * 3 + 1 =
            // 7, and CounterClockwise[7] is (1, -1), north-east.
            const std::size_t turn = static_cast<std::size_t>((a.dx + 1) * 3 + (a.dy + 1));
            const Direction d = ahead == 1 ? CounterClockwise[turn] : Clockwise[turn];
            a.dx = d.dx;
            a.dy = d.dy;
        }
        a.x = nx;
        a.y = ny;
    }
}

void AntFarm::Paint(uint32_t* pixels, const AntPalette& palette, bool showAnts) const
{
    // Indexed by the whole cell byte: kind plus the mark of a cell an ant left.
    const std::array<uint32_t, 8> shade{palette.bare, palette.food,      palette.food,       palette.bare,
                                        palette.bare, palette.leftFirst, palette.leftSecond, palette.bare};
    const std::size_t n = cells_.size();
    for (std::size_t i = 0; i < n; ++i)
        pixels[i] = shade[cells_[i] & 7];
    if (showAnts)
        for (const Walker& a : ants_)
            pixels[index(a.x, a.y)] = palette.ant;
}

} // namespace creatures
