#include "ca2d/conway.h"

#include <algorithm>
#include <cstring>

namespace ca2d {

ConwayRun::ConwayRun(GridShape shape) { Resize(shape); }

void ConwayRun::Resize(GridShape shape)
{
    StartCells.Resize(shape.Width, shape.Height);
    Cells.Resize(shape.Width, shape.Height);
    PrevCells.Resize(shape.Width, shape.Height);
    changed_.clear();
    changed_.reserve(static_cast<std::size_t>(shape.CellCount()));
}

void ConwayRun::SeedRandomly(platform::Random& random)
{
    random.reseedFromClock();
    for (auto& cell : StartCells.Bytes())
        cell = static_cast<uint8_t>(random.next(2));
}

void ConwayRun::SeedFromBytes(const std::vector<uint8_t>& bytes)
{
    auto& start = StartCells.Bytes();
    std::fill(start.begin(), start.end(), uint8_t{0});
    std::copy_n(bytes.begin(), std::min(bytes.size(), start.size()), start.begin());
}

void ConwayRun::BuildFirstGeneration()
{
    const int w = Cells.Width();
    const int h = Cells.Height();
    Cells.Clear();
    if (Mode == EdgeMode::Open) {
        for (int x = 1; x <= w - 2; ++x)
            for (int y = 1; y <= h - 2; ++y)
                Cells.At(x, y) = StartCells.At(x, y) != 0 ? 1 : 0;
        StartCells.Bytes() = Cells.Bytes();
    } else {
        auto& cells = Cells.Bytes();
        const auto& start = StartCells.Bytes();
        for (std::size_t i = 0; i < cells.size(); ++i)
            cells[i] = start[i] != 0 ? 1 : 0;
    }
    Generation = 0;
    Hamming = 0;
    LiveCount = 0;
    stopRule_.Reset();
}

namespace {

// Conway's rule on a neighbour sum: 0-1 dies, 2 keeps, 3 is born, 4+ dies.
// Written without branches so the interior loop vectorises.
inline uint8_t rule(unsigned neighbours, uint8_t previous)
{
    return static_cast<uint8_t>((neighbours == 3) | ((neighbours == 2) & previous));
}

// Sum of a cell's eight neighbours with wrap-around (Torus border cells).
unsigned wrappedSum(const uint8_t* prev, int w, int h, int x, int y)
{
    unsigned n = 0;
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
}

} // namespace

GridStep ConwayRun::Step()
{
    const int w = Cells.Width();
    const int h = Cells.Height();
    ++Generation;
    Hamming = 0;
    LiveCount = 0;
    changed_.clear();
    PrevCells.Bytes() = Cells.Bytes(); // same size: copies, never reallocates
    if (w < 3 || h < 3)
        return {changed_, Hamming, LiveCount};

    const uint8_t* prev = PrevCells.Bytes().data();
    uint8_t* cells = Cells.Bytes().data();
    const bool torus = Mode == EdgeMode::Torus;

    // Pass 1, the new values. Interior: three neighbouring columns are
    // contiguous runs of H bytes, and every cell is 0 or 1, so byte sums cannot
    // overflow.
    for (int x = 1; x <= w - 2; ++x) {
        const uint8_t* left = prev + static_cast<std::size_t>(x - 1) * h;
        const uint8_t* mid = left + h;
        const uint8_t* right = mid + h;
        uint8_t* out = cells + static_cast<std::size_t>(x) * h;
        for (int y = 1; y <= h - 2; ++y) {
            const uint8_t n = static_cast<uint8_t>(left[y - 1] + left[y] + left[y + 1] + mid[y - 1] + mid[y + 1] +
                                                   right[y - 1] + right[y] + right[y + 1]);
            out[y] = static_cast<uint8_t>((n == 3) | ((n == 2) & mid[y]));
        }
    }
    // Torus only: the border with wrapped neighbours (left column, right
    // column, top row, bottom row, then the corners). In the other modes the
    // border keeps its values and only feeds the interior.
    if (torus) {
        auto update = [&](int x, int y) {
            const std::size_t i = static_cast<std::size_t>(x) * h + y;
            cells[i] = rule(wrappedSum(prev, w, h, x, y), prev[i]);
        };
        for (int y = 1; y <= h - 2; ++y)
            update(0, y);
        for (int y = 1; y <= h - 2; ++y)
            update(w - 1, y);
        for (int x = 1; x <= w - 2; ++x)
            update(x, 0);
        for (int x = 1; x <= w - 2; ++x)
            update(x, h - 1);
        update(w - 1, h - 1);
        update(0, h - 1);
        update(0, 0);
        update(w - 1, 0);
    }

    // Pass 2, the counts. Cells that were not evaluated never change, so the
    // difference of the whole grids is exactly the evaluated changes; it is
    // scanned eight bytes at a time because most of a settling grid is still.
    const std::size_t total = Cells.Bytes().size();
    std::size_t i = 0;
    auto record = [&](std::size_t index) {
        changed_.push_back({static_cast<int16_t>(index / static_cast<std::size_t>(h)),
                            static_cast<int16_t>(index % static_cast<std::size_t>(h))});
    };
    for (; i + 8 <= total; i += 8) {
        uint64_t a, b;
        std::memcpy(&a, cells + i, 8);
        std::memcpy(&b, prev + i, 8);
        if (a != b)
            for (std::size_t k = i; k < i + 8; ++k)
                if (cells[k] != prev[k])
                    record(k);
    }
    for (; i < total; ++i)
        if (cells[i] != prev[i])
            record(i);
    Hamming = static_cast<int32_t>(changed_.size());

    int32_t live = 0;
    if (torus) {
        for (std::size_t k = 0; k < total; ++k)
            live += cells[k];
    } else {
        for (int x = 1; x <= w - 2; ++x) {
            const uint8_t* column = cells + static_cast<std::size_t>(x) * h;
            for (int y = 1; y <= h - 2; ++y)
                live += column[y];
        }
    }
    LiveCount = live;
    return {changed_, Hamming, LiveCount};
}

} // namespace ca2d
