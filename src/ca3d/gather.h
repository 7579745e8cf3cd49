#pragma once

// The viewer's display pass: which cells of the slice box get a cube, where,
// and in which colour. Runs after every generation, so it scans the cube
// fast and stops at the cell limit.

#include <cstdint>
#include <vector>

namespace ca3d {

enum class ColourScheme { TwoTone, ColorRgb, ColorAll };

// The slice box: inclusive index bounds per axis (first, second, third).
struct SliceBounds {
    int Min[3] = {0, 0, 0};
    int Max[3] = {0, 0, 0};
};

// The colours of the schemes (red + 256*green + 65536*blue).
struct GatherColours {
    uint32_t Full = 0;          // "Two Tone", and a born cell under "Color All"
    uint32_t Growing = 0;       // a survivor under "Color All"
    uint32_t Overpopulated = 0; // a crowded cell under "Color All"
};

// One shown cube: its place in the scene (third, second, first index) and
// colour, and the cell it stands for.
struct VisibleCell {
    float X, Y, Z;
    uint32_t Colour;
    int32_t I, J, K;
};

struct GatherResult {
    int64_t Shown = 0;         // cubes written to the output (at most limit - 1)
    bool LimitReached = false; // more cells would have been shown
    // Cells of the box that count (also those past the limit): the N of
    // "shown n of N". Known exactly when the limit was reached or the whole
    // box was scanned.
    int64_t Counted = 0;
    // Cells within the limit that got no cube because the cubes of their six
    // face neighbours hide them.
    int64_t Hidden = 0;
};

// The colour a shown cell has under a scheme (red + 256*green + 65536*blue);
// `mark` is read only under "Color All".
uint32_t SchemeColour(ColourScheme scheme, const GatherColours& colours, uint8_t mark, int i, int j, int k, int edge);

// Visits the box first index outermost, third innermost. A cell counts when
// it is 1 (Two Tone, Color RGB) or, under "Color All", when its mark gives it
// a visible cube (survivor, born, crowded). Counted cells get cubes while
// fewer than `limit` have been counted, so at most limit - 1 cubes show.
// `cells` and `marks` are edge^3 bytes, index (i*edge + j)*edge + k; bounds
// outside 0..edge-1 are clipped. `out` is cleared first.
//
// With `cullHidden` (for cubes of the full cell size, which touch), a counted
// cell whose six face neighbours all get cubes is skipped: it cannot be seen.
// A neighbour outside the box or the universe, or past the limit, gets no
// cube, so such a cell is kept. Skipped cells still count toward the limit,
// so the picture is the one all cubes would give.
//
// `knownCount` (when 0 or more) is the number of cells of the box that count,
// known to the caller (the universe's population when the box is the whole
// universe): the cells past the limit are then not counted again, and
// Counted is that number whenever the limit is reached. Below the limit, the
// visit ends at the last cell that counts.
GatherResult GatherVisible(const uint8_t* cells, const uint8_t* marks, int edge, const SliceBounds& bounds,
                           ColourScheme scheme, const GatherColours& colours, int64_t limit,
                           std::vector<VisibleCell>& out, bool cullHidden = false, int64_t knownCount = -1);

} // namespace ca3d
