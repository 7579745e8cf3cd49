#pragma once

// Life 1.05 text patterns (".lif"): the reader, what it found, and laying the
// pattern over the middle plane of the universe.
//
//   #Life 1.05          the header, required on the first line
//   #D text / #C text   descriptions
//   #N                  the fixed Conway rule
//   #R 45/5             the rule table: retain counts "/" create counts
//   #P x y              the next block's top-left position
//   .*..*               pattern rows: '*' is a live cell
//
// A UTF-8 byte-order mark before the header is skipped; lines may end in LF,
// CR LF, CR CR LF or a lone CR.

#include "ca3d/load_result.h"
#include "ca3d/rule_table.h"
#include "ca3d/universe.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class DataErrorSink;
} // namespace platform

namespace ca3d {

// The largest extent (MaxX - MinX or MaxY - MinY) a pattern can have and still
// fit a universe.
inline constexpr int64_t LargestLifExtent = 511;
// A ".lif" file larger than this is refused unread ("File too large").
inline constexpr std::size_t LargestLifFile = std::size_t{32} << 20;

// A rule line: "#N" (the fixed Conway rule) or "#R" (the rule table).
struct LifRule {
    bool Conway = false;
    std::array<bool, 27> Retain{};
    std::array<bool, 27> Create{};
    bool Complete = true; // false: the line stopped at a bad character (flags so far are set)
};

// A header line of the file, in file order.
struct LifLine {
    enum class Kind { Description, Conway, Rule };
    Kind Type;
    std::string Text; // a description's text trimmed; a rule line as written
};

// What the reader found.
struct LifPattern {
    bool HasHeader = false;
    std::string FirstLine; // the line where the header belongs
    // The header lines, up to 1000 of them and 64 KiB of text (each "#" line
    // cut to 4096 characters); LinesCut when more were left out.
    std::vector<LifLine> Lines;
    bool LinesCut = false;
    // The rule lines as they act: a rule equal to the one before is kept
    // once, and only the last 16 are kept (the last two decide).
    std::vector<LifRule> Rules;
    // The extent of the live cells; all 0 when there are none.
    int64_t MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    int64_t Width = 0, Height = 0; // MaxX - MinX, MaxY - MinY
    // The reading stopped at a live cell that made the pattern wider or taller
    // than LargestLifExtent; no cells are held then.
    bool TooLarge = false;
    // (Width + 1) x (Height + 1) bytes, column outermost, 1 for a live cell;
    // empty when no pattern is held.
    std::vector<uint8_t> Grid;
    // An input error that ended the reading (a bad rule character, a read
    // failure); empty when the whole file was read.
    std::string Error;
    platform::ReadProblem Problem = platform::ReadProblem::None;

    uint8_t GridAt(int64_t column, int64_t row) const
    {
        return Grid[static_cast<std::size_t>(column * (Height + 1) + row)];
    }
};

// Reads a ".lif" file. A rule line with a character that is not a digit or "/"
// is reported through `errors` and ends the reading there. False then, and
// when the file cannot be read; true otherwise (also without the header,
// when nothing but the first line is read).
bool ReadLifFile(const std::string& path, LifPattern& pattern, platform::DataErrorSink& errors);

// What the Life browser shows of a reading.
struct LifBrowserText {
    std::string PatternFolder;     // the file's folder (becomes PatternDir)
    std::string FileLabel;         // the path, or "FileName" without the header
    std::vector<std::string> Memo; // the header lines, then the extent
    bool Enables3D = false;        // true: the "3D" button is enabled; false: it keeps its state
};
LifBrowserText DescribeLifPattern(const LifPattern& pattern, const std::string& path);

// Lays the pattern's grid over the middle plane, centred, enlarging the
// universe to fit. Cells outside the grid's rectangle keep their values.
// Returns whether a size item was selected.
bool PlaceLifPattern(Universe3D& universe, const LifPattern& pattern);

// Applies the rule lines to the table and the rule choice, as the viewer's
// menu handlers do; returns the text for status panel 0 when any line changed
// the rule choice.
std::optional<std::string> ApplyLifRules(const LifPattern& pattern, RuleTable& table, bool& useRuleTable);

// ReadLifFile then PlaceLifPattern; the run starts unless the reading failed.
// A pattern that was read but placed nothing says why in NothingPlaced.
LoadResult LoadLifFile(Universe3D& universe, const std::string& path, LifPattern& pattern,
                       platform::DataErrorSink& errors);

} // namespace ca3d
