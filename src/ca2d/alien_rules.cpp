/*
 * Draws each alien member's random start into a grid and runs one generation of the invasion
 * member. SeedAlienRandom clears the grid, then picks a small figure, a square, a band of values
 * or a full random fill by member, with every write clipped to the grid through `set`.
 * StepInvasion works on a ConwayRun: it forces the seed cell, snapshots the grid into PrevCells,
 * spreads each live cell of the snapshot into its 3 x 3 block, optionally marks trail cells, and
 * recounts Hamming and LiveCount over the whole grid.
 */
#include "ca2d/alien_rules.h"

#include <algorithm>

namespace ca2d {

namespace {

// Writes outside the grid are dropped silently, so figures and squares may be placed near or past
// an edge without checks.
void set(CellGrid& grid, int x, int y, uint8_t value)
{
    if (x >= 0 && y >= 0 && x < grid.Width() && y < grid.Height())
        grid.At(x, y) = value;
}

// Every cell of the grid from `draw`, column by column.
template <class Draw>
void fillAll(CellGrid& grid, Draw draw)
{
    for (auto& cell : grid.Bytes())
        cell = static_cast<uint8_t>(draw());
}

// The three small figures shared by Fred's, Directed and kin: a dot, a bar of
// four down a column, and an L of three.
void dot(CellGrid& g) { set(g, 20, 20, 1); }
// Four cells down one column, from (x, y) to (x, y + 3).
void bar(CellGrid& g, int x, int y)
{
    for (int k = 0; k < 4; ++k)
        set(g, x, y + k, 1);
}
void ell(CellGrid& g, int x, int y)
{
    set(g, x, y, 1);
    set(g, x, y + 1, 1);
    set(g, x + 1, y, 1);
}

// With r from next(10): 0 or 1 draws the dot, 2 or 3 the bar at (40, 20), 4 to 7 the L at (60,
// 20), and anything higher a random fill of 0 and 1.
void fredkinStart(CellGrid& g, platform::Random& random)
{
    const int r = random.next(10);
    if (r <= 1)
        dot(g);
    else if (r <= 3)
        bar(g, 40, 20);
    else if (r <= 7)
        ell(g, 60, 20);
    else
        fillAll(g, [&] { return random.next(2); });
}

} // namespace

void SeedAlienRandom(Member member, CellGrid& g, platform::Random& random)
{
    // Clearing first leaves every cell the figures do not touch at 0.
    g.Clear();
    const int w = g.Width(), h = g.Height();
    switch (member) {
    case Member::FredkinOff:
    case Member::FredkinOn:
    case Member::DirectedOn: fredkinStart(g, random); break;
    // Weighted towards a sparse fill: only r of 3 or more fills, and each filled cell is non-zero
    // only when next(10) is below 2 and next(2) then gives 1.
    case Member::DirectedOff: {
        const int r = random.next(10);
        if (r == 0)
            dot(g);
        else if (r == 1)
            bar(g, 40, 20);
        else if (r == 2)
            ell(g, 60, 20);
        else
            fillAll(g, [&] { return random.next(10) < 2 ? random.next(2) : 0; });
        break;
    }
    case Member::InvasionOff:
    case Member::InvasionOn: set(g, 1, 1, 1); break;
    case Member::KinOff:
    case Member::KinOn: {
        // Same weights as fredkinStart, but the bar sits at (40, 40) and the L at (80, 20).
        const int r = random.next(10);
        if (r <= 1)
            dot(g);
        else if (r <= 3)
            bar(g, 40, 40);
        else if (r <= 7)
            ell(g, 80, 20);
        else
            fillAll(g, [&] { return random.next(2); });
        break;
    }
    case Member::BrainOff:
    case Member::BrainOn: {
        // A filled square; drawn as specified it may reach past the grid's
        // right or bottom edge, and is clipped there.
        const bool on = member == Member::BrainOn;
        // Side from 1 upwards; the offset of 5 keeps the square's top-left corner off the border.
        const int side = random.next(10) + 1;
        const int left = 5 + random.next(on ? 145 : 67);
        const int top = 5 + random.next(on ? 85 : 37);
        for (int x = left; x < left + side; ++x)
            for (int y = top; y < top + side; ++y)
                set(g, x, y, 1);
        break;
    }
    case Member::SeedsOff:
    case Member::SeedsOn: {
        // The sum may be negative, and the cast stores it modulo 256. Only a draw of exactly 0
        // stays dead once the first generation turns every non-zero byte into 1. The border is
        // never written and stays 0.
        const int low = member == Member::SeedsOn ? -10 : -20;
        for (int x = 1; x <= w - 2; ++x)
            for (int y = 1; y <= h - 2; ++y)
                g.At(x, y) = static_cast<uint8_t>(random.next(30) + low);
        break;
    }
    // Both 1 and 2 later count as live, since the first generation keeps only zero versus
    // non-zero.
    case Member::SporadicOff: fillAll(g, [&] { return random.next(3); }); break;
    case Member::HodgePodgeOff: fillAll(g, [&] { return random.next(2); }); break;
    case Member::SporadicOn:
    // As with Seeds, only a draw of 0 leaves the cell dead after the first generation.
    case Member::HodgePodgeOn: fillAll(g, [&] { return random.next(11) - 9; }); break;
    default: break;
    }
}

void StepInvasion(ConwayRun& run, platform::Random& random, bool trails)
{
    CellGrid& cells = run.Cells;
    const int w = cells.Width(), h = cells.Height();
    ++run.Generation;
    // The seed cell is forced before the snapshot, so forcing it never counts as a change in
    // Hamming.
    if (w >= 3 && h >= 3)
        cells.At(1, 1) = 1;
    run.PrevCells.Bytes() = cells.Bytes();
    const bool smallGrid = w == Grid78x48.Width && h == Grid78x48.Height;
    for (int x = 1; x <= w - 2; ++x) {
        for (int y = 1; y <= h - 2; ++y) {
            // Reading liveness from the snapshot keeps cells set live earlier in this sweep from
            // spreading again in the same generation.
            const bool live = run.PrevCells.At(x, y) == 1;
            if (live) {
                // For an interior cell, an offset from -1 to 1 keeps the target inside the grid
                // without a bounds check.
                const int dx = random.next(3) - 1;
                const int dy = random.next(3) - 1;
                cells.At(x + dx, y + dy) = 1;
            }
            if (!trails)
                continue;
            if (smallGrid) {
                if (x >= 70 || y >= 40)
                    continue;
            }
            // A trail may overwrite a live cell with Trail, and a later spread may set it live
            // again.
            const int span = live ? 3 : 4;
            const int tx = x + 2 + random.next(span);
            const int ty = y + 2 + random.next(span);
            if (tx < w && ty < h)
                cells.At(tx, ty) = Trail;
        }
    }
    // Counted over every cell, the border included, unlike the interior-only counts of the walled
    // Conway step.
    int32_t changed = 0, live = 0;
    const auto& now = cells.Bytes();
    const auto& before = run.PrevCells.Bytes();
    for (std::size_t i = 0; i < now.size(); ++i) {
        changed += now[i] != before[i];
        live += now[i] == 1;
    }
    run.Hamming = changed;
    run.LiveCount = live;
}

} // namespace ca2d
