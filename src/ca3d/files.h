#pragma once

// Everything that puts cells into the universe from files, and the end-of-run
// saves. The viewer calls these and does the window side (stopping a running
// cycle, captions, file dialogs, ticking menus, starting the next cycle).
//
//   raw cubes  .l01 .l02 .l05 .l10 .l15 .l20 .l25 .l50: S^3 bytes, no header,
//              byte (i*S + j)*S + k is cell [i][j][k]
//   grids      .llf .lmf .lrf (the 2-D pattern files), laid in the middle plane
//   Life 1.05  .lif text, read into a 2-D grid and laid in the middle plane

#include "ca2d/pattern_file.h"
#include "ca3d/rule_table.h"
#include "ca3d/universe.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class DataErrorSink;
class Dialogs;
} // namespace platform

namespace ca3d {

struct TCubeExtension {
    const char* Extension;  // with the dot, lower case
    int WrittenAt;          // the MaxIndex the file was saved at
    int LoadThreshold;      // loading enlarges to WrittenAt when MaxIndex is at most this
};
inline constexpr TCubeExtension CubeExtensions[] = {
    {".l01", 9, 8},     {".l02", 24, 23},   {".l05", 49, 48},   {".l10", 99, 98},
    {".l15", 149, 148}, {".l20", 199, 198}, {".l25", 254, 253}, {".l50", 511, 510},
};

// The extension (without the dot) the end-of-run saves use at this MaxIndex;
// empty where no cube extension exists ("300", "400").
std::string CubeExtensionFor(int maxIndex);

struct TGridKind {
    const char* Extension;  // with the dot, lower case
    ca2d::GridShape Shape;  // columns x rows
    int Threshold;          // loading enlarges to this MaxIndex when MaxIndex is below it
    int FirstOffset;
    int SecondOffset;
};
inline constexpr TGridKind GridKinds[] = {
    {".llf", ca2d::Grid39x24, 49, 5, 12},
    {".lmf", ca2d::Grid78x48, 99, 10, 24},
    {".lrf", ca2d::Grid156x96, 199, 20, 50},
};

// What a load leaves for the viewer to do.
struct TLoadResult {
    bool StartRun = false;    // start a cycle named RunName
    std::string RunName;      // the file's name without folder
    bool SizeChanged = false; // a size item was selected: reset the slice bounds
    std::string Error;        // a message to show; empty when none
};

// A raw cube file, read row by row at the universe's current edge length after
// the size rule of its extension. A short or unreadable file leaves the cells
// read so far; the run starts all the same.
TLoadResult LoadCubeFile(TUniverse3D& universe, const std::string& path, const TCubeExtension& kind);

// A 2-D grid file in the middle plane (third index MaxIndex div 2) at the
// kind's offsets. Nothing happens when the file's extension is not the kind's;
// a short file keeps the cells read so far, reports an input error and starts
// no run.
TLoadResult LoadVyre(TUniverse3D& universe, const std::string& path, const TGridKind& kind);

// A rule that a ".lif" file asks for, in file order: an "N" line (the fixed
// Conway rule) or an "R" line (the rule table).
struct TLifRuleEffect {
    bool Conway = false;
    std::array<bool, 27> Retain{};
    std::array<bool, 27> Create{};
    bool Complete = true; // false: the line stopped at a bad character (flags so far are set)
};

// The Life 1.05 browser's state: what it shows and the grid it holds.
struct TLifReading {
    std::string Folder;                // the file's folder (becomes PatternDir)
    std::string FileLabel = "FileName";
    std::vector<std::string> Memo;
    int64_t Width = 0, Height = 0;     // SpokesLabel, VyreCyclesLabel
    int64_t MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    // (Width + 1) x (Height + 1) bytes, column outermost, 1 for a live cell;
    // empty when no pattern is held (no header, a read error, or a pattern
    // too large to be placed anywhere).
    std::vector<uint8_t> Grid;
    bool Do3DEnabled = false;          // the browser's "3D" button
    std::vector<TLifRuleEffect> RuleEffects;
    std::string Error;                 // an input error that ended the reading

    uint8_t GridAt(int64_t column, int64_t row) const
    {
        return Grid[static_cast<std::size_t>(column * (Height + 1) + row)];
    }
};

// Reads a ".lif" file into `reading` (keeping Do3DEnabled when the header is
// missing). A rule line with a character that is not a digit or "/" is reported
// through `errors` and ends the reading there; false then, and on a file that
// cannot be read.
bool DoFileLoader(const std::string& path, TLifReading& reading, platform::DataErrorSink& errors);

// Lays the reading's grid over the middle plane, centred, enlarging the
// universe to fit. Cells outside the grid's rectangle keep their values.
// Returns whether a size item was selected.
bool Do3DCellLoader(TUniverse3D& universe, const TLifReading& reading);

// Applies the rule effects of a reading to the table and the rule choice, as
// the viewer's menu handlers do; returns the text for status panel 0 when any
// effect changed the rule choice.
std::optional<std::string> ApplyRuleEffects(const TLifReading& reading, TRuleTable& table, bool& useRuleTable);

// DoFileLoader then Do3DCellLoader; the run starts unless the reading failed.
TLoadResult LoadLif(TUniverse3D& universe, const std::string& path, TLifReading& reading,
                    platform::DataErrorSink& errors);

// The loader dispatch by extension (any case). An unknown extension abandons
// the load with the message "FATAL FILE ERROR". A ".lif" is read into `reading`;
// the viewer applies its rule effects before it starts the run.
TLoadResult ShowDown(TUniverse3D& universe, const std::string& path, TLifReading& reading,
                     platform::DataErrorSink& errors);

inline constexpr const char* FatalFileError = "FATAL FILE ERROR";

// A whole cube, first index outermost, written atomically.
bool WriteCubeFile(const std::string& path, const std::vector<uint8_t>& cube, std::string* error = nullptr);

// The end-of-run saves: the previous copy (the universe before the last
// generation) when `saveStart`, the cells when `saveEnd`, each through a save
// dialog that proposes "RandomVyre." / "NewVyre." and the extension of the
// size. When the start file cannot be written the end save is not offered.
void OfferEndOfRunSaves(const TUniverse3D& universe, platform::Dialogs& dialogs, const std::string& patternDir,
                        bool saveStart, bool saveEnd);

} // namespace ca3d
