#include "flock3d/bird_grid.h"

#include "flock3d/flight.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace flock3d {

namespace {

bool Finite(double x, double y, double z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

// The grid holds at most about this many cells per bird; a wider cell keeps the
// rule, it only brings more candidates.
constexpr double CellsPerBird = 4;

} // namespace

bool BirdGrid::Build(const std::vector<Bird>& birds, double reach, bool evenWhenTight)
{
    built_ = false;
    nearCell_ = -1;
    cellOf_.assign(birds.size(), -1);
    builtCell_.assign(birds.size(), -1);
    if (!(reach > 0) || !std::isfinite(reach))
        return false;
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    bool any = false;
    for (const Bird& b : birds) {
        if (!Finite(b.X, b.Y, b.Z))
            continue;
        const double p[3] = {b.X, b.Y, b.Z};
        for (int a = 0; a < 3; ++a) {
            lo[a] = any ? std::min(lo[a], p[a]) : p[a];
            hi[a] = any ? std::max(hi[a], p[a]) : p[a];
        }
        any = true;
    }
    // A little wider than the reach: rounding in a distance or a cell number can
    // then never put two birds within reach two cells apart.
    double cell = reach * (1 + 1e-9);
    const double maxCells = CellsPerBird * static_cast<double>(birds.size()) + 27;
    double count[3];
    for (;;) {
        double total = 1;
        for (int a = 0; a < 3; ++a) {
            count[a] = std::floor((hi[a] - lo[a]) / cell) + 1;
            total *= count[a];
        }
        if (std::isfinite(total) && total <= maxCells)
            break;
        cell *= 1.25;
        if (!std::isfinite(cell))
            return false;
    }
    if (!evenWhenTight && count[0] <= 3 && count[1] <= 3 && count[2] <= 3)
        return false;
    for (int a = 0; a < 3; ++a) {
        origin_[a] = lo[a];
        dims_[a] = static_cast<int>(count[a]);
    }
    inverse_ = 1 / cell;
    const std::size_t cells = static_cast<std::size_t>(dims_[0]) * dims_[1] * dims_[2];

    // A counting sort by cell keeps each cell's birds in index order.
    start_.assign(cells + 1, 0);
    for (int i = 0; i < static_cast<int>(birds.size()); ++i) {
        const int c = CellOf(birds[i].X, birds[i].Y, birds[i].Z);
        cellOf_[i] = builtCell_[i] = c;
        if (c >= 0)
            ++start_[static_cast<std::size_t>(c) + 1];
    }
    for (std::size_t c = 0; c < cells; ++c)
        start_[c + 1] += start_[c];
    birds_.resize(static_cast<std::size_t>(start_[cells]));
    std::vector<int>& fill = near_; // borrowed as the running fill mark of each cell
    fill.assign(start_.begin(), start_.end() - 1);
    for (int i = 0; i < static_cast<int>(birds.size()); ++i)
        if (const int c = cellOf_[i]; c >= 0)
            birds_[static_cast<std::size_t>(fill[static_cast<std::size_t>(c)]++)] = i;
    near_.clear();

    // Arrivals emptied, not freed: a flight builds its grids again every frame.
    for (const int c : touched_)
        if (static_cast<std::size_t>(c) < arrivals_.size())
            arrivals_[static_cast<std::size_t>(c)].clear();
    touched_.clear();
    if (arrivals_.size() < cells)
        arrivals_.resize(cells);
    arrived_.assign(cells, 0);
    built_ = true;
    return true;
}

int BirdGrid::Axis(double v, int axis) const
{
    // Clamped as a real first: a bird far outside the box has a huge cell number.
    const double t = std::clamp((v - origin_[axis]) * inverse_, 0.0, static_cast<double>(dims_[axis] - 1));
    return static_cast<int>(t);
}

int BirdGrid::CellOf(double x, double y, double z) const
{
    if (!Finite(x, y, z))
        return -1;
    return (Axis(z, 2) * dims_[1] + Axis(y, 1)) * dims_[0] + Axis(x, 0);
}

void BirdGrid::Move(int i, double x, double y, double z)
{
    if (!built_ || i < 0 || i >= Birds())
        return;
    const int to = CellOf(x, y, z);
    if (to == cellOf_[i])
        return;
    cellOf_[i] = to;
    nearCell_ = -1;
    // Back in its own cell, the bird is found in its range again; elsewhere it
    // is an arrival there (once: it may come and go several times).
    if (to < 0 || to == builtCell_[i])
        return;
    auto& list = arrivals_[static_cast<std::size_t>(to)];
    if (std::find(list.begin(), list.end(), i) != list.end())
        return;
    if (list.empty()) {
        arrived_[static_cast<std::size_t>(to)] = 1;
        touched_.push_back(to);
    }
    list.push_back(i);
}

BirdGrid::Span BirdGrid::SpanAround(int cell) const
{
    const int at[3] = {cell % dims_[0], cell / dims_[0] % dims_[1], cell / dims_[0] / dims_[1]};
    Span span;
    for (int a = 0; a < 3; ++a) {
        span.Lo[a] = std::max(at[a] - 1, 0);
        span.Hi[a] = std::min(at[a] + 1, dims_[a] - 1);
    }
    return span;
}

int BirdGrid::CountNear(double x, double y, double z) const
{
    if (!built_)
        return 0;
    const int cell = CellOf(x, y, z);
    if (cell < 0)
        return 0;
    // The birds the cells held at Build: a bird that moved since is counted
    // where it was. This only chooses the faster way to scan.
    const Span s = SpanAround(cell);
    int count = 0;
    for (int cz = s.Lo[2]; cz <= s.Hi[2]; ++cz)
        for (int cy = s.Lo[1]; cy <= s.Hi[1]; ++cy) {
            const int row = (cz * dims_[1] + cy) * dims_[0];
            count +=
                start_[static_cast<std::size_t>(row + s.Hi[0]) + 1] - start_[static_cast<std::size_t>(row + s.Lo[0])];
        }
    return count;
}

const std::vector<int>& BirdGrid::NearUnordered(double x, double y, double z)
{
    static const std::vector<int> none;
    if (!built_)
        return none;
    const int cell = CellOf(x, y, z);
    if (cell < 0)
        return none;
    if (cell != nearCell_) {
        Gather(cell, near_);
        nearCell_ = cell;
        nearOrdered_ = false;
    }
    return near_;
}

const std::vector<int>& BirdGrid::Near(double x, double y, double z)
{
    const std::vector<int>& near = NearUnordered(x, y, z);
    if (&near == &near_ && !nearOrdered_) {
        Order(near_);
        nearOrdered_ = true;
    }
    return near;
}

void BirdGrid::Gather(int cell, std::vector<int>& out) const
{
    out.clear();
    const Span s = SpanAround(cell);
    for (int cz = s.Lo[2]; cz <= s.Hi[2]; ++cz)
        for (int cy = s.Lo[1]; cy <= s.Hi[1]; ++cy) {
            const int row = (cz * dims_[1] + cy) * dims_[0];
            // The row's three cells are one range of birds_.
            const int* from = birds_.data() + start_[static_cast<std::size_t>(row + s.Lo[0])];
            const int* to = birds_.data() + start_[static_cast<std::size_t>(row + s.Hi[0]) + 1];
            for (const int* b = from; b != to; ++b)
                if (cellOf_[static_cast<std::size_t>(*b)] == builtCell_[static_cast<std::size_t>(*b)])
                    out.push_back(*b);
            for (int cx = s.Lo[0]; cx <= s.Hi[0]; ++cx)
                if (arrived_[static_cast<std::size_t>(row + cx)])
                    for (const int b : arrivals_[static_cast<std::size_t>(row + cx)])
                        if (cellOf_[static_cast<std::size_t>(b)] == row + cx)
                            out.push_back(b);
        }
}

void BirdGrid::Order(std::vector<int>& out)
{
    // Few birds are sorted; many are marked in a bitmap of the flock and read
    // back in index order, which costs a word per 64 birds of the flock.
    const std::size_t words = (cellOf_.size() + 63) / 64;
    const std::size_t k = out.size();
    if (k * static_cast<std::size_t>(std::bit_width(k)) < 4 * words) {
        std::sort(out.begin(), out.end());
        return;
    }
    marks_.resize(words);
    for (const int i : out)
        marks_[static_cast<std::size_t>(i) >> 6] |= uint64_t{1} << (i & 63);
    out.clear();
    for (std::size_t w = 0; w < words; ++w) {
        uint64_t word = marks_[w];
        marks_[w] = 0;
        while (word) {
            out.push_back(static_cast<int>(w * 64) + std::countr_zero(word));
            word &= word - 1;
        }
    }
}

} // namespace flock3d
