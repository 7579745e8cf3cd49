#include "ca2d/conway.h"

#include <algorithm>

namespace ca2d {

ConwayRun::ConwayRun(GridShape shape)
{
    Resize(shape);
}

void ConwayRun::Resize(GridShape shape)
{
    StartCells.resize(shape.width, shape.height);
    Cells.resize(shape.width, shape.height);
    PrevCells.resize(shape.width, shape.height);
    changed_.clear();
    changed_.reserve(static_cast<std::size_t>(shape.cells()));
}

void SeedRandom(ConwayRun& run, platform::Random& random)
{
    random.reseedFromClock();
    for (auto& cell : run.StartCells.bytes())
        cell = static_cast<uint8_t>(random.next(2));
}

void SeedFromBytes(ConwayRun& run, const std::vector<uint8_t>& bytes)
{
    auto& start = run.StartCells.bytes();
    std::fill(start.begin(), start.end(), uint8_t{0});
    std::copy_n(bytes.begin(), std::min(bytes.size(), start.size()), start.begin());
}

void Prepare(ConwayRun& run)
{
    const int w = run.Cells.width();
    const int h = run.Cells.height();
    run.Cells.clear();
    if (run.Mode == EdgeMode::Open) {
        for (int x = 1; x <= w - 2; ++x)
            for (int y = 1; y <= h - 2; ++y)
                run.Cells.at(x, y) = run.StartCells.at(x, y) != 0 ? 1 : 0;
        run.StartCells.bytes() = run.Cells.bytes();
    } else {
        auto& cells = run.Cells.bytes();
        const auto& start = run.StartCells.bytes();
        for (std::size_t i = 0; i < cells.size(); ++i)
            cells[i] = start[i] != 0 ? 1 : 0;
    }
    run.Generation = 0;
    run.Hamming = 0;
    run.LiveCount = 0;
    run.LastPair = {};
    run.SettledPair = {};
}

namespace {

// Conway's rule on a neighbour sum: 0-1 dies, 2 keeps, 3 is born, 4+ dies.
inline uint8_t rule(int neighbours, uint8_t previous)
{
    if (neighbours == 3)
        return 1;
    if (neighbours == 2)
        return previous;
    return 0;
}

} // namespace

const std::vector<CellPos>& Step(ConwayRun& run)
{
    const int w = run.Cells.width();
    const int h = run.Cells.height();
    ++run.Generation;
    run.Hamming = 0;
    run.LiveCount = 0;
    run.changed_.clear();
    run.PrevCells.bytes() = run.Cells.bytes(); // same size: copies, never reallocates

    const uint8_t* prev = run.PrevCells.bytes().data();
    uint8_t* cells = run.Cells.bytes().data();

    auto apply = [&](int x, int y, int neighbours) {
        const std::size_t i = static_cast<std::size_t>(x) * h + y;
        const uint8_t value = rule(neighbours, prev[i]);
        cells[i] = value;
        if (value != prev[i]) {
            ++run.Hamming;
            run.changed_.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)});
        }
        run.LiveCount += value;
    };

    // Interior: three neighbouring columns are contiguous runs of H bytes.
    for (int x = 1; x <= w - 2; ++x) {
        const uint8_t* left = prev + static_cast<std::size_t>(x - 1) * h;
        const uint8_t* mid = left + h;
        const uint8_t* right = mid + h;
        for (int y = 1; y <= h - 2; ++y) {
            const int n = left[y - 1] + left[y] + left[y + 1] + mid[y - 1] + mid[y + 1] +
                          right[y - 1] + right[y] + right[y + 1];
            apply(x, y, n);
        }
    }

    if (run.Mode != EdgeMode::Torus || w < 3 || h < 3)
        return run.changed_;

    // Border cells with wrapped neighbours, in the program's fixed order: left
    // column, right column, top row, bottom row, then the four corners.
    auto wrappedSum = [&](int x, int y) {
        int n = 0;
        for (int dx = -1; dx <= 1; ++dx) {
            const int cx = (x + dx + w) % w;
            for (int dy = -1; dy <= 1; ++dy) {
                if (dx == 0 && dy == 0)
                    continue;
                const int cy = (y + dy + h) % h;
                n += prev[static_cast<std::size_t>(cx) * h + cy];
            }
        }
        return n;
    };
    for (int y = 1; y <= h - 2; ++y)
        apply(0, y, wrappedSum(0, y));
    for (int y = 1; y <= h - 2; ++y)
        apply(w - 1, y, wrappedSum(w - 1, y));
    for (int x = 1; x <= w - 2; ++x)
        apply(x, 0, wrappedSum(x, 0));
    for (int x = 1; x <= w - 2; ++x)
        apply(x, h - 1, wrappedSum(x, h - 1));
    apply(w - 1, h - 1, wrappedSum(w - 1, h - 1));
    apply(0, h - 1, wrappedSum(0, h - 1));
    apply(0, 0, wrappedSum(0, 0));
    apply(w - 1, 0, wrappedSum(w - 1, 0));
    return run.changed_;
}

bool IsSettled(ConwayRun& run)
{
    const ConwayRun::Pair pair{run.Hamming, run.LiveCount};
    bool settled = false;
    if (pair == run.LastPair) {
        settled = pair == run.SettledPair;
        run.SettledPair = pair;
    }
    run.LastPair = pair;
    return settled;
}

} // namespace ca2d
