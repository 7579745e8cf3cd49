#pragma once

// The grass-rabbit-fox world: a grid of cells, each empty or holding grass, a
// rabbit or a fox, each with an energy. Every generation grass grows into
// empty cells, rabbits eat grass, move and multiply, foxes eat the rabbits
// around them, move and multiply, and starving animals die.
//
// Only inner cells (1 <= x <= W-2, 1 <= y <= H-2) are visited and counted, x
// outer, y inner. What an animal writes onto a border cell is drawn and counts
// as a neighbour but is never visited or counted. An animal written onto a
// cell later in the visiting order is visited again in the same phase.
//
// Energies are 32-bit; every sum is taken in 64 bits and saturated to the
// 32-bit range when it is stored. Negative energies are legal.
//
// Random draws, in order (each offset "-1..1" is next(3) - 1):
//   start:          for each grass, then each rabbit, then each fox: x =
//                   next(W), y = next(H), drawn again (x then y) until the cell
//                   is empty; placing stops once no empty cell is left.
//   rabbit phase:   each rabbit with energy above its move cost, as visited:
//                   x offset, y offset of its target.
//   fox phase:      each fox with energy above its move cost, after eating:
//                   x offset, y offset of its target.
//   reincarnation:  when grass died out, 1001 times x = 1 + next(W-1),
//                   y = 1 + next(H-1); then 101 times for rabbits, then 11
//                   times for foxes, each only when that kind died out.

#include "creatures/farm_numbers.h"
#include "platform/random.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace creatures {

enum class GrfKind : uint8_t { Empty = 0, Grass = 1, Rabbit = 2, Fox = 3, NewGrass = 4 };

// The numbers a generation works with.
struct GrfRules {
    int32_t grassEnergy = 15; // energy of placed grass; food value of grass
    int32_t growthEnergy = 3; // an empty cell with this much energy grows grass
    int32_t growthMin = 3;    // grass grows where growthMin < grass around < growthMax
    int32_t growthMax = 8;
    int32_t rabbitEnergy = 15; // placed rabbits; split threshold; a fox's bonus per rabbit
    int32_t rabbitMoveCost = 2;
    int32_t foxEnergy = 20; // placed foxes; split threshold
    int32_t foxMoveCost = 10;
};

// Start counts with their maximum percents.
struct GrfPopulation {
    int32_t grass = 5000;
    double grassMaxPercent = 50;
    int32_t rabbits = 500;
    double rabbitMaxPercent = 5;
    int32_t foxes = 50;
    double foxMaxPercent = 1;
};

// Which start number is refused: a negative count, or a maximum percent that
// is not a finite number above 0.
enum class GrfRefusal { GrassCount, GrassMaxPercent, RabbitCount, RabbitMaxPercent, FoxCount, FoxMaxPercent };
std::optional<GrfRefusal> FindRefusal(const GrfPopulation& population);

// Caps each count to cells div round(100 / maximum percent). The population
// must have passed FindRefusal.
GrfPopulation CapPopulation(GrfPopulation population, GridSize size);

struct GrfCounts {
    int64_t grass = 0;
    int64_t rabbits = 0;
    int64_t foxes = 0;
    bool allAlive() const { return grass > 0 && rabbits > 0 && foxes > 0; }
};

struct GrfPalette {
    uint32_t empty = 0;
    uint32_t grass = 0;
    uint32_t rabbit = 0;
    uint32_t fox = 0;
};

class GrfWorld {
public:
    // All cells empty with energy 0; width and height at least 1.
    GrfWorld(int32_t width, int32_t height);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    GrfKind kind(int32_t x, int32_t y) const { return static_cast<GrfKind>(kinds_[index(x, y)]); }
    int32_t energy(int32_t x, int32_t y) const { return energies_[index(x, y)]; }
    void set(int32_t x, int32_t y, GrfKind kind, int32_t energy);

    // Generations run on this world so far; 0 for a new world.
    int64_t generation() const { return generation_; }
    // The counts of the last generation (or reincarnation).
    const GrfCounts& counts() const { return counts_; }
    // The inner cells of each kind as the world is now (a world read from a
    // state file has had no generation to count them).
    GrfCounts InnerCounts() const
    {
        return {CountInner(GrfKind::Grass), CountInner(GrfKind::Rabbit), CountInner(GrfKind::Fox)};
    }

    // Places grass, rabbits and foxes on empty cells with their start
    // energies. Returns how many of each found a cell: fewer than asked only
    // when the world filled up.
    GrfCounts Populate(platform::Random& random, int32_t grass, int32_t rabbits, int32_t foxes, const GrfRules& rules);

    // One generation: grass grows, rabbits feed, foxes hunt. Returns the
    // counts of each phase (rabbits before the foxes eat).
    const GrfCounts& Generation(platform::Random& random, const GrfRules& rules);

    // Re-seeds every population whose count is 0 (overwriting whatever the
    // drawn cells held) and adds the seeds to the counts.
    void Reincarnate(platform::Random& random, const GrfRules& rules);

    // The picture, one pixel a cell, row-major into `pixels` (width x height).
    void Paint(uint32_t* pixels, const GrfPalette& palette) const;

    // The three phases of a generation, each returning its count of inner
    // cells of its kind afterwards. The world needs width and height >= 3.
    int64_t GrowGrass(const GrfRules& rules);
    int64_t FeedRabbits(platform::Random& random, const GrfRules& rules);
    int64_t FoxRabbits(platform::Random& random, const GrfRules& rules);

private:
    // Column-major: the phases visit x outer, y inner.
    std::size_t index(int32_t x, int32_t y) const
    {
        return static_cast<std::size_t>(x) * static_cast<std::size_t>(height_) + static_cast<std::size_t>(y);
    }
    int64_t CountInner(GrfKind kind) const;

    int32_t width_;
    int32_t height_;
    std::vector<uint8_t> kinds_;
    std::vector<int32_t> energies_;
    int64_t generation_ = 0;
    GrfCounts counts_;
};

} // namespace creatures
