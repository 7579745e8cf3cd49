#pragma once

// The cell rules of the alien family, their random starts and the invasion.

#include "ca2d/conway.h"
#include "ca2d/members.h"
#include "ca2d/neighbourhood.h"
#include "platform/random.h"

#include <cstdint>

namespace ca2d {

// Brian's Brain: a firing cell is 1, a refractory one 10.
inline constexpr uint8_t Firing = 1;
inline constexpr uint8_t Refractory = 10;
// Invasion with colouring: a trail cell.
inline constexpr uint8_t Trail = 2;

constexpr Neighbourhood NeighbourhoodOf(Rule rule)
{
    switch (rule) {
    case Rule::VonNeumannParity:
    case Rule::KinIntensity: return Neighbourhood::VonNeumann;
    case Rule::DiagonalParity: return Neighbourhood::Diagonal;
    case Rule::HorizontalOr: return Neighbourhood::Horizontal;
    default: return Neighbourhood::Moore;
    }
}

// A cell's next value from the sum n of its neighbours' values and its own
// value. Cases a rule leaves out keep the value.
template <Rule R>
constexpr uint8_t NextValue(unsigned n, uint8_t value)
{
    if constexpr (R == Rule::VonNeumannParity || R == Rule::DiagonalParity)
        return (n == 1 || n == 3) ? 1 : 0;
    else if constexpr (R == Rule::KinIntensity)
        return n == 2 ? value : ((n == 1 || n == 3) ? 1 : 0);
    else if constexpr (R == Rule::HorizontalOr)
        return n != 0 ? 1 : 0;
    else if constexpr (R == Rule::Brain) {
        if (value == Refractory)
            return 0;
        if (value == Firing)
            return Refractory;
        // Firing neighbours count 1 and refractory ones 10: two firing (2),
        // one firing and one refractory (11) or two refractory (20) fire it.
        return (n == 2 || n == 11 || n == 20) ? Firing : value;
    } else if constexpr (R == Rule::Seeds)
        return n == 2 ? 1 : (value == 1 ? 0 : value);
    else if constexpr (R == Rule::SporadicA)
        return (n >= 2 && n <= 4) ? 1 : 0;
    else if constexpr (R == Rule::SporadicB)
        return n == 3 ? 1 : (n >= 6 ? 0 : value);
    else if constexpr (R == Rule::Majority)
        return n >= 5 ? 1 : 0;
    else if constexpr (R == Rule::HodgePodge)
        return (n == 2 || n == 4 || n == 6) ? 0 : ((n == 3 || n == 5 || n == 7) ? 1 : value);
    else
        return value;
}

// The member's random start drawn into StartCells (cleared first).
void SeedAlienRandom(Member member, CellGrid& start, platform::Random& random);

// One invasion generation over the whole grid: cell (1, 1) is forced live,
// the grid is copied to PrevCells, every interior cell that was live sets a
// random cell of its 3 x 3 block live, and with trails every interior cell
// marks a trail cell 2 to 4 (live source) or 2 to 5 (any other) columns and
// rows away. The 78 x 48 grid marks trails only from sources at x < 70 and
// y < 40; larger grids only where the trail cell lies inside the grid.
// Hamming and LiveCount count the whole grid.
void StepInvasion(ConwayRun& run, platform::Random& random, bool trails);

} // namespace ca2d
