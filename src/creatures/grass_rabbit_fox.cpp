/*
 * Runs the grass-rabbit-fox world on two parallel arrays, a kind byte and an energy for each cell.
 * Populate scatters the three kinds onto distinct empty cells. Each Generation then grows grass,
 * feeds and moves the rabbits, and lets the foxes eat and move, in that order, visiting only inner
 * cells; the one-cell border serves as neighbours. counts_ keeps the latest totals, which
 * Reincarnate reads to reseed any kind that died out.
 */
#include "creatures/grass_rabbit_fox.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace creatures {

namespace {

constexpr uint8_t Empty = static_cast<uint8_t>(GrfKind::Empty);
constexpr uint8_t Grass = static_cast<uint8_t>(GrfKind::Grass);
constexpr uint8_t Rabbit = static_cast<uint8_t>(GrfKind::Rabbit);
constexpr uint8_t Fox = static_cast<uint8_t>(GrfKind::Fox);
constexpr uint8_t NewGrass = static_cast<uint8_t>(GrfKind::NewGrass);

// Gives -1, 0 or 1, so a move can land on the creature's own cell or on any of its eight
// neighbours.
int32_t offset(platform::Random& random) { return random.next(3) - 1; }

bool usablePercent(double percent) { return std::isfinite(percent) && percent > 0; }

} // namespace

std::optional<GrfRefusal> FindRefusal(const GrfPopulation& p)
{
    if (p.grass < 0)
        return GrfRefusal::GrassCount;
    if (!usablePercent(p.grassMaxPercent))
        return GrfRefusal::GrassMaxPercent;
    if (p.rabbits < 0)
        return GrfRefusal::RabbitCount;
    if (!usablePercent(p.rabbitMaxPercent))
        return GrfRefusal::RabbitMaxPercent;
    if (p.foxes < 0)
        return GrfRefusal::FoxCount;
    if (!usablePercent(p.foxMaxPercent))
        return GrfRefusal::FoxMaxPercent;
    return std::nullopt;
}

GrfPopulation CapPopulation(GrfPopulation p, GridSize size)
{
    p.grass = CapCount(p.grass, size.cells(), p.grassMaxPercent);
    p.rabbits = CapCount(p.rabbits, size.cells(), p.rabbitMaxPercent);
    p.foxes = CapCount(p.foxes, size.cells(), p.foxMaxPercent);
    return p;
}

GrfWorld::GrfWorld(int32_t width, int32_t height)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      kinds_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), Empty),
      energies_(kinds_.size(), 0)
{}

void GrfWorld::set(int32_t x, int32_t y, GrfKind kind, int32_t energy)
{
    kinds_[index(x, y)] = static_cast<uint8_t>(kind);
    energies_[index(x, y)] = energy;
}

GrfCounts GrfWorld::Populate(platform::Random& random, int32_t grass, int32_t rabbits, int32_t foxes,
                             const GrfRules& rules)
{
    std::fill(kinds_.begin(), kinds_.end(), Empty);
    std::fill(energies_.begin(), energies_.end(), 0);
    generation_ = 0;
    counts_ = {};

    int64_t empties = static_cast<int64_t>(kinds_.size());
    // Draws x then y until the cell is empty. Once no cell is empty, the rest of the request is
    // dropped, so grass, placed first, can leave rabbits and foxes short.
    const auto place = [&](int32_t count, uint8_t kind, int32_t energy) {
        int64_t placed = 0;
        for (int32_t n = 0; n < count && empties > 0; ++n) {
            std::size_t i;
            do {
                const int32_t x = random.next(width_);
                const int32_t y = random.next(height_);
                i = index(x, y);
            } while (kinds_[i] != Empty);
            kinds_[i] = kind;
            energies_[i] = energy;
            --empties;
            ++placed;
        }
        return placed;
    };
    GrfCounts placed;
    placed.grass = place(grass, Grass, rules.grassEnergy);
    placed.rabbits = place(rabbits, Rabbit, rules.rabbitEnergy);
    placed.foxes = place(foxes, Fox, rules.foxEnergy);
    // counts_ stays zero here, so a Reincarnate before any Generation reseeds all three kinds.
    return placed;
}

int64_t GrfWorld::CountInner(GrfKind kind) const
{
    const auto k = static_cast<uint8_t>(kind);
    int64_t count = 0;
    for (int32_t x = 1; x < width_ - 1; ++x) {
        // A column's cells are read as consecutive bytes starting at (x, 1); y runs 0..H-3 from
        // that pointer, which covers rows 1..H-2.
        const uint8_t* column = &kinds_[index(x, 1)];
        for (int32_t y = 0; y < height_ - 2; ++y)
            count += column[y] == k;
    }
    return count;
}

int64_t GrfWorld::GrowGrass(const GrfRules& rules)
{
    const auto h = static_cast<std::ptrdiff_t>(height_);
    uint8_t* kinds = kinds_.data();
    int32_t* energies = energies_.data();
    for (int32_t x = 1; x < width_ - 1; ++x)
        for (int32_t y = 1; y < height_ - 1; ++y) {
            const std::size_t i = index(x, y);
            // Every inner cell gains 1 energy each generation, whatever it holds. An empty cell
            // gains a second point below, and that energy counts toward growthEnergy.
            int32_t e = SaturateEnergy(int64_t{energies[i]} + 1);
            if (kinds[i] == Empty) {
                e = SaturateEnergy(int64_t{e} + 1);
                int n = 0;
                // Counts Grass in the 3 x 3 block around the empty cell. NewGrass from this pass
                // is not Grass, so growth reads only the grass that was there at the start.
                for (std::ptrdiff_t column = -h; column <= h; column += h) {
                    const uint8_t* k = kinds + static_cast<std::ptrdiff_t>(i) + column;
                    n += (k[-1] == Grass) + (k[0] == Grass) + (k[1] == Grass);
                }
                // Both bounds are strict. With growthMin 1 and growthMax 4, a cell with 2 or 3
                // grass neighbours grows; a cell with 1 or 4 grows only if its energy has reached
                // growthEnergy.
                if ((rules.growthMin < n && n < rules.growthMax) || e >= rules.growthEnergy)
                    kinds[i] = NewGrass;
            }
            energies[i] = e;
        }
    int64_t grass = 0;
    for (int32_t x = 1; x < width_ - 1; ++x)
        for (int32_t y = 1; y < height_ - 1; ++y) {
            uint8_t& k = kinds[index(x, y)];
            if (k == NewGrass)
                k = Grass;
            grass += k == Grass;
        }
    return grass;
}

int64_t GrfWorld::FeedRabbits(platform::Random& random, const GrfRules& rules)
{
    uint8_t* kinds = kinds_.data();
    int32_t* energies = energies_.data();
    const int32_t m = rules.rabbitMoveCost;
    for (int32_t x = 1; x < width_ - 1; ++x)
        for (int32_t y = 1; y < height_ - 1; ++y) {
            const std::size_t i = index(x, y);
            if (kinds[i] != Rabbit)
                continue;
            const int32_t e = energies[i];
            // A rabbit with energy exactly m stays put. Below m it vanishes, but its energy stays
            // in the cell for GrowGrass.
            if (e > m) {
                const int32_t ox = offset(random);
                const int32_t oy = offset(random);
                // The target may be a border cell or the rabbit's own cell. The scan runs in
                // rising x and y, so a rabbit placed further on is visited again in this pass.
                const std::size_t t = index(x + ox, y + oy);
                if (kinds[t] == Grass) {
                    kinds[t] = Rabbit;
                    // Example: e 10, m 1, target grass energy 3 and grassEnergy 5 give 17. With
                    // rabbitEnergy 20 the rabbit moves; with 16 it splits, 8 each.
                    energies[t] = SaturateEnergy(int64_t{energies[t]} + rules.grassEnergy + e - m);
                    if (energies[t] < rules.rabbitEnergy) {
                        // Moved onto the grass.
                        kinds[i] = Empty;
                        energies[i] = 0;
                    } else {
                        // Split: both halves keep half of the meal.
                        energies[t] = energies[t] / 2;
                        energies[i] = energies[t];
                    }
                } else {
                    // A step off grass: the rabbit leaves a copy of itself with
                    // what the step cost, overwriting whatever was there.
                    kinds[t] = Rabbit;
                    // The rabbit left behind keeps e. If the target was its own cell, its energy
                    // becomes e - m.
                    energies[t] = SaturateEnergy(int64_t{e} - m);
                }
            } else if (e < m) {
                kinds[i] = Empty;
            }
        }
    // Only inner cells are counted, so rabbits moved onto the border drop out of the total.
    return CountInner(GrfKind::Rabbit);
}

int64_t GrfWorld::FoxRabbits(platform::Random& random, const GrfRules& rules)
{
    const auto h = static_cast<std::ptrdiff_t>(height_);
    uint8_t* kinds = kinds_.data();
    int32_t* energies = energies_.data();
    const int32_t m = rules.foxMoveCost;
    for (int32_t x = 1; x < width_ - 1; ++x)
        for (int32_t y = 1; y < height_ - 1; ++y) {
            const std::size_t i = index(x, y);
            if (kinds[i] != Fox)
                continue;
            // A fox with energy m or less dies before eating, and its energy stays in the cell.
            if (energies[i] <= m) {
                kinds[i] = Empty;
                continue;
            }
            // Eats every rabbit in the 3 x 3 block, adding each rabbit's energy plus rabbitEnergy.
            // An inner cell always has all eight neighbours inside the grid.
            for (std::ptrdiff_t column = -h; column <= h; column += h)
                for (std::ptrdiff_t row = -1; row <= 1; ++row) {
                    const std::size_t j = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i) + column + row);
                    if (kinds[j] == Rabbit) {
                        kinds[j] = Empty;
                        energies[i] = SaturateEnergy(int64_t{energies[i]} + energies[j] + rules.rabbitEnergy);
                    }
                }
            const int32_t f = energies[i];
            const int32_t ox = offset(random);
            const int32_t oy = offset(random);
            const std::size_t t = index(x + ox, y + oy);
            kinds[t] = Fox;
            // Example: f 30, m 2, foxEnergy 25: the new fox gets 13 and the old one keeps 15. On
            // its own cell the second write wins, leaving one fox with 15.
            if (f >= rules.foxEnergy) {
                energies[t] = SaturateEnergy(int64_t{f / 2} - m);
                energies[i] = f / 2;
            } else {
                // Too hungry to split: the fox moves, and one that picked its
                // own cell is gone.
                energies[t] = SaturateEnergy(int64_t{f} - m);
                kinds[i] = Empty;
                energies[i] = 0;
            }
        }
    return CountInner(GrfKind::Fox);
}

const GrfCounts& GrfWorld::Generation(platform::Random& random, const GrfRules& rules)
{
    ++generation_;
    if (width_ < 3 || height_ < 3) {
        counts_ = {};
        return counts_;
    }
    // The order matters: rabbits eat the grass just grown, and foxes eat the rabbits just moved.
    counts_.grass = GrowGrass(rules);
    counts_.rabbits = FeedRabbits(random, rules);
    counts_.foxes = FoxRabbits(random, rules);
    return counts_;
}

void GrfWorld::Reincarnate(platform::Random& random, const GrfRules& rules)
{
    // Only a kind whose latest count is 0 is reseeded: 1001 grass, 101 rabbits or 11 foxes, each
    // overwriting the cell drawn. count rises once per draw, even when two draws hit the same
    // cell.
    const auto reseed = [&](int64_t& count, int times, uint8_t kind, int32_t energy) {
        if (count != 0)
            return;
        for (int n = 0; n < times; ++n) {
            const int32_t x = 1 + random.next(width_ - 1);
            const int32_t y = 1 + random.next(height_ - 1);
            kinds_[index(x, y)] = kind;
            energies_[index(x, y)] = energy;
            ++count;
        }
    };
    if (width_ < 2 || height_ < 2)
        return;
    reseed(counts_.grass, 1001, Grass, rules.grassEnergy);
    reseed(counts_.rabbits, 101, Rabbit, rules.rabbitEnergy);
    reseed(counts_.foxes, 11, Fox, rules.foxEnergy);
}

void GrfWorld::Paint(uint32_t* pixels, const GrfPalette& palette) const
{
    // NewGrass paints as grass, and min sends any byte above 4 to that same entry. Pixels are
    // written row-major.
    const std::array<uint32_t, 5> shade{palette.empty, palette.grass, palette.rabbit, palette.fox, palette.grass};
    for (int32_t y = 0; y < height_; ++y)
        for (int32_t x = 0; x < width_; ++x)
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] =
                shade[std::min<uint8_t>(kinds_[index(x, y)], 4)];
}

} // namespace creatures
