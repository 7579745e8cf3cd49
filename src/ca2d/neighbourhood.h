#pragma once

// Neighbour sums on a column-by-column byte grid and the order in which a
// wrapping step visits the border. Shared by every 2-D rule.

#include <cstddef>
#include <cstdint>

namespace ca2d {

enum class Neighbourhood {
    Moore,      // the eight surrounding cells
    VonNeumann, // above, left, right, below
    Diagonal,   // the four diagonal cells
    Horizontal, // left and right
};

// The sum of the neighbours' byte values of an interior cell at index i
// (x * h + y) of a grid h cells high.
template <Neighbourhood N>
inline unsigned InteriorSum(const uint8_t* prev, int h, std::size_t i)
{
    const std::size_t H = static_cast<std::size_t>(h);
    if constexpr (N == Neighbourhood::Moore)
        return unsigned{prev[i - H - 1]} + prev[i - H] + prev[i - H + 1] + prev[i - 1] + prev[i + 1] + prev[i + H - 1] +
               prev[i + H] + prev[i + H + 1];
    else if constexpr (N == Neighbourhood::VonNeumann)
        return unsigned{prev[i - 1]} + prev[i - H] + prev[i + H] + prev[i + 1];
    else if constexpr (N == Neighbourhood::Diagonal)
        return unsigned{prev[i - H - 1]} + prev[i - H + 1] + prev[i + H - 1] + prev[i + H + 1];
    else
        return unsigned{prev[i - H]} + prev[i + H];
}

// The same sum for any cell, with wrap-around: column -1 is column w - 1,
// column w is column 0, and the same for rows.
template <Neighbourhood N>
inline unsigned WrappedSum(const uint8_t* prev, int w, int h, int x, int y)
{
    auto at = [&](int dx, int dy) -> unsigned {
        const int cx = (x + dx + w) % w;
        const int cy = (y + dy + h) % h;
        return prev[static_cast<std::size_t>(cx) * h + cy];
    };
    if constexpr (N == Neighbourhood::Moore)
        return at(-1, -1) + at(-1, 0) + at(-1, 1) + at(0, -1) + at(0, 1) + at(1, -1) + at(1, 0) + at(1, 1);
    else if constexpr (N == Neighbourhood::VonNeumann)
        return at(0, -1) + at(-1, 0) + at(1, 0) + at(0, 1);
    else if constexpr (N == Neighbourhood::Diagonal)
        return at(-1, -1) + at(1, -1) + at(-1, 1) + at(1, 1);
    else
        return at(-1, 0) + at(1, 0);
}

// Calls visit(x, y) for every interior cell, column by column.
template <class Visit>
inline void ForEachInteriorCell(int w, int h, Visit&& visit)
{
    for (int x = 1; x <= w - 2; ++x)
        for (int y = 1; y <= h - 2; ++y)
            visit(x, y);
}

// Calls visit(x, y) for every border cell in the order a wrapping step updates
// them: the left column, the right column, the top row, the bottom row (each
// without corners), then the corners bottom-right, bottom-left, top-left,
// top-right.
template <class Visit>
inline void ForEachBorderCell(int w, int h, Visit&& visit)
{
    for (int y = 1; y <= h - 2; ++y)
        visit(0, y);
    for (int y = 1; y <= h - 2; ++y)
        visit(w - 1, y);
    for (int x = 1; x <= w - 2; ++x)
        visit(x, 0);
    for (int x = 1; x <= w - 2; ++x)
        visit(x, h - 1);
    visit(w - 1, h - 1);
    visit(0, h - 1);
    visit(0, 0);
    visit(w - 1, 0);
}

} // namespace ca2d
