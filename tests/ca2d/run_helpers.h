#pragma once

// Small builders the 2-D run tests share.

#include "ca2d/automaton_run.h"
#include "platform/random.h"

#include <memory>
#include <utility>
#include <vector>

namespace ca2d_test {

using Cells = std::vector<std::pair<int, int>>;

inline std::vector<uint8_t> GridBytes(ca2d::GridShape shape, const Cells& cells, uint8_t value = 1)
{
    std::vector<uint8_t> bytes(static_cast<std::size_t>(shape.CellCount()), 0);
    for (auto [x, y] : cells)
        bytes[static_cast<std::size_t>(x) * shape.Height + y] = value;
    return bytes;
}

// A run of `member` seeded with `cells` and prepared.
inline std::unique_ptr<ca2d::AutomatonRun> PreparedRun(ca2d::Member member, ca2d::EdgeMode mode, const Cells& cells,
                                                       platform::Random& random, bool colouring = false,
                                                       uint8_t value = 1)
{
    ca2d::RunSettings settings;
    settings.mode = mode;
    settings.colouring = colouring;
    auto run = ca2d::MakeRun(member, settings, random);
    run->SeedFromBytes(GridBytes(ca2d::SpecOf(member).shape, cells, value));
    run->Prepare();
    return run;
}

// The cells of value `value` in the current grid, column by column.
inline Cells CellsOf(const ca2d::AutomatonRun& run, uint8_t value = 1)
{
    Cells found;
    const ca2d::CellGrid& grid = *run.CurrentGrid();
    for (int x = 0; x < grid.Width(); ++x)
        for (int y = 0; y < grid.Height(); ++y)
            if (grid.At(x, y) == value)
                found.emplace_back(x, y);
    return found;
}

// The colour of the middle of cell (x, y) in the run's picture.
inline platform::Colour CellColour(const ca2d::AutomatonRun& run, int x, int y)
{
    const int p = run.Spec().pitch;
    return run.Image().At(x * p + p / 2, y * p + p / 2);
}

} // namespace ca2d_test
