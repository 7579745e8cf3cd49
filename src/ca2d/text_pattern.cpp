/*
 * Reads RLE and plain-text cell patterns into a column-major box of cell bytes, writes a grid back
 * out as RLE, and reads, prints and matches Life rule strings. Both parsers split the text into
 * lines after dropping a byte-order mark. They collect live cells in a fixed-size LiveBits bitmap
 * whose row stride is LargestTextPatternSide, and only at the end call Fill, which sizes
 * TextPattern::Cells to the larger of the declared and the occupied extent. A parse stops at its
 * first failure and reports it through TextPattern::Error. ParseLifeRule turns rule text into a
 * LifeRule that MatchCa2dRule and RuleStringOf compare against the KnownRules table.
 */
#include "ca2d/text_pattern.h"

#include "platform/atomic_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace ca2d {

namespace {

// Each byte goes through unsigned char so that bytes above 127 reach tolower as non-negative
// values, which tolower requires.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Only blanks and tabs are stripped; line ends never reach here because Lines has already cut them
// off.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// A leading UTF-8 byte-order mark (EF BB BF) is dropped so that a first line starting with '#',
// 'x' or '!' is seen at position 0.
std::string_view SkipByteOrderMark(std::string_view text)
{
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        text.remove_prefix(3);
    return text;
}

// Splits into lines at LF, CR LF or a lone CR.
std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // Blank lines in the middle stay as empty views, so "a\n\nb" gives "a", "", "b" and line
    // numbers in messages match the file.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        lines.push_back(text.substr(start, i - start));
        // For CR LF the LF is stepped over here, so "a\r\nb" gives "a", "b" and not an empty line
        // between them.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // A last line without a line end is kept; a trailing line end adds no empty line.
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// The live cells read so far: one bit per cell of the largest box (2 MiB),
// so no input can make the reader hold more.
class LiveBits {
public:
    // 4096 * 4096 bits / 64 = 262144 words of 8 bytes, the 2 MiB above, allocated once whatever
    // the input.
    LiveBits() : words_(static_cast<std::size_t>(LargestTextPatternSide * LargestTextPatternSide / 64), 0) {}
    // A run of `length` live cells from (x, y) along the row; the caller keeps it inside the box.
    void SetRun(int64_t x, int64_t y, int64_t length)
    {
        for (int64_t i = x; i < x + length; ++i) {
            // Rows are LargestTextPatternSide bits apart: cell (3, 2) is bit 2 * 4096 + 3 = 8195,
            // which is bit 3 of word 128.
            const auto bit = static_cast<std::size_t>(y * LargestTextPatternSide + i);
            words_[bit / 64] |= uint64_t{1} << (bit % 64);
        }
        // Width and height grow to one past the rightmost live column and the lowest live row;
        // dead runs never widen the box.
        width_ = std::max(width_, x + length);
        height_ = std::max(height_, y + 1);
    }
    bool Live(int64_t x, int64_t y) const
    {
        const auto bit = static_cast<std::size_t>(y * LargestTextPatternSide + x);
        // There is no bounds check: x and y must lie inside the box, as Fill keeps them within
        // Width() and Height().
        return (words_[bit / 64] >> (bit % 64)) & 1u;
    }
    int64_t Width() const { return width_; }
    int64_t Height() const { return height_; }

private:
    std::vector<uint64_t> words_;
    int64_t width_ = 0, height_ = 0;
};

// Builds the box from the live cells; the box is at least the declared size.
void Fill(TextPattern& pattern, const LiveBits& live, int64_t declaredWidth, int64_t declaredHeight)
{
    // A header saying 3 x 3 with live cells reaching 5 columns and 2 rows gives a 5 x 3 box.
    int64_t width = std::max(declaredWidth, live.Width()), height = std::max(declaredHeight, live.Height());
    // A box with one side zero, such as 5 x 0, collapses to 0 x 0 so that Cells is empty and Width
    // and Height agree.
    if (width == 0 || height == 0)
        width = height = 0;
    pattern.Width = static_cast<int>(width);
    pattern.Height = static_cast<int>(height);
    pattern.Cells.assign(static_cast<std::size_t>(width * height), 0);
    // Only the live extent is scanned, since the rest of Cells is already zero; the index uses the
    // final height, so in a box 3 high cell (1, 2) is byte 1 * 3 + 2 = 5.
    for (int64_t x = 0; x < live.Width(); ++x)
        for (int64_t y = 0; y < live.Height(); ++y)
            if (live.Live(x, y))
                pattern.Cells[static_cast<std::size_t>(x * height + y)] = 1;
}

// Printable characters are shown in quotes; any other byte as two hex digits, so byte 7 becomes
// "byte 0x07".
std::string Quoted(char c)
{
    if (std::isprint(static_cast<unsigned char>(c)))
        return std::string("'") + c + "'";
    static const char* digits = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(c);
    return std::string("byte 0x") + digits[byte >> 4] + digits[byte & 15];
}

// Reads a whole number from `text` at `at`; refuses one above `limit`.
std::optional<int64_t> Number(std::string_view text, std::size_t& at, int64_t limit)
{
    // Digits are read up to the first non-digit, which `at` is left on. The limit is checked after
    // every digit, so the value never grows past limit * 10 + 9 and cannot overflow: with limit
    // 4096, "5000" is refused at its fourth digit.
    int64_t value = 0;
    const std::size_t start = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        value = value * 10 + (text[at] - '0');
        if (value > limit)
            return std::nullopt;
        ++at;
    }
    // No digit at `at` also gives nothing, with `at` unmoved.
    if (at == start)
        return std::nullopt;
    return value;
}

// The header "x = 3, y = 3, rule = B3/S23" (fields in any order, blanks anywhere).
bool ReadHeader(std::string_view line, TextPattern& pattern, int64_t& width, int64_t& height)
{
    // The line is walked one comma-separated field at a time; `at` moves past each comma, or to
    // the end after the last field.
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t fieldStart = at;
        const std::size_t comma = line.find(',', at);
        const std::string_view field = line.substr(at, comma == std::string_view::npos ? line.npos : comma - at);
        at = comma == std::string_view::npos ? line.size() : comma + 1;
        const std::size_t equals = field.find('=');
        // A field without '=' is refused unless it is blank, so "x = 3, , y = 2" and a trailing
        // comma are accepted.
        if (equals == std::string_view::npos) {
            if (Trim(field).empty())
                continue;
            pattern.Error = "the header field \"" + std::string(Trim(field)) + "\" has no \"=\"";
            return false;
        }
        const std::string key = Lower(std::string(Trim(field.substr(0, equals))));
        const std::string_view value = Trim(field.substr(equals + 1));
        // Keys are compared lowercase after trimming, so " RULE = B3/S23" is read as the rule.
        if (key == "rule") {
            // The rule may hold commas of its own ("B5/S4,5"): it takes the rest of the line.
            pattern.Rule = std::string(Trim(line.substr(fieldStart + equals + 1)));
            break;
        }
        // The whole value must be digits from 0 to 4096: "3a" fails because n stops short of the
        // value's end. A missing x or y leaves the caller's value at 0.
        if (key == "x" || key == "y") {
            std::size_t n = 0;
            const auto number = Number(value, n, LargestTextPatternSide);
            if (!number || n != value.size()) {
                pattern.Error = "the header's " + key + " is not a whole number from 0 to " +
                                std::to_string(LargestTextPatternSide) + ": \"" + std::string(value) + "\"";
                return false;
            }
            (key == "x" ? width : height) = *number;
        }
        // Other fields are left alone.
    }
    return true;
}

// substr clamps at the end, so a text shorter than the prefix compares unequal and is never
// indexed past its end.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

} // namespace

// Each of the fixed folders is tested with the error_code overload, so a missing or unreadable
// folder is left out and nothing throws.
std::vector<std::string> InstalledPatternFolders()
{
    std::vector<std::string> folders;
    for (const char* folder :
         {"/usr/share/golly/Patterns", "/usr/share/games/golly/Patterns", "/usr/local/share/golly/Patterns"}) {
        std::error_code error;
        if (std::filesystem::is_directory(folder, error))
            folders.emplace_back(folder);
    }
    return folders;
}

std::optional<TextPatternFormat> TextPatternFormatOf(const std::string& path)
{
    // extension() includes the dot and is lowercased, so "Glider.RLE" is RLE and a name without an
    // extension gives nothing.
    const std::string ext = Lower(std::filesystem::path(path).extension().string());
    if (ext == ".rle")
        return TextPatternFormat::Rle;
    if (ext == ".cells")
        return TextPatternFormat::Cells;
    return std::nullopt;
}

int64_t TextPattern::LiveCount() const
{
    // Any non-zero byte counts as live, as it does in Cells.
    return std::count_if(Cells.begin(), Cells.end(), [](uint8_t c) { return c != 0; });
}

TextPattern ParseRle(std::string_view text)
{
    TextPattern pattern;
    int64_t width = 0, height = 0;
    const std::vector<std::string_view> lines = Lines(SkipByteOrderMark(text));
    // After the loop, `first` is the index of the first line holding runs.
    std::size_t first = 0; // the first line of runs
    bool header = false;
    // Blank lines and '#' lines before the first other line are consumed here; that other line
    // ends the loop.
    for (; first < lines.size(); ++first) {
        const std::string_view trimmed = Trim(lines[first]);
        if (trimmed.empty())
            continue;
        if (trimmed.front() == '#') {
            // The tag is the character after '#'; a lone "#" gets a blank tag and is kept as a
            // comment, and min keeps substr inside a one-character line.
            const char tag = trimmed.size() > 1 ? trimmed[1] : ' ';
            const std::string rest(Trim(trimmed.substr(std::min<std::size_t>(2, trimmed.size()))));
            // A "#r" line comes before the header, so a header with its own "rule =" field
            // replaces it.
            if (tag == 'N')
                pattern.Name = rest;
            else if (tag == 'r')
                pattern.Rule = rest;
            else
                pattern.Comments.push_back(std::string(trimmed));
            continue;
        }
        header = true;
        // Only a line starting with x or X is a header; the runs then start on the next line.
        // Otherwise the declared size stays 0 x 0 and the box is just the live extent.
        if (trimmed.front() == 'x' || trimmed.front() == 'X') {
            if (!ReadHeader(trimmed, pattern, width, height))
                return pattern;
            ++first;
        }
        break; // without a header the runs start on this line
    }
    // Reached when every line is blank or a '#' line, including empty text.
    if (!header) {
        pattern.Error = "no pattern: the file holds no header line and no runs";
        return pattern;
    }
    // The runs: a count may stand on one line and its cell on the next.
    LiveBits live;
    int64_t x = 0, y = 0;
    // The count is carried across line ends, so "3" on one line and "o" on the next make a run of
    // three live cells.
    int64_t count = -1; // a count read and not yet used; -1 for none
    bool ended = false;
    for (std::size_t l = first; l < lines.size() && !ended; ++l) {
        const std::string_view line = lines[l];
        // Line numbers are 1-based and count every line after the byte-order mark, blank ones
        // included.
        const std::string where = "line " + std::to_string(l + 1) + ": ";
        for (std::size_t at = 0; at < line.size() && !ended;) {
            const char c = line[at];
            if (c == ' ' || c == '\t') {
                ++at;
                continue;
            }
            if (std::isdigit(static_cast<unsigned char>(c))) {
                // A second number replaces an unused first one, so "2 3o" makes three live cells;
                // on refusal the message is built from `where` before returning.
                const auto number = Number(line, at, LargestTextPatternSide);
                count = number.value_or(-1);
                if (!number) {
                    pattern.Error = where + "a run count above " + std::to_string(LargestTextPatternSide);
                    return pattern;
                }
                continue;
            }
            // A tag without a count stands for one cell.
            const int64_t n = count < 0 ? 1 : count;
            count = -1;
            ++at;
            if (c == '!') {
                // Lines after the '!' are never read.
                ended = true; // text after it is a comment
            } else if (c == '$') {
                // "2$" ends this row and skips one empty row: y grows by 2 and x returns to 0.
                y += n;
                x = 0;
            } else if (c == 'b' || c == '.') {
                x += n;
            } else if (std::isalpha(static_cast<unsigned char>(c))) {
                // 'o', or a state letter of a many-state rule: live either way.
                if (x + n > LargestTextPatternSide) {
                    pattern.Error =
                        where + "the pattern runs past " + std::to_string(LargestTextPatternSide) + " cells";
                    return pattern;
                }
                live.SetRun(x, y, n);
                x += n;
            } else {
                pattern.Error = where + "unexpected " + Quoted(c);
                return pattern;
            }
            // Checked after every tag: x may equal 4096 once a row is full, but y must stay below
            // it, so "4096$" from row 0 is refused. With n and x at most 4096 these sums cannot
            // overflow.
            if (x > LargestTextPatternSide || y >= LargestTextPatternSide) {
                pattern.Error = where + "the pattern runs past " + std::to_string(LargestTextPatternSide) + " cells";
                return pattern;
            }
        }
    }
    // A count with no tag after it, as in "3o2" with no '!', is refused instead of dropped.
    if (count >= 0) {
        pattern.Error = "a run count without its cell at the end";
        return pattern;
    }
    Fill(pattern, live, width, height);
    return pattern;
}

TextPattern ParseCells(std::string_view text)
{
    TextPattern pattern;
    LiveBits live;
    int64_t y = 0, width = 0, height = 0;
    int lineNumber = 0;
    for (std::string_view line : Lines(SkipByteOrderMark(text))) {
        ++lineNumber;
        // Only a '!' in the first column marks a comment; a name line may have blanks after the
        // '!', as in "! Name: Glider".
        if (!line.empty() && line.front() == '!') {
            const std::string_view rest = Trim(line.substr(1));
            if (StartsWith(rest, "Name:"))
                pattern.Name = std::string(Trim(rest.substr(5)));
            else
                pattern.Comments.push_back(std::string(rest));
            continue;
        }
        // Blank lines count as rows too, so 4096 lines of cells are accepted and the 4097th is
        // refused even when it is blank.
        if (y >= LargestTextPatternSide) {
            pattern.Error = "more than " + std::to_string(LargestTextPatternSide) + " rows";
            return pattern;
        }
        int64_t x = 0;
        for (const char c : line) {
            // Checked before each character, so a row of exactly 4096 characters is accepted.
            if (x >= LargestTextPatternSide) {
                pattern.Error = "line " + std::to_string(lineNumber) + ": the row is longer than " +
                                std::to_string(LargestTextPatternSide) + " cells";
                return pattern;
            }
            // Blanks and tabs are dead cells and take up a column just as '.' does.
            if (c == 'O' || c == 'o' || c == '*') {
                live.SetRun(x, y, 1);
            } else if (c != '.' && c != ' ' && c != '\t') {
                pattern.Error = "line " + std::to_string(lineNumber) + ": unexpected " + Quoted(c);
                return pattern;
            }
            ++x;
        }
        ++y;
        // Width grows to the longest non-blank row, trailing dots and blanks included; height
        // stops at the last non-blank row. ".O.\n\n\n" gives 3 x 1.
        if (!Trim(line).empty()) {
            width = std::max(width, x);
            height = y;
        }
    }
    // The box holds every row and column written, trailing blank lines excepted.
    Fill(pattern, live, width, height);
    return pattern;
}

TextPattern ReadTextPattern(const std::string& path)
{
    // Any extension other than ".cells", none included, is parsed as RLE.
    const auto format = TextPatternFormatOf(path);
    platform::FileBytes file = platform::readRegularFile(path, LargestTextPatternFile);
    if (!file.ok()) {
        TextPattern failed;
        failed.Problem = file.problem;
        // When the size-limited read reports Unreadable but a plain readability check passes, the
        // size limit is given as the cause.
        if (file.problem == platform::ReadProblem::Unreadable &&
            platform::checkReadableFile(path) == platform::ReadProblem::None)
            failed.Error = "the file is larger than " + std::to_string(LargestTextPatternFile >> 20) + " MiB";
        return failed;
    }
    // The view refers to file.bytes, which outlives both parsers; the TextPattern they return
    // holds its own strings.
    const std::string_view text(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
    return format == TextPatternFormat::Cells ? ParseCells(text) : ParseRle(text);
}

std::string RleText(const std::vector<uint8_t>& cells, int width, int height, const std::string& rule,
                    const std::string& comment)
{
    std::string out;
    if (!comment.empty())
        out += "#C " + comment + "\n";
    // The header gives the full grid size even when trailing rows or columns are dead, so reading
    // the text back gives the same box.
    out += "x = " + std::to_string(width) + ", y = " + std::to_string(height);
    if (!rule.empty())
        out += ", rule = " + rule;
    out += "\n";
    std::string line;
    // A count of 1 is left out. An item is moved to a new line when it would take the current line
    // past 70 characters, so no item is split across lines.
    auto emit = [&](int64_t count, char tag) {
        std::string item = (count > 1 ? std::to_string(count) : std::string()) + tag;
        if (line.size() + item.size() > 70) {
            out += line + "\n";
            line.clear();
        }
        line += item;
    };
    // Row ends not yet written: leading dead rows add up here and become one "k$" before the first
    // live row.
    int64_t pendingRows = 0;
    for (int y = 0; y < height; ++y) {
        // Cells after the last live one in a row are never written; the reader treats them as
        // dead.
        int lastLive = -1;
        for (int x = 0; x < width; ++x)
            if (cells[static_cast<std::size_t>(x) * height + y] != 0)
                lastLive = x;
        if (lastLive < 0) {
            ++pendingRows;
            continue;
        }
        if (pendingRows > 0)
            emit(pendingRows, '$');
        pendingRows = 0;
        for (int x = 0; x <= lastLive;) {
            const bool live = cells[static_cast<std::size_t>(x) * height + y] != 0;
            int run = 0;
            while (x <= lastLive && (cells[static_cast<std::size_t>(x) * height + y] != 0) == live) {
                ++run;
                ++x;
            }
            emit(run, live ? 'o' : 'b');
        }
        // The row just written still needs its own '$'; dead rows after it add to that, so rows
        // live, dead, live give "2$" between them. Trailing dead rows are never written.
        pendingRows = 1;
    }
    // '!' goes through emit so it also wraps, and the last partial line is flushed after it.
    emit(1, '!');
    out += line + "\n";
    return out;
}

bool WriteRleFile(const std::string& path, const std::vector<uint8_t>& cells, int width, int height,
                  const std::string& rule, std::string* error, const std::string& comment)
{
    // The text is built in memory first, and the write goes through writeFileAtomic with the
    // caller's error pointer.
    return platform::writeFileAtomic(path, RleText(cells, width, height, rule, comment), error);
}

namespace {

// Counts: digits, one a count, or a comma list of whole numbers up to 26.
std::optional<uint32_t> Counts(std::string_view text)
{
    // Bit k stands for a neighbour count of k. "23" gives bits 2 and 3 (mask 12); an empty text
    // gives 0, as for the "S" in "B2/S/C3".
    uint32_t mask = 0;
    if (text.find(',') != std::string_view::npos) {
        std::size_t at = 0;
        // `at <= size` lets the loop see an item after a trailing comma; that item is empty and so
        // refused.
        while (at <= text.size()) {
            const std::size_t comma = std::min(text.find(',', at), text.size());
            std::string_view item = Trim(text.substr(at, comma - at));
            std::size_t n = 0;
            const auto number = Number(item, n, 26);
            if (!number || n != item.size())
                return std::nullopt;
            // Items are limited to 26, so the shift stays inside 32 bits.
            mask |= 1u << *number;
            at = comma + 1;
        }
        return mask;
    }
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        mask |= 1u << (c - '0');
    }
    return mask;
}

} // namespace

std::optional<LifeRule> ParseLifeRule(std::string_view text)
{
    text = Trim(text);
    // Everything from the first colon on, such as a bounded-grid suffix, is dropped before
    // reading.
    if (const std::size_t colon = text.find(':'); colon != std::string_view::npos)
        text = Trim(text.substr(0, colon));
    LifeRule rule;
    if (!text.empty() && (text.back() == 'V' || text.back() == 'v')) {
        rule.Neighbourhood = LifeRule::Neighbours::VonNeumann;
        text.remove_suffix(1);
    } else if (!text.empty() && (text.back() == 'H' || text.back() == 'h')) {
        rule.Neighbourhood = LifeRule::Neighbours::Hexagonal;
        text.remove_suffix(1);
    }
    std::vector<std::string_view> parts;
    // Empty parts are kept, so "/2/3" splits into "", "2" and "3".
    for (std::size_t at = 0;;) {
        const std::size_t slash = text.find('/', at);
        parts.push_back(text.substr(at, slash == std::string_view::npos ? text.npos : slash - at));
        if (slash == std::string_view::npos)
            break;
        at = slash + 1;
    }
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    auto letter = [](std::string_view part) {
        return part.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(part.front())));
    };
    bool born = false, survive = false, states = false;
    // The first part decides the form for all parts: lettered parts may come in any order, and
    // each must then start with B, S, C or G.
    const bool lettered = letter(parts[0]) == 'B' || letter(parts[0]) == 'S';
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string_view part = Trim(parts[i]);
        char kind;
        if (lettered) {
            kind = letter(part);
            if (kind != 'B' && kind != 'S' && kind != 'C' && kind != 'G')
                return std::nullopt;
            part.remove_prefix(1);
        } else {
            // Without letters the order is fixed: "23/3" gives Survive 2 and 3, Born 3.
            kind = i == 0 ? 'S' : i == 1 ? 'B' : 'C'; // survive / born / states
        }
        if (kind == 'C' || kind == 'G') {
            std::size_t n = 0;
            const auto count = Number(part, n, 256);
            // A state count must be 2 to 256, wholly digits, and given only once.
            if (states || !count || n != part.size() || *count < 2)
                return std::nullopt;
            rule.States = static_cast<int>(*count);
            states = true;
            continue;
        }
        const auto mask = Counts(part);
        // Giving B or S twice is refused.
        if (!mask || (kind == 'B' ? born : survive))
            return std::nullopt;
        (kind == 'B' ? rule.Born : rule.Survive) = *mask;
        (kind == 'B' ? born : survive) = true;
    }
    // Both birth and survival must be given, so "B3/C3" is refused.
    if (!born || !survive)
        return std::nullopt;
    return rule;
}

std::string FormatLifeRule(const LifeRule& rule)
{
    // When any count of 10 or more is set, all counts are written with commas ("B5,10") so that
    // ParseLifeRule reads them back; otherwise digits run together ("B3/S23").
    const bool wide = ((rule.Born | rule.Survive) >> 10) != 0;
    auto counts = [wide](uint32_t mask) {
        std::string text;
        for (int k = 0; k <= 26; ++k)
            if (mask & (1u << k)) {
                if (wide && !text.empty())
                    text += ',';
                text += std::to_string(k);
            }
        return text;
    };
    std::string text = "B" + counts(rule.Born) + "/S" + counts(rule.Survive);
    // Two states are the default and are not written; Moore adds no suffix.
    if (rule.States > 2)
        text += "/C" + std::to_string(rule.States);
    if (rule.Neighbourhood == LifeRule::Neighbours::VonNeumann)
        text += "V";
    else if (rule.Neighbourhood == LifeRule::Neighbours::Hexagonal)
        text += "H";
    return text;
}

namespace {

// A rule string paired with what a 2-D run does with it and with the member that uses it.
struct KnownRule {
    const char* rule;
    Ca2dRuleMatch match;
    Member member; // the member whose rule string it is
};

// The rules the cellular window's members follow that a rule string can say.
const KnownRule KnownRules[] = {
    {"B3/S23", {Choice::Large, -1, "Conway"}, Member::Gaia},
    {"B13/S13V", {Choice::Fredkin, -1, "Fred's"}, Member::FredkinOff},
    {"B2/S/C3", {Choice::BriansBrain, -1, "Brians Brain"}, Member::BrainOff},
    {"B2/S2", {Choice::StepOMatic, -1, "Step O Matic"}, Member::SeedsOff},
    {"B234/S234", {Choice::Sporadic, 0, "Sporadic"}, Member::SporadicOff},
    {"B3/S012345", {Choice::Sporadic, 1, "Sporadic"}, Member::SporadicOn},
    {"B5678/S5678", {Choice::HodgePodge, 0, "HodgePodge"}, Member::HodgePodgeOff},
    {"B357/S013578", {Choice::HodgePodge, 1, "HodgePodge"}, Member::HodgePodgeOn},
};

} // namespace

std::optional<Ca2dRuleMatch> MatchCa2dRule(const LifeRule& rule)
{
    // Each table string is parsed again on every call and compared field by field, states and
    // neighbourhood included; the first match wins.
    for (const KnownRule& known : KnownRules)
        if (ParseLifeRule(known.rule) == rule)
            return known.match;
    return std::nullopt;
}

std::string RuleStringOf(Member member)
{
    // Every member that is not alien reports Conway's rule.
    if (!SpecOf(member).IsAlien())
        return "B3/S23";
    // These members share a rule with a table entry whose member field names a different member,
    // so they are mapped here before the table lookup.
    if (member == Member::KinOff || member == Member::KinOn || member == Member::FredkinOn)
        return "B13/S13V";
    if (member == Member::BrainOn)
        return "B2/S/C3";
    if (member == Member::SeedsOn)
        return "B2/S2";
    // Any member that is neither matched above nor found in the table gets an empty string.
    for (const KnownRule& known : KnownRules)
        if (known.member == member)
            return known.rule;
    return {};
}

std::string PlaceTextPattern(const TextPattern& pattern, GridShape shape, std::vector<uint8_t>& into)
{
    // Refused when the pattern is too wide or too tall, before `into` is touched.
    if (pattern.Width > shape.Width || pattern.Height > shape.Height)
        return "the pattern is " + std::to_string(pattern.Width) + " x " + std::to_string(pattern.Height) +
               " cells, larger than the " + std::to_string(shape.Width) + " x " + std::to_string(shape.Height) +
               " grid";
    into.assign(static_cast<std::size_t>(shape.CellCount()), 0);
    // The offsets floor: a pattern 3 wide in a grid 10 wide gets dx = 7 / 2 = 3, leaving 3 columns
    // on the left and 4 on the right.
    const int dx = (shape.Width - pattern.Width) / 2, dy = (shape.Height - pattern.Height) / 2;
    for (int x = 0; x < pattern.Width; ++x)
        for (int y = 0; y < pattern.Height; ++y)
            into[static_cast<std::size_t>(x + dx) * shape.Height + (y + dy)] = pattern.At(x, y);
    return {};
}

} // namespace ca2d
