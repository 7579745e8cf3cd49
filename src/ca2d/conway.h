#pragma once

// The 2-D automaton under Conway's rule: born with 3 live neighbours, survives
// with 2 or 3. The grid is stored column by column, the order pattern files use.

#include "ca2d/pattern_file.h"
#include "platform/random.h"
#include "platform/run_loop.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace ca2d {

// W x H byte cells addressed [x][y]; storage column by column (index x*H + y).
class CellGrid {
public:
    CellGrid() = default;
    CellGrid(int width, int height) { Resize(width, height); }

    void Resize(int width, int height)
    {
        width_ = width;
        height_ = height;
        bytes_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    }
    void Clear() { std::fill(bytes_.begin(), bytes_.end(), uint8_t{0}); }

    int Width() const { return width_; }
    int Height() const { return height_; }
    uint8_t& At(int x, int y) { return bytes_[static_cast<std::size_t>(x) * height_ + y]; }
    uint8_t At(int x, int y) const { return bytes_[static_cast<std::size_t>(x) * height_ + y]; }
    std::vector<uint8_t>& Bytes() { return bytes_; }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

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

// What one generation did: the cells whose value changed (exactly where Cells
// and PrevCells now differ) and the two counts.
struct GridStep {
    std::span<const CellPos> Changed;
    int32_t Hamming = 0;
    int32_t LiveCount = 0;
};

// One run of the automaton: seed it, build the first generation, then Step()
// until CheckSettled() says the run has settled or the caller stops.
class ConwayRun {
public:
    explicit ConwayRun(GridShape shape = Grid39x24);

    // Allocates the three grids (all zero) for a new size.
    void Resize(GridShape shape);
    GridShape Shape() const { return {Cells.Width(), Cells.Height()}; }

    // Reseeds `random` from the clock, then sets every StartCells byte, column
    // by column, to 0 or 1 with equal chance.
    void SeedRandomly(platform::Random& random);
    // Clears StartCells and fills it from W*H bytes in file order (shorter
    // input leaves the rest 0).
    void SeedFromBytes(const std::vector<uint8_t>& bytes);

    // Builds the first generation from StartCells. In Open mode only interior
    // cells come alive and StartCells is cleared to match (its border becomes
    // 0); in the other modes every non-zero byte is a live cell and StartCells
    // keeps its bytes. Resets the generation count and the stop rule.
    void BuildFirstGeneration();

    // One generation. Allocates nothing once the run's buffers are sized.
    GridStep Step();

    // Feeds the last step's pair (Hamming, LiveCount) to the stop rule; true
    // when the run has settled. Call it once after every Step.
    bool CheckSettled() { return stopRule_.Record(Hamming, LiveCount); }

    // The cells the last Step changed; reused from step to step.
    std::span<const CellPos> Changed() const { return changed_; }

    CellGrid StartCells; // as seeded; keeps raw file bytes except in Open mode
    CellGrid Cells;      // the current generation, 0 and 1
    CellGrid PrevCells;  // the generation before, read by every neighbour count
    EdgeMode Mode = EdgeMode::Torus;
    int64_t Generation = 0;
    int32_t Hamming = 0;
    int32_t LiveCount = 0;

private:
    platform::RepeatedPairStop stopRule_;
    std::vector<CellPos> changed_;
};

} // namespace ca2d
