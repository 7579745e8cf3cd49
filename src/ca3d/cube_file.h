#pragma once

// Raw cube files .l01 .l02 .l05 .l10 .l15 .l20 .l25 .l50: S^3 bytes, no
// header, byte (i*S + j)*S + k is cell [i][j][k]; and the end-of-run saves
// that write them.

#include "ca3d/load_result.h"
#include "ca3d/universe.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class Dialogs;
} // namespace platform

namespace ca3d {

struct CubeKind {
    const char* Extension; // with the dot, lower case
    int WrittenAt;         // the MaxIndex the file was saved at
    int LoadThreshold;     // loading enlarges to WrittenAt when MaxIndex is at most this
};
// ".l30" and ".l40" are this program's own, for the sizes "300" and "400",
// whose saves would otherwise have no extension that loads again.
inline constexpr CubeKind CubeKinds[] = {
    {".l01", 9, 8},     {".l02", 24, 23},   {".l05", 49, 48},   {".l10", 99, 98},   {".l15", 149, 148},
    {".l20", 199, 198}, {".l25", 254, 253}, {".l30", 299, 298}, {".l40", 399, 398}, {".l50", 511, 510},
};

// The extension (without the dot) the end-of-run saves use at this MaxIndex.
std::string FindCubeExtension(int maxIndex);

// A raw cube file, read row by row at the universe's current edge length after
// the size rule of its kind. A short file leaves the cells read so far and the
// run starts all the same. A file that cannot be opened leaves the universe
// as it was and starts no run; a read error part way keeps the cells read so
// far, reports the error and starts no run.
LoadResult LoadCubeFile(Universe3D& universe, const std::string& path, const CubeKind& kind);

// A whole cube, first index outermost, written atomically.
bool WriteCubeFile(const std::string& path, const std::vector<uint8_t>& cube, std::string* error = nullptr);

// The end-of-run saves: the previous copy (the universe before the last
// generation) when `saveStart`, the cells when `saveEnd`, each through a save
// dialog that proposes "RandomVyre." / "NewVyre." and the extension of the
// size. When the start file cannot be written the end save is not offered.
void OfferEndOfRunSaves(const Universe3D& universe, platform::Dialogs& dialogs, const std::string& patternDir,
                        bool saveStart, bool saveEnd);

} // namespace ca3d
