#pragma once

// The 2-D grid files (.llf .lmf .lrf) laid in the middle plane of the
// universe (third index MaxIndex div 2) at fixed offsets.

#include "ca2d/pattern_file.h"
#include "ca3d/load_result.h"
#include "ca3d/universe.h"

#include <string>

namespace ca3d {

struct GridKind {
    const char* Extension; // with the dot, lower case
    ca2d::GridShape Shape; // columns x rows
    int Threshold;         // loading enlarges to this MaxIndex when MaxIndex is below it
    int FirstOffset;
    int SecondOffset;
};
inline constexpr GridKind GridKinds[] = {
    {".llf", ca2d::Grid39x24, 49, 5, 12},
    {".lmf", ca2d::Grid78x48, 99, 10, 24},
    {".lrf", ca2d::Grid156x96, 199, 20, 50},
};

// A grid file in the middle plane at the kind's offsets. Nothing happens when
// the file's extension is not the kind's; a file that cannot be read leaves
// the universe as it was and reports why; a short file keeps the cells read
// so far, reports an input error and starts no run.
LoadResult LoadGridFile(Universe3D& universe, const std::string& path, const GridKind& kind);

} // namespace ca3d
