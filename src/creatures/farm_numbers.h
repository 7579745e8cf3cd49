#pragma once

// Grid sizes, caps and parameter rules shared by the termite, ant and
// grass-rabbit-fox worlds.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace creatures {

struct GridSize {
    int32_t width = 0;
    int32_t height = 0;
    // Pixels per cell side in the picture (1 or 4).
    int32_t cellPixels = 1;
    int64_t cells() const { return int64_t{width} * height; }
};

struct NamedSize {
    std::string_view caption;
    GridSize size;
};

// The termite and ant windows' four sizes, in the order of their radio items.
// "179x143@4" is 176 x 141 cells.
inline constexpr std::array<NamedSize, 4> FarmSizes{{
    {"148x228", {148, 228, 1}},
    {"540x452", {540, 452, 1}},
    {"135x113@4", {135, 113, 4}},
    {"179x143@4", {176, 141, 4}},
}};

// The grass-rabbit-fox world's three sizes; every cell is a 4 x 4 square.
inline constexpr std::array<NamedSize, 3> GrfSizes{{
    {"403x268 {98x60}", {98, 60, 4}},
    {"639x480 {157x113}", {157, 113, 4}},
    {"799x600 [197x143]", {197, 143, 4}},
}};

// The divisor of a cap: 100 / percent to the nearest whole number, halves to
// even, and never below 1 (so a percent of 200 or more does not divide by 0).
// The percent must be finite and above 0.
int64_t CapDivisor(double percent);

// A count capped to cells div CapDivisor(percent).
int32_t CapCount(int32_t count, int64_t cells, double percent);

// The four numbers of the termite or ant window.
struct FarmNumbers {
    int32_t count = 0;          // termites or ants
    int32_t countPercent = 0;   // p, for the cap of the count
    int32_t density = 0;        // chip or food density in percent of cells
    int32_t densityPercent = 0; // q, for the cap of the density
};

// Substitutions and caps of the termite and ant windows: a count or density of
// 0 becomes 1; a percent of 0 becomes 1 and 100 or more becomes 99; count and
// density are capped to cells div round(100 / percent). All four numbers must
// be non-negative (the windows refuse negative ones before this).
FarmNumbers SettleFarmNumbers(FarmNumbers raw, GridSize size);

// Saturates a 64-bit sum into the 32-bit energy range.
constexpr int32_t SaturateEnergy(int64_t value)
{
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

} // namespace creatures
