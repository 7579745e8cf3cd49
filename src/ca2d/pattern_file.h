#pragma once

// Raw grid pattern files: no header, one byte per cell, column by column
// (byte x*H + y is cell (x, y)). The extension alone tells the size:
//   .llf 39 x 24 (936 bytes), .lmf 78 x 48 (3744), .lrf 156 x 96 (14976).
// Shared by the 2-D window, the pattern editor and the 3-D loader.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ca2d {

struct GridShape {
    int width;
    int height;
    int cells() const { return width * height; }
    bool operator==(const GridShape&) const = default;
};

inline constexpr GridShape LargeShape{39, 24};
inline constexpr GridShape MediumShape{78, 48};
inline constexpr GridShape SmallShape{156, 96};

// The grid shape an extension stands for ("llf", ".LMF", ...); nothing for any other.
std::optional<GridShape> ShapeForExtension(std::string extension);

// Reads exactly width*height bytes in file order; bytes after them are ignored.
// Nothing when the file cannot be opened or is shorter.
std::optional<std::vector<uint8_t>> ReadPatternFile(const std::string& path, int width, int height);

// Writes the grid's width*height bytes in file order, atomically (a temporary
// file renamed over the target), so a failed write leaves the old file intact.
bool WritePatternFile(const std::string& path, const std::vector<uint8_t>& cells,
                      std::string* error = nullptr);

// A placement of a smaller grid into a larger one: cell (x, y) goes to (x + dx, y + dy).
struct Placement {
    GridShape from;
    GridShape into;
    int dx;
    int dy;
};

// The fixed placements of the program (full pixel runs given a .lmf, the
// editor's conversions to larger files and to 781 x 481 pictures).
inline constexpr Placement MediumIntoSmall{MediumShape, SmallShape, 39, 24};
inline constexpr Placement LargeIntoMedium{LargeShape, MediumShape, 19, 12};
inline constexpr Placement LargeIntoSmall{LargeShape, SmallShape, 58, 24};
inline constexpr Placement LargeIntoPicture{LargeShape, {781, 481}, 371, 228};
inline constexpr Placement MediumIntoPicture{MediumShape, {781, 481}, 351, 216};

// Clears `large` (resized to placement.into) and copies `small` into it.
void PlacePattern(const std::vector<uint8_t>& small, std::vector<uint8_t>& large,
                  const Placement& placement);

} // namespace ca2d
