#pragma once

// The 2-D automaton under Conway's rule: born with 3 live neighbours, survives
// with 2 or 3. The grid is stored column by column, the order pattern files use.

#include "ca2d/pattern_file.h"
#include "platform/random.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ca2d {

// W x H byte cells addressed [x][y]; storage column by column (index x*H + y).
class CellGrid {
public:
    CellGrid() = default;
    CellGrid(int width, int height) { resize(width, height); }

    void resize(int width, int height)
    {
        width_ = width;
        height_ = height;
        bytes_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    }
    void clear() { std::fill(bytes_.begin(), bytes_.end(), uint8_t{0}); }

    int width() const { return width_; }
    int height() const { return height_; }
    uint8_t& at(int x, int y) { return bytes_[static_cast<std::size_t>(x) * height_ + y]; }
    uint8_t at(int x, int y) const { return bytes_[static_cast<std::size_t>(x) * height_ + y]; }
    std::vector<uint8_t>& bytes() { return bytes_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> bytes_;
};

// None behaves exactly as Walled: the border is fixed and never counted.
enum class EdgeMode { Open, Walled, Torus, None };

struct CellPos {
    int16_t x;
    int16_t y;
    bool operator==(const CellPos&) const = default;
};

// The state of one run.
class ConwayRun {
public:
    explicit ConwayRun(GridShape shape = LargeShape);

    // Allocates the three grids (all zero) for a new size.
    void Resize(GridShape shape);
    GridShape Shape() const { return {Cells.width(), Cells.height()}; }

    CellGrid StartCells; // as seeded; keeps raw file bytes except in Open mode
    CellGrid Cells;      // the current generation, 0 and 1
    CellGrid PrevCells;  // the generation before, read by every neighbour count
    EdgeMode Mode = EdgeMode::Torus;
    int64_t Generation = 0;
    int32_t Hamming = 0;
    int32_t LiveCount = 0;

    // The stop detector's pairs (Hamming, LiveCount); both (1, 1) at the start.
    struct Pair {
        int32_t hamming = 1;
        int32_t live = 1;
        bool operator==(const Pair&) const = default;
    };
    Pair LastPair;
    Pair SettledPair;

    // The cells the last Step changed; reused from step to step.
    const std::vector<CellPos>& Changed() const { return changed_; }

private:
    friend const std::vector<CellPos>& Step(ConwayRun& run);
    std::vector<CellPos> changed_;
};

// Reseeds `random` from the clock, then sets every StartCells byte, column by
// column, to 0 or 1 with equal chance.
void SeedRandom(ConwayRun& run, platform::Random& random);

// Clears StartCells and fills it from W*H bytes in file order (shorter input
// leaves the rest 0).
void SeedFromBytes(ConwayRun& run, const std::vector<uint8_t>& bytes);

// Builds the first generation from StartCells. In Open mode only interior cells
// come alive and StartCells is cleared to match (its border becomes 0); in the
// other modes every non-zero byte is a live cell and StartCells keeps its bytes.
// Resets the generation count and the stop detector.
void Prepare(ConwayRun& run);

// One generation. Returns the cells whose value changed (exactly where Cells and
// PrevCells now differ). Allocates nothing once the run's buffers are sized.
const std::vector<CellPos>& Step(ConwayRun& run);

// The stop rule applied to the last step's pair: true when the run has settled.
bool IsSettled(ConwayRun& run);

} // namespace ca2d
