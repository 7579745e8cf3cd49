#pragma once

// The Life community's text patterns: run-length encoded ".rle" files and
// plain-text ".cells" files, read into a box of cells; RLE written from a grid;
// their rule strings read ("B3/S23", "23/3", "B2/S/C3", "B13/S13V") and
// matched against the rules the 2-D runs know.
//
//   #N Glider            .rle: "#" lines first (name, comments, owner, rule),
//   #C a comment         then the header "x = W, y = H, rule = R", then runs:
//   x = 3, y = 3, rule = B3/S23
//   bob$2bo$3o!          [count] tag; b dead, o (or another letter) live,
//                        $ ends a row, ! ends the pattern
//
//   !Name: Glider        .cells: "!" lines are comments, "." is dead and "O"
//   .O.                  (or "*") live; short rows end in dead cells
//   ..O
//   OOO
//
// A UTF-8 byte-order mark is skipped; lines may end in LF, CR LF or CR. A run
// count or a position past LargestTextPatternSide is refused before anything
// is allocated, so a hostile count cannot exhaust memory.

#include "ca2d/members.h"
#include "ca2d/pattern_file.h"
#include "platform/file_read.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ca2d {

// The widest and tallest pattern held: far above every grid and universe, so
// only a pattern no window can show is refused.
inline constexpr int64_t LargestTextPatternSide = 4096;
// The largest pattern file read.
inline constexpr std::size_t LargestTextPatternFile = 16u << 20;

enum class TextPatternFormat { Rle, Cells };

// The file dialogs' entry for these files.
inline constexpr const char* TextPatternFilter = "Life patterns|*.rle;*.cells";

// The pattern collections installed on this machine (Debian's golly package
// puts one in /usr/share/golly/Patterns): offered as further pattern folders,
// never copied. Only folders that exist are listed.
std::vector<std::string> InstalledPatternFolders();

// ".rle" or ".cells" (any case); nothing for any other extension.
std::optional<TextPatternFormat> TextPatternFormatOf(const std::string& path);

// A pattern read from text: a box of Width x Height cells.
struct TextPattern {
    int Width = 0;
    int Height = 0;
    // Width * Height bytes, column outermost as in the grid files (byte x * Height + y
    // is cell (x, y)), 1 for a live cell.
    std::vector<uint8_t> Cells;
    std::string Rule;                  // the "rule =" field or a "#r" line as written; empty when none
    std::string Name;                  // "#N" / "!Name:"
    std::vector<std::string> Comments; // "#C", "#O" and other "#" lines, "!" lines, in file order
    // Why nothing is held (a bad character, a count too large); empty when read.
    std::string Error;
    platform::ReadProblem Problem = platform::ReadProblem::None;

    bool Ok() const { return Error.empty() && Problem == platform::ReadProblem::None; }
    uint8_t At(int x, int y) const { return Cells[static_cast<std::size_t>(x) * Height + y]; }
    int64_t LiveCount() const;
};

TextPattern ParseRle(std::string_view text);
TextPattern ParseCells(std::string_view text);
// Reads a regular file of at most LargestTextPatternFile bytes by its extension.
TextPattern ReadTextPattern(const std::string& path);

// RLE text of a whole grid (bytes column by column, any non-zero byte live):
// the header gives the grid's own size, so reading it back gives the same box.
// Rows end at their last live cell; lines are at most 70 characters.
std::string RleText(const std::vector<uint8_t>& cells, int width, int height, const std::string& rule,
                    const std::string& comment = {});
// RleText written atomically.
bool WriteRleFile(const std::string& path, const std::vector<uint8_t>& cells, int width, int height,
                  const std::string& rule, std::string* error = nullptr, const std::string& comment = {});

// An outer-totalistic rule: the neighbour counts at which a dead cell is born
// and a live one survives (bits 0 .. 26), the number of states (2, or more for
// the "Generations" rules) and the neighbourhood.
struct LifeRule {
    enum class Neighbours { Moore, VonNeumann, Hexagonal };
    uint32_t Born = 0;
    uint32_t Survive = 0;
    int States = 2;
    Neighbours Neighbourhood = Neighbours::Moore;
    bool operator==(const LifeRule&) const = default;
};

// Reads "B3/S23", "b3/s23", "S23/B3", "23/3" (survive / born), "B2/S/C3",
// "/2/3" (survive / born / states) and "B13/S13V"; counts above 9 as a comma
// list ("B5/S4,5,10"). A bounded-grid suffix (":T40,40") is ignored. Nothing
// for anything else.
std::optional<LifeRule> ParseLifeRule(std::string_view text);
// "B3/S23" form ("B2/S/C3", "B13/S13V").
std::string FormatLifeRule(const LifeRule& rule);

// What a 2-D run can do with a pattern's rule.
struct Ca2dRuleMatch {
    Choice choice = Choice::None; // Large for Conway; an alien entry otherwise
    int member = -1;              // an alien entry's member: 0 off, 1 on, -1 either
    const char* name = "";        // "Conway", or the entry's menu caption
};
// Conway (B3/S23) or the alien rule the pattern's rule is; nothing when no
// run of the cellular window follows it.
std::optional<Ca2dRuleMatch> MatchCa2dRule(const LifeRule& rule);
// The rule string of a member's rule ("B3/S23" for Conway and colouring runs);
// empty for rules without one.
std::string RuleStringOf(Member member);

// Places a pattern in the middle of a grid of `shape` (the offsets floor to the
// left and top, as the fixed placements of the grid files do): `into` becomes
// the grid's bytes. Empty when it fits; otherwise the message that refuses it.
std::string PlaceTextPattern(const TextPattern& pattern, GridShape shape, std::vector<uint8_t>& into);

} // namespace ca2d
