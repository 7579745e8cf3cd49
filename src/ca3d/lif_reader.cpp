#include "ca3d/lif_reader.h"

#include "ca3d/load_helpers.h"
#include "ca3d/rules.h"
#include "platform/data_error_sink.h"
#include "platform/number_text.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace ca3d {

namespace {

// Blanks and control characters off both ends.
std::string Trim(const std::string& text)
{
    std::size_t a = 0, b = text.size();
    while (a < b && static_cast<unsigned char>(text[a]) <= ' ')
        ++a;
    while (b > a && static_cast<unsigned char>(text[b - 1]) <= ' ')
        --b;
    return text.substr(a, b - a);
}

constexpr int64_t Reach = LargestLifExtent; // the bounding box always holds (0, 0)
constexpr int64_t Side = 2 * Reach + 1;     // so every cell that fits lies in this square
constexpr std::size_t LongestFirstLine = 4096;
// What is kept of a "#" line; the rest of a longer line is skipped unread.
constexpr std::size_t LongestTagLine = 4096;
// The header lines kept for the browser: at most this many, and this much text.
constexpr std::size_t MostLinesKept = 1000;
constexpr std::size_t MostLineTextKept = std::size_t{64} << 10;
// Rule lines kept: a rule equal to the one before it changes nothing, and
// only the last two rules decide what a load applies (see ApplyLifRules).
constexpr std::size_t MostRulesKept = 16;

bool LineEnd(int c) { return c == '\n' || c == '\r'; }

// The live cells of a pattern being read, one byte per place of the square
// around the origin that any pattern small enough to place must lie in, so a
// file of any length holds at most Side x Side bytes.
class CellSet {
public:
    // False when the cell makes the pattern too large to place.
    bool Add(int64_t x, int64_t y, LifPattern& pattern)
    {
        const int64_t minX = std::min(pattern.MinX, x), maxX = std::max(pattern.MaxX, x);
        const int64_t minY = std::min(pattern.MinY, y), maxY = std::max(pattern.MaxY, y);
        pattern.MinX = minX;
        pattern.MaxX = maxX;
        pattern.MinY = minY;
        pattern.MaxY = maxY;
        if (maxX - minX > LargestLifExtent || maxY - minY > LargestLifExtent)
            return false;
        if (places_.empty())
            places_.assign(static_cast<std::size_t>(Side * Side), 0);
        places_[static_cast<std::size_t>((x + Reach) * Side + (y + Reach))] = 1;
        return true;
    }
    // The (Width + 1) x (Height + 1) grid of the pattern's bounding box.
    void CopyTo(LifPattern& pattern) const
    {
        pattern.Grid.assign(static_cast<std::size_t>((pattern.Width + 1) * (pattern.Height + 1)), 0);
        if (places_.empty())
            return;
        for (int64_t column = 0; column <= pattern.Width; ++column)
            for (int64_t row = 0; row <= pattern.Height; ++row)
                pattern.Grid[static_cast<std::size_t>(column * (pattern.Height + 1) + row)] =
                    places_[static_cast<std::size_t>((pattern.MinX + column + Reach) * Side +
                                                     (pattern.MinY + row + Reach))];
    }

private:
    std::vector<uint8_t> places_;
};

// Reads the rest of the line after what was read of it already, keeping at
// most `longest` characters of it.
void ReadRestOfLine(std::istream& in, std::string& line, std::size_t longest)
{
    for (int c = in.get(); c != std::char_traits<char>::eof() && !LineEnd(c); c = in.get())
        if (line.size() < longest)
            line.push_back(static_cast<char>(c));
}

bool SameRule(const LifRule& a, const LifRule& b)
{
    return a.Conway == b.Conway && a.Retain == b.Retain && a.Create == b.Create && a.Complete == b.Complete;
}

// Keeps a header line for the browser while the bounds allow.
void KeepLine(LifPattern& pattern, std::size_t& textKept, LifLine line)
{
    if (pattern.Lines.size() >= MostLinesKept || textKept + line.Text.size() > MostLineTextKept) {
        pattern.LinesCut = true;
        return;
    }
    textKept += line.Text.size();
    pattern.Lines.push_back(std::move(line));
}

void KeepRule(LifPattern& pattern, const LifRule& rule)
{
    if (!pattern.Rules.empty() && SameRule(pattern.Rules.back(), rule))
        return;
    pattern.Rules.push_back(rule);
    if (pattern.Rules.size() > MostRulesKept)
        pattern.Rules.erase(pattern.Rules.begin());
}

// Parses a rule line's text (after the tag, trimmed) into `rule`; the 0-based
// index of the first character that is neither a digit nor "/", if any.
std::optional<std::size_t> ParseRule(const std::string& text, LifRule& rule)
{
    bool create = false;
    for (std::size_t n = 0; n < text.size(); ++n) {
        const char c = text[n];
        if (c == '/')
            create = true;
        else if (c >= '0' && c <= '9')
            (create ? rule.Create : rule.Retain)[static_cast<std::size_t>(c - '0')] = true;
        else
            return n;
    }
    return std::nullopt;
}

} // namespace

bool ReadLifFile(const std::string& path, LifPattern& pattern, platform::DataErrorSink& errors)
{
    pattern = {};
    auto failRead = [&](platform::ReadProblem problem) {
        pattern.Problem = problem;
        pattern.Error = UnreadableFileText(problem);
        pattern.Grid.clear();
        return false;
    };
    platform::ReadProblem problem = platform::ReadProblem::None;
    long long size = 0;
    const int fd = platform::openRegularFile(path, problem, &size);
    if (fd < 0)
        return failRead(problem);
    ::close(fd);
    if (static_cast<unsigned long long>(size) > LargestLifFile)
        return failRead(platform::ReadProblem::TooLarge);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return failRead(platform::ReadProblem::Unreadable);

    // The header line, after a UTF-8 byte-order mark if there is one.
    std::string first;
    ReadRestOfLine(in, first, LongestFirstLine + 3);
    if (first.rfind("\xEF\xBB\xBF", 0) == 0)
        first.erase(0, 3);
    if (in.bad())
        return failRead(platform::ReadProblem::Unreadable);
    if (first.size() > LongestFirstLine)
        first.resize(LongestFirstLine);
    pattern.FirstLine = first;
    if (first != "#Life 1.05")
        return true;
    pattern.HasHeader = true;

    CellSet cells;
    std::size_t textKept = 0;
    int64_t blockX = 0, blockY = 0, column = 0, row = 0;
    for (int c0 = in.get(); c0 != std::char_traits<char>::eof() && !pattern.TooLarge; c0 = in.get()) {
        if (LineEnd(c0))
            continue; // an empty line (or the second half of a CR LF): no row
        const int c1 = in.peek();
        const char tag = (c1 == std::char_traits<char>::eof() || LineEnd(c1)) ? '\0' : static_cast<char>(c1);
        if (tag == 'D' || tag == 'C' || tag == 'N' || tag == 'R' || tag == 'P') {
            std::string line(1, static_cast<char>(c0));
            ReadRestOfLine(in, line, LongestTagLine);
            if (tag == 'D' || tag == 'C') {
                KeepLine(pattern, textKept, {LifLine::Kind::Description, Trim(line.substr(2))});
            } else if (tag == 'N') {
                KeepLine(pattern, textKept, {LifLine::Kind::Conway, line});
                LifRule rule;
                rule.Conway = true;
                KeepRule(pattern, rule);
            } else if (tag == 'R') {
                KeepLine(pattern, textKept, {LifLine::Kind::Rule, line});
                LifRule rule;
                const std::string text = Trim(line.substr(2));
                if (const auto bad = ParseRule(text, rule)) {
                    // The reading ends here, with the flags set so far.
                    rule.Complete = false;
                    KeepRule(pattern, rule);
                    pattern.Error.assign(1, '\'').append(1, text[*bad]).append("' is not a valid integer value");
                    errors.reportDataError(text, static_cast<int>(*bad) + 1);
                    return false;
                }
                KeepRule(pattern, rule);
            } else {
                // "x y"; anything else (real files carry a bare "#P") puts the
                // block at the origin.
                const std::string text = Trim(line.substr(2));
                const std::size_t blank = text.find(' ');
                blockX = blockY = 0;
                if (blank != std::string::npos) {
                    const auto x = platform::parseInteger(text.substr(0, blank));
                    const auto y = platform::parseInteger(Trim(text.substr(blank + 1)));
                    if (x.ok() && y.ok()) {
                        blockX = x.value;
                        blockY = y.value;
                    }
                }
                column = row = 0;
            }
            continue;
        }
        // A pattern row, taken a character at a time: a row of any length
        // costs no memory beyond its live cells' places.
        for (int c = c0; c != std::char_traits<char>::eof() && !LineEnd(c); c = in.get()) {
            if (c == '*' && !cells.Add(blockX + column, blockY + row, pattern)) {
                pattern.TooLarge = true;
                break;
            }
            ++column;
        }
        ++row;
        column = 0;
    }
    if (in.bad())
        return failRead(platform::ReadProblem::Unreadable);

    pattern.Width = pattern.MaxX - pattern.MinX;
    pattern.Height = pattern.MaxY - pattern.MinY;
    // A pattern wider or taller than 511 cells fits no universe and is never
    // placed; it gets no grid.
    if (!pattern.TooLarge)
        cells.CopyTo(pattern);
    return true;
}

LifBrowserText DescribeLifPattern(const LifPattern& pattern, const std::string& path)
{
    LifBrowserText text;
    text.PatternFolder = std::filesystem::path(path).parent_path().string();
    text.FileLabel = "FileName";
    if (pattern.Problem != platform::ReadProblem::None)
        return text;
    if (!pattern.HasHeader) {
        text.Memo = {pattern.FirstLine};
        return text;
    }
    text.FileLabel = path;
    for (const LifLine& line : pattern.Lines)
        text.Memo.push_back(line.Type == LifLine::Kind::Conway ? line.Text + " Means Conway Rule" : line.Text);
    if (pattern.LinesCut)
        text.Memo.push_back("(more lines are not shown)");
    if (!pattern.Error.empty())
        return text;
    text.Memo.push_back("Total Width: " + std::to_string(pattern.Width));
    text.Memo.push_back("Total Lines: " + std::to_string(pattern.Height));
    text.Memo.push_back("MaxX: " + std::to_string(pattern.MaxX));
    text.Memo.push_back("MaxY: " + std::to_string(pattern.MaxY));
    text.Memo.push_back("MinX: " + std::to_string(pattern.MinX));
    text.Memo.push_back("MinY: " + std::to_string(pattern.MinY));
    text.Enables3D = true;
    return text;
}

bool PlaceLifPattern(Universe3D& universe, const LifPattern& pattern)
{
    if (pattern.Grid.empty())
        return false;
    const int64_t a = std::max(pattern.Width, pattern.Height);
    if (a > LargestLifExtent)
        return false;
    bool sizeChanged = false;
    if (a > 0) {
        // The smallest size item whose largest index takes the pattern.
        for (const SizeItem& item : SizeItems)
            if (a <= item.MaxIndex) {
                if (universe.MaxIndex() < item.MaxIndex) {
                    universe.SetMaxIndex(item.MaxIndex);
                    sizeChanged = true;
                }
                break;
            }
    }
    if (universe.Cells().empty())
        universe.Allocate();
    const int M = universe.MaxIndex();
    const int64_t x0 = (M - pattern.Width) / 2, y0 = (M - pattern.Height) / 2, z0 = M / 2;
    for (int64_t column = 0; column <= pattern.Width; ++column)
        for (int64_t row = 0; row <= pattern.Height; ++row)
            if (load::InUniverse(universe, x0 + column, y0 + row, z0))
                universe.Cell(static_cast<int>(x0 + column), static_cast<int>(y0 + row), static_cast<int>(z0)) =
                    pattern.GridAt(column, row);
    return sizeChanged;
}

std::optional<std::string> ApplyLifRules(const LifPattern& pattern, RuleTable& table, bool& useRuleTable)
{
    std::optional<std::string> status;
    for (const LifRule& rule : pattern.Rules) {
        if (rule.Conway) {
            useRuleTable = false;
            status = ConwayRuleText;
            continue;
        }
        table.Clear();
        for (int k = 0; k < 27; ++k) {
            if (rule.Retain[static_cast<std::size_t>(k)])
                table.SetRetain(k, true);
            if (rule.Create[static_cast<std::size_t>(k)])
                table.SetCreate(k, true);
        }
        if (rule.Complete) {
            useRuleTable = true;
            status = FormatRuleText(table);
        }
    }
    return status;
}

LoadResult LoadLifFile(Universe3D& universe, const std::string& path, LifPattern& pattern,
                       platform::DataErrorSink& errors)
{
    LoadResult result;
    if (!ReadLifFile(path, pattern, errors)) {
        // A bad rule character was reported through `errors` already: one
        // message, as for any number that does not convert.
        if (pattern.Problem != platform::ReadProblem::None)
            result.Error = pattern.Error;
        result.Problem = pattern.Problem;
        return result;
    }
    result.SizeChanged = PlaceLifPattern(universe, pattern);
    result.StartRun = true;
    result.RunName = load::NameWithoutFolder(path);
    if (!pattern.HasHeader)
        result.NothingPlaced = "the first line is not \"#Life 1.05\"";
    else if (pattern.TooLarge)
        result.NothingPlaced = "the pattern is wider or taller than " + std::to_string(LargestLifExtent + 1) + " cells";
    return result;
}

} // namespace ca3d
