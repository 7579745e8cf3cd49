/*
 * Maps pattern-file extensions to grid shapes, reads and writes the raw cell bytes, and copies one
 * grid into another at an offset. Reading asks the platform for the shape's cell count, writing
 * goes through the atomic writer, and placement indexes both grids column by column (x * height +
 * y).
 */
#include "ca2d/pattern_file.h"

#include "platform/atomic_file.h"

#include <algorithm>
#include <cctype>

namespace ca2d {

std::optional<GridShape> FindShapeForExtension(std::string extension)
{
    // A leading dot is dropped and the rest lowercased, so ".LLF", "llf" and "Llf" all match; an
    // empty string finds nothing.
    if (!extension.empty() && extension.front() == '.')
        extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "llf")
        return Grid39x24;
    if (extension == "lmf")
        return Grid78x48;
    if (extension == "lrf")
        return Grid156x96;
    return std::nullopt;
}

PatternRead ReadPatternFile(const std::string& path, GridShape shape)
{
    // A shape with no cells reports TooShort with no bytes instead of asking for zero bytes.
    if (shape.Width <= 0 || shape.Height <= 0)
        return {{}, platform::ReadProblem::TooShort};
    platform::FileBytes file = platform::readFileStart(path, static_cast<std::size_t>(shape.CellCount()));
    return {std::move(file.bytes), file.problem};
}

bool WritePatternFile(const std::string& path, const std::vector<uint8_t>& cells, std::string* error)
{
    return platform::writeFileAtomic(path, std::span<const uint8_t>(cells), error);
}

void PlacePattern(const std::vector<uint8_t>& from, std::vector<uint8_t>& into, const Placement& placement)
{
    const GridShape source = placement.From;
    const GridShape target = placement.Into;
    // The target is cleared first, so every cell the source does not cover ends up 0.
    into.assign(static_cast<std::size_t>(target.CellCount()), 0);
    for (int x = 0; x < source.Width; ++x) {
        const int tx = x + placement.Dx;
        if (tx < 0 || tx >= target.Width)
            continue;
        for (int y = 0; y < source.Height; ++y) {
            const int ty = y + placement.Dy;
            // Source cells shifted outside the target are dropped, and a source vector shorter
            // than its shape leaves the missing cells 0. Example: with Place39x24In78x48, cell (0,
            // 0) lands at index 19 * 48 + 12 = 924.
            const std::size_t at = static_cast<std::size_t>(x) * source.Height + y;
            if (ty < 0 || ty >= target.Height || at >= from.size())
                continue;
            into[static_cast<std::size_t>(tx) * target.Height + ty] = from[at];
        }
    }
}

} // namespace ca2d
