/*
 * Computes one generation of a cubic universe with plain loops, as a baseline for the engine's
 * step. ReferenceStep copies cells into prev, resets every mark to Unevaluated and zeroes the
 * tallies. It then evaluates each cell whose three indices all lie in 1..M-1, using neighbour
 * counts read from prev. Under WrapAround it also evaluates the faces where i or j is 0 or M (with
 * k interior) and four single corner cells; every other border cell keeps its value and mark, and
 * changes and population count only evaluated cells.
 */
#pragma once

// The generation step written the plain way: every evaluated cell sums the 27
// values of its block in the previous copy. The engine's step must give exactly
// this, cell for cell, mark for mark.

#include "ca3d/rule_table.h"
#include "ca3d/universe.h"

#include <cstdint>
#include <vector>

namespace ca3d_test {

struct ReferenceUniverse {
    int S = 0;
    std::vector<uint8_t> cells, prev, marks;
    int64_t changes = 0, population = 0;

    // Flat index with i outermost; k is the contiguous axis.
    std::size_t At(int i, int j, int k) const { return (static_cast<std::size_t>(i) * S + j) * S + k; }
};

inline void ReferenceStep(ReferenceUniverse& u, ca3d::EdgeRule edge, const ca3d::RuleTable* table, bool classifyCrowded)
{
    using namespace ca3d;
    const int S = u.S, M = S - 1;
    u.prev = u.cells;
    u.marks.assign(u.cells.size(), MarkByte(CellMark::Unevaluated));
    u.changes = u.population = 0;
    // lo and hi become the lowest and highest counts with Create set, for example both 3 for 23/3;
    // with none set they stay 27 and -1.
    int lo = 27, hi = -1;
    if (table)
        for (int c = 0; c < table->EntriesPerRow(); ++c)
            if (table->Create(c)) {
                lo = std::min(lo, c);
                hi = std::max(hi, c);
            }
    // wrap(-1) gives S - 1 and wrap(S) gives 0.
    auto wrap = [S](int x) { return ((x % S) + S) % S; };
    auto evaluate = [&](int i, int j, int k, int64_t c) {
        const std::size_t at = u.At(i, j, k);
        const uint8_t before = u.prev[at];
        // Only the byte 1 is alive; a loaded byte such as 2 is treated as dead.
        const bool alive = before == 1;
        uint8_t& cell = u.cells[at];
        uint8_t& mark = u.marks[at];
        if (!table) {
            if (c <= 1) {
                cell = 0;
                mark = MarkByte(CellMark::Quiet);
            } else if (c == 2 && alive) {
                mark = MarkByte(CellMark::Survivor);
            } else if (c == 2) {
                // keeps its value, mark stays unevaluated
            } else if (c == 3) {
                cell = 1;
                mark = MarkByte(CellMark::Born);
            } else {
                cell = 0;
                mark = MarkByte(CellMark::Crowded);
            }
        } else {
            // inRow keeps the table from being read for counts past its entries, such as 26 in a
            // 26-entry table or sums over 26 from loaded bytes.
            const bool inRow = c >= 0 && c < table->EntriesPerRow();
            cell = 0;
            mark = MarkByte(CellMark::Quiet);
            if (alive && inRow && table->Retain(static_cast<int>(c))) {
                cell = 1;
                mark = MarkByte(CellMark::Survivor);
            }
            // Create is applied after Retain, so a live cell with both set is marked Born.
            if (inRow && table->Create(static_cast<int>(c))) {
                cell = 1;
                mark = MarkByte(CellMark::Born);
            }
            // A quiet cell at or below lo stays Quiet, one at or above hi and above lo becomes
            // Crowded, and one strictly between them stays Quiet. With no Create entries lo is 27,
            // so nothing becomes Crowded.
            if (classifyCrowded && mark == MarkByte(CellMark::Quiet)) {
                if (c <= lo) {
                } else if (c >= hi) {
                    mark = MarkByte(CellMark::Crowded);
                }
            }
        }
        if (cell != before)
            ++u.changes;
        if (cell == 1)
            ++u.population;
    };
    auto count26 = [&](int i, int j, int k) {
        int64_t sum = 0;
        for (int a = i - 1; a <= i + 1; ++a)
            for (int b = j - 1; b <= j + 1; ++b)
                for (int c = k - 1; c <= k + 1; ++c)
                    sum += u.prev[u.At(wrap(a), wrap(b), c)];
        // Raw bytes are summed, so loaded bytes can push c past 26. k is not wrapped, so this is
        // called only with k in 1..M-1.
        return sum - u.prev[u.At(i, j, k)];
    };
    for (int i = 1; i <= M - 1; ++i)
        for (int j = 1; j <= M - 1; ++j)
            for (int k = 1; k <= M - 1; ++k)
                evaluate(i, j, k, count26(i, j, k));
    if (edge != EdgeRule::WrapAround)
        return;
    for (int i : {0, M})
        for (int j = 1; j <= M - 1; ++j)
            for (int k = 1; k <= M - 1; ++k)
                evaluate(i, j, k, count26(i, j, k));
    for (int j : {0, M})
        for (int i = 1; i <= M - 1; ++i)
            for (int k = 1; k <= M - 1; ++k)
                evaluate(i, j, k, count26(i, j, k));
    // Each single corner counts only its eight wrapped neighbours in its own k plane; for example
    // (0, 0, 0) with S = 10 reads i and j from {9, 0, 1}.
    const int singles[4][3] = {{M, M, M}, {0, M, M}, {0, 0, 0}, {M, 0, 0}};
    for (const auto& s : singles) {
        int64_t sum = 0;
        for (int a = -1; a <= 1; ++a)
            for (int b = -1; b <= 1; ++b)
                if (a != 0 || b != 0)
                    sum += u.prev[u.At(wrap(s[0] + a), wrap(s[1] + b), s[2])];
        evaluate(s[0], s[1], s[2], sum);
    }
}

} // namespace ca3d_test
