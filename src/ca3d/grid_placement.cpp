/*
 * Lays a raw byte grid file over the middle plane of the universe. It first checks the extension,
 * that the file is readable, and reads up to CellCount bytes. Only then does it enlarge the
 * universe to the kind's threshold or allocate its cells. It clears the universe and copies each
 * byte to its cell, column by column.
 */
#include "ca3d/grid_placement.h"

#include "ca3d/load_helpers.h"

#include <fstream>

namespace ca3d {

LoadResult LoadGridFile(Universe3D& universe, const std::string& path, const GridKind& kind)
{
    LoadResult result;
    // A file of another kind returns an empty result: no error and no run, with the universe
    // untouched.
    if (load::LowerExtension(path) != kind.Extension)
        return result;
    if (const platform::ReadProblem problem = platform::checkReadableFile(path); problem != platform::ReadProblem::None)
        return load::Unreadable(problem);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return load::Unreadable(platform::ReadProblem::Unreadable);

    // The whole grid is read before the universe changes: a file that fails
    // to read leaves it as it was.
    std::vector<char> bytes(static_cast<std::size_t>(kind.Shape.CellCount()));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad())
        return load::Unreadable(platform::ReadProblem::Unreadable);
    const auto got = static_cast<std::size_t>(in.gcount());

    if (universe.MaxIndex() < kind.Threshold)
        load::SelectSize(universe, kind.Threshold, result);
    else if (universe.Cells().empty())
        universe.Allocate();
    universe.Clear();
    const int k = universe.MaxIndex() / 2;
    for (std::size_t n = 0; n < got; ++n) {
        // Bytes run down each column first: for ".llf" (Height 24), byte 50 is column 2, row 2,
        // which the offsets 5 and 12 place at i 7, j 14.
        const int column = static_cast<int>(n) / kind.Shape.Height, row = static_cast<int>(n) % kind.Shape.Height;
        const int i = column + kind.FirstOffset, j = row + kind.SecondOffset;
        if (load::InUniverse(universe, i, j, k))
            universe.Cell(i, j, k) = static_cast<uint8_t>(bytes[n]);
    }
    // The cells read so far stay in place.
    if (got < bytes.size()) {
        result.Error = ReadPastEnd;
        return result;
    }
    result.StartRun = true;
    result.RunName = load::NameWithoutFolder(path);
    return result;
}

} // namespace ca3d
