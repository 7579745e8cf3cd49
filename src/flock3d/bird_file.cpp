/*
 * Reads, checks, formats and writes the flock's text files: bird files, the hunter file and flock
 * lists, plus the 3-D flock's printable report. Each reader first pulls at most a fixed number of
 * bytes through ReadHead. SplitLines then cuts the text into lines, taking LF or CRLF, and a
 * parser converts each field and gathers what went wrong. Each writer builds the whole text with
 * CR LF ends, passes free text through OneLine so no field can add a line, and hands it to
 * platform::writeFileAtomic. A bird record becomes a flock only through ToBirdParams, which
 * refuses or corrects values and notes each change.
 */
#include "flock3d/bird_file.h"

#include "platform/atomic_file.h"
#include "platform/data_error_sink.h"
#include "platform/number_text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

namespace flock3d {

namespace {

// Every writer ends its lines with CR LF; the readers still take bare LF, because SplitLines drops
// one CR before each LF.
constexpr const char* LineEnd = "\r\n";

// How much of a file the readers look at. Real files are a few hundred bytes;
// the limits only keep a hostile file from filling the memory.
constexpr std::size_t BirdFileReadLimit = std::size_t{1} << 20;
constexpr std::size_t HunterFileReadLimit = std::size_t{1} << 16;
// A flock list over this limit is refused in ReadFlockList, so a list is never loaded part way;
// bird and hunter files over theirs are read from their head.
constexpr std::size_t FlockListReadLimit = std::size_t{16} << 20;

// The lines of `text`: split at LF, one CR before each LF dropped, no empty
// line after a final line break.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // Example: "a\r\nb" gives "a" and "b"; "a\n\n" gives "a" and ""; an empty text gives no lines
    // at all.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // Taken before end is moved to the text's end, because a last line without a break has no
        // LF to step over.
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Only one CR goes: "a\r\r\n" gives "a\r".
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        start = next;
    }
    return lines;
}

// A text written as one line: line breaks inside it would shift every later line.
std::string OneLine(std::string_view text)
{
    std::string line(text);
    // Replaced rather than removed, so the text keeps its length.
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return line;
}

// Fills `text` with at most `limit` bytes of the file. It returns false with `error` set when the
// path is not a regular file, the stream will not open, or the read fails hard. `truncated` tells
// whether the file held more than `limit` bytes.
bool ReadHead(const std::string& path, std::size_t limit, std::string& text, bool* truncated, std::string* error)
{
    std::error_code ec;
    // A failure to check the path counts the same as a path that is not a regular file.
    if (!std::filesystem::is_regular_file(path, ec)) {
        if (error)
            *error = path + " cannot be opened";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = path + " cannot be opened: " + std::strerror(errno);
        return false;
    }
    // Room for the whole file up to the limit, and one byte more to tell a
    // file that is longer than the limit.
    const auto size = std::filesystem::file_size(path, ec);
    // Example: a 300-byte file under a 1 MiB limit gives room 301; the read stops at 300 and
    // nothing is over. A 2 MiB file gives room limit+1, all of it is read, and the one extra byte
    // marks it as over.
    const std::size_t room = ec ? limit + 1 : std::min<std::size_t>(static_cast<std::size_t>(size), limit) + 1;
    text.assign(room, '\0');
    in.read(text.data(), static_cast<std::streamsize>(room));
    // Running out of file before `room` sets only failbit and eofbit, so a short file is a normal
    // read; only badbit is an error.
    if (in.bad()) {
        if (error)
            *error = path + " cannot be read";
        return false;
    }
    // gcount trims the buffer back to the bytes that actually arrived.
    text.resize(static_cast<std::size_t>(in.gcount()));
    const bool over = text.size() > limit;
    if (over)
        text.resize(limit);
    if (truncated)
        *truncated = over;
    return true;
}

std::string Whole(int64_t value) { return platform::formatInteger(value); }

} // namespace

// The cast to unsigned char keeps std::tolower defined for bytes above 127; the dot stays in the
// result.
std::string LowerExtension(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// ----------------------------------------------------------------- bird file

BirdFileRead ParseBirdFile(std::string_view text, platform::DataErrorSink* errors)
{
    const auto lines = SplitLines(text);
    // Line numbers are 1-based; a number past the end gives an empty text.
    auto line = [&](int number) -> std::string_view {
        const auto index = static_cast<std::size_t>(number - 1);
        return index < lines.size() ? lines[index] : std::string_view{};
    };

    BirdFileRead read;
    // Capped, so lines after the last field are neither counted nor read. Example: a 35-line text
    // counts as BirdFileLineCount.
    read.LineCount = static_cast<int>(std::min<std::size_t>(lines.size(), BirdFileLineCount));
    // A short text returns the zeroed record with no reports; ReadBirdFile turns this into its
    // single message.
    if (!read.Complete())
        return read;
    BirdFileRecord& r = read.Record;
    r.Header = CutBirdText(line(1));
    for (const BirdField& field : BirdFields) {
        const std::string_view text = line(field.Line);
        const FieldPlace<BirdFileRecord>& place = field.File;
        int bad = 0;
        // Each field names its line and one record member by member pointer. Text is tried first,
        // then Whole, and otherwise Real.
        if (place.Text) {
            r.*place.Text = CutBirdText(text);
        } else if (place.Whole) {
            const auto parsed = platform::parseInteger(text);
            r.*place.Whole = parsed.ok() ? parsed.value : 0;
            // A nonzero errorPosition marks the line as bad; the field then holds 0.
            bad = parsed.errorPosition;
        } else {
            const auto parsed = platform::parseReal(text);
            r.*place.Real = parsed.ok() ? parsed.value : 0.0;
            bad = parsed.errorPosition;
        }
        // A bad line does not stop the read; later fields still convert.
        if (bad != 0) {
            read.BadLines.push_back(field.Line);
            if (errors)
                errors->reportDataError(std::string(text), bad);
        }
    }
    return read;
}

std::string ShortBirdFileMessage(const std::string& path, const BirdFileRead& read)
{
    const std::string whole = " (a bird file has " + Whole(BirdFileLineCount) + " lines): nothing was loaded";
    if (read.LineCount == 0)
        return path + " is empty" + whole;
    return path + " ends after line " + Whole(read.LineCount) + whole;
}

bool ReadBirdFile(const std::string& path, BirdFileRead& out, platform::DataErrorSink* errors, std::string* error)
{
    std::string text;
    // No truncation flag is asked for: a bird file over the limit is read from its head rather
    // than refused.
    if (!ReadHead(path, BirdFileReadLimit, text, nullptr, error))
        return false;
    // A short file is refused before any line converts: it gives its one
    // message and no reports of missing numbers.
    BirdFileRead read = ParseBirdFile(text, errors);
    if (!read.Complete()) {
        if (error)
            *error = ShortBirdFileMessage(path, read);
        return false;
    }
    // `out` is written only here, after a complete read.
    out = std::move(read);
    return true;
}

std::string FormatBirdFile(const BirdFileRecord& r, BirdNumberForm form)
{
    // The header written is always BirdFileHeader; a record's own Header is not written back.
    std::string text = std::string(BirdFileHeader) + LineEnd;
    for (const BirdField& field : BirdFields) {
        const FieldPlace<BirdFileRecord>& place = field.File;
        if (place.Text) {
            text += OneLine(r.*place.Text);
        } else if (place.Whole) {
            text += Whole(r.*place.Whole);
        } else if (form == BirdNumberForm::Scientific || field.Form25d == RealForm::Scientific) {
            text += platform::formatScientific(r.*place.Real);
        } else {
            text += platform::formatFixed(r.*place.Real, field.Form25d == RealForm::Fixed8 ? 8 : 6, 3);
        }
        text += LineEnd;
    }
    return text;
}

bool WriteBirdFile(const std::string& path, const BirdFileRecord& record, BirdNumberForm form, std::string* error)
{
    return platform::writeFileAtomic(path, FormatBirdFile(record, form), error);
}

BirdFileRecord ToBirdFileRecord(const BirdParams& p)
{
    BirdFileRecord r;
    CopyBirdFields(p, r);
    return r;
}

BirdParamsLoad ToBirdParams(const BirdFileRecord& r)
{
    BirdParamsLoad load;
    // Refused before anything is copied: Params stays default, Accepted stays false, and the note
    // is the only result.
    if (r.BirdCount > MaxFileBirdCount) {
        load.Notes.push_back("BirdCount " + Whole(r.BirdCount) + " is more than " + Whole(MaxFileBirdCount) +
                             " birds: the file is not loaded");
        return load;
    }
    BirdParams& p = load.Params;
    CopyBirdFields(r, p);
    // Texts are cut again, so a record built in code rather than parsed still keeps the text
    // limit.
    for (const BirdField& field : BirdFields)
        if (field.Kind == FieldKind::Text)
            p.*field.Bird3d.Text = CutBirdText(p.*field.Bird3d.Text);
    if (p.BirdCount < 0) {
        // The note shows the file's value, not the 0 put in its place.
        load.Notes.push_back("BirdCount " + Whole(r.BirdCount) + " is negative, set to 0");
        p.BirdCount = 0;
    }
    // A colour is 24 bits: anything else is kept to the nearest end, and said.
    auto colour = [&](const char* name, int32_t value) -> uint32_t {
        // Example: -5 becomes 0 and 16777216 becomes 16777215, each with a note.
        if (value >= 0 && value <= 0xFFFFFF)
            return static_cast<uint32_t>(value);
        const uint32_t kept = value < 0 ? 0u : 0xFFFFFFu;
        load.Notes.push_back(std::string(name) + " " + Whole(value) + " is not a colour, set to " + Whole(kept));
        return kept;
    };
    for (const BirdField& field : BirdFields)
        if (field.Kind == FieldKind::Colour)
            p.*field.Bird3d.Colour = colour(field.Name, r.*field.File.Whole);
    // Set to 0 whatever was copied.
    p.FlockWeight = 0.0;
    // Runs after the count and colours are settled, adding its own notes to the same list.
    QuantiseToControls(p, &load.Notes);
    load.Accepted = true;
    return load;
}

// -------------------------------------------------------------------- report

namespace {

// The report of the 3-D flock: the bird file's lines under their labels.
constexpr std::array<ReportLine, 20> BirdReportHead{{
    {"Version 1.0"},
    {" "},
    {"Birds Data"},
    {" "},
    {"BirdName  ", "Name"},
    {"Bird Song File  ", "SongFile"},
    {"Bird Body File  ", "BodyFile"},
    {"Bird Texture file  ", "TextureFile"},
    {"Bird Randomosity  ", "Randomosity"},
    {"Number of Birds  ", "BirdCount"},
    {"Bird Size  ", "Size"},
    {" Feed   ", "Feed"},
    {" Sexy   ", "Sexy"},
    {" Wing Color  ", "WingColor"},
    {"Body Color  ", "BodyColor"},
    {" Activity  ", "Activity"},
    {" Energy  ", "Energy"},
    {" "},
    {"Flight Data: "},
    {" Max Speed  ", "Speed"},
}};
// The 20 head lines with the flight lines added after them.
constexpr auto BirdReportLayout = WithFlightLines(BirdReportHead);

// The build fails unless LayoutFits accepts this layout for BirdParams.
static_assert(LayoutFits<BirdParams>(BirdReportLayout));

} // namespace

std::string FormatBirdReport(const BirdParams& p) { return FormatReport(BirdReportLayout, p); }

std::string ReportNotOpenedText(const std::string& path)
{
    return "The settings were written to " + path + ", but no program could be started to show them.";
}

// -------------------------------------------------------------------- hunter

HunterFileRead ParseHunterFile(std::string_view text)
{
    HunterFileRead read;
    // Given text counts as a found file; only ReadHunterFile's missing-file path leaves Found
    // false.
    read.Found = true;
    HunterFile& h = read.Hunter;
    const auto lines = SplitLines(text);
    // A line past the end or one that is not a whole number gives a problem and no value, so the
    // field keeps its default.
    auto number = [&](int line, const char* field) -> std::optional<int32_t> {
        if (static_cast<std::size_t>(line) > lines.size()) {
            read.Problems.push_back(std::string(HunterFileName) + " line " + Whole(line) + " (" + field +
                                    ") is missing: the default is kept");
            return std::nullopt;
        }
        const auto parsed = platform::parseInteger(lines[static_cast<std::size_t>(line - 1)]);
        if (!parsed.ok()) {
            read.Problems.push_back(std::string(HunterFileName) + " line " + Whole(line) + " (" + field + ") \"" +
                                    std::string(lines[static_cast<std::size_t>(line - 1)]) +
                                    "\" is not a number: the default is kept");
            return std::nullopt;
        }
        return parsed.value;
    };
    auto colour = [&](int line, const char* field, uint32_t& into) {
        if (const auto value = number(line, field)) {
            // A colour outside 24 bits keeps the default, unlike a bird file, where it is moved to
            // the nearest end. Example: -1 leaves BodyColor at 8421504.
            if (*value >= 0 && *value <= 0xFFFFFF)
                into = static_cast<uint32_t>(*value);
            else
                read.Problems.push_back(std::string(HunterFileName) + " line " + Whole(line) + " (" + field + ") " +
                                        Whole(*value) + " is not a colour: the default is kept");
        }
    };
    auto ranged = [&](int line, const char* field, int32_t& into, int32_t low, int32_t high) {
        if (const auto value = number(line, field)) {
            // Example: Size 250 is set to 180, with "outside 20..180, set to 180".
            into = std::clamp(*value, low, high);
            if (into != *value)
                read.Problems.push_back(std::string(HunterFileName) + " line " + Whole(line) + " (" + field + ") " +
                                        Whole(*value) + " is outside " + Whole(low) + ".." + Whole(high) + ", set to " +
                                        Whole(into));
        }
    };
    colour(1, "BodyColor", h.BodyColor);
    colour(2, "WingColor", h.WingColor);
    ranged(3, "Size", h.Size, HunterSizeMin, HunterSizeMax);
    ranged(4, "Speed", h.Speed, HunterSpeedMin, HunterSpeedMax);
    if (lines.size() >= 5)
        h.TextureFile = CutBirdText(lines[4]);
    else
        read.Problems.push_back(std::string(HunterFileName) + " line 5 (TextureFile) is missing: the default is kept");
    return read;
}

HunterFileRead ReadHunterFile(const std::string& path)
{
    std::error_code ec;
    // No file means Found false, the defaults, and no problems; an error while checking counts as
    // no file.
    if (!std::filesystem::exists(path, ec))
        return {};
    std::string text;
    std::string error;
    // An unreadable file is reported once, and every field keeps its default.
    if (!ReadHead(path, HunterFileReadLimit, text, nullptr, &error)) {
        HunterFileRead read;
        read.Found = true;
        read.Problems.push_back(error + ": the defaults are kept");
        return read;
    }
    return ParseHunterFile(text);
}

std::string FormatHunterFile(const HunterFile& h)
{
    // The five fields in the order ParseHunterFile reads them.
    return Whole(h.BodyColor) + LineEnd + Whole(h.WingColor) + LineEnd + Whole(h.Size) + LineEnd + Whole(h.Speed) +
           LineEnd + OneLine(h.TextureFile) + LineEnd;
}

bool WriteHunterFile(const std::string& path, const HunterFile& hunter, std::string* error)
{
    return platform::writeFileAtomic(path, FormatHunterFile(hunter), error);
}

// ---------------------------------------------------------------- flock list

std::vector<std::string> ParseFlockList(std::string_view text)
{
    std::vector<std::string> items;
    // Every line is kept as it is, empty ones included; nothing is trimmed.
    for (const auto line : SplitLines(text))
        items.emplace_back(line);
    return items;
}

bool ReadFlockList(const std::string& path, std::vector<std::string>& items, std::string* error)
{
    std::string text;
    bool truncated = false;
    if (!ReadHead(path, FlockListReadLimit, text, &truncated, error))
        return false;
    // 16 << 20 bytes is the 16 MB the message names; an over-long list loads nothing.
    if (truncated) {
        if (error)
            *error = path + " is larger than 16 MB, too large for a flock list";
        return false;
    }
    items = ParseFlockList(text);
    return true;
}

std::string FormatFlockList(const std::vector<std::string>& items)
{
    std::string text;
    for (const auto& item : items)
        text += OneLine(item) + LineEnd;
    return text;
}

bool WriteFlockList(const std::string& path, const std::vector<std::string>& items, std::string* error)
{
    return platform::writeFileAtomic(path, FormatFlockList(items), error);
}

} // namespace flock3d
