#pragma once

// Raw grid pattern files: no header, one byte per cell, column by column
// (byte x*H + y is cell (x, y)). The extension alone tells the size:
//   .llf 39 x 24 (936 bytes), .lmf 78 x 48 (3744), .lrf 156 x 96 (14976).
// Shared by the 2-D window, the pattern editor and the 3-D loader.

#include "platform/file_read.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ca2d {

struct GridShape {
    int Width;
    int Height;
    int CellCount() const { return Width * Height; }
    bool operator==(const GridShape&) const = default;
};

// Named by their size: the window's "Large" selection (large cells) is the
// 39 x 24 grid and its full-screen "Small" cells are the 156 x 96 grid.
inline constexpr GridShape Grid39x24{39, 24};   // .llf
inline constexpr GridShape Grid78x48{78, 48};   // .lmf
inline constexpr GridShape Grid156x96{156, 96}; // .lrf
inline constexpr GridShape Picture781x481{781, 481};

// The grid shape an extension stands for ("llf", ".LMF", ...); nothing for any other.
std::optional<GridShape> FindShapeForExtension(std::string extension);

// What reading a pattern file gave: exactly CellCount() bytes in file order, or
// why there are none (missing, not a regular file, unreadable, shorter).
struct PatternRead {
    std::vector<uint8_t> Cells;
    platform::ReadProblem Problem = platform::ReadProblem::None;
    bool Ok() const { return Problem == platform::ReadProblem::None; }
};

// Reads the shape's bytes in file order; bytes after them are ignored. Only a
// regular file is opened, so a pipe or a device never blocks the reader.
PatternRead ReadPatternFile(const std::string& path, GridShape shape);

// Writes the grid's bytes in file order, atomically (a temporary file renamed
// over the target), so a failed write leaves the old file intact.
bool WritePatternFile(const std::string& path, const std::vector<uint8_t>& cells, std::string* error = nullptr);

// A placement of a smaller grid into a larger one: cell (x, y) goes to (x + dx, y + dy).
struct Placement {
    GridShape From;
    GridShape Into;
    int Dx;
    int Dy;
};

// The fixed placements of the program (full pixel runs given a .lmf, the
// editor's conversions to larger files and to 781 x 481 pictures).
inline constexpr Placement Place78x48In156x96{Grid78x48, Grid156x96, 39, 24};
inline constexpr Placement Place39x24In78x48{Grid39x24, Grid78x48, 19, 12};
inline constexpr Placement Place39x24In156x96{Grid39x24, Grid156x96, 58, 24};
inline constexpr Placement Place39x24InPicture{Grid39x24, Picture781x481, 371, 228};
inline constexpr Placement Place78x48InPicture{Grid78x48, Picture781x481, 351, 216};

// Clears `into` (resized to placement.Into) and copies `from` into it.
void PlacePattern(const std::vector<uint8_t>& from, std::vector<uint8_t>& into, const Placement& placement);

} // namespace ca2d
