/*
 * Turns termite, ant and grass-rabbit-fox worlds into the line-based text of state files and
 * parses such text back; each format is a header line, then rows of cell letters, then walker
 * lines or energy rows. Parsing feeds every line through one Lines reader, so each helper consumes
 * the lines after the ones its caller read, and error messages can name the current line number.
 * The readers must run in file order: header, cell rows, then walkers or energies, and finally a
 * check that only blank lines remain. Loading reads the whole file under a size cap before
 * parsing, and saving hands finished text to an atomic file write.
 */
#include "creatures/state_files.h"

#include "platform/atomic_file.h"
#include "platform/file_read.h"
#include "platform/number_text.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace creatures {

namespace {

// Hands out the lines of a text one at a time, with their numbers.
class Lines {
public:
    // Keeps a reference to the text, so the string must outlive the Lines object; each parser
    // keeps both in the same scope.
    explicit Lines(const std::string& text) : text_(text) {}

    // Splits on '\n' and drops one trailing '\r', so CRLF files read the same. A final newline
    // yields no extra empty line, because at_ then equals the text size: "a\n" gives one line and
    // "a\nb" gives two.
    bool next(std::string_view& line)
    {
        if (at_ >= text_.size())
            return false;
        std::size_t end = text_.find('\n', at_);
        if (end == std::string::npos)
            end = text_.size();
        line = std::string_view(text_).substr(at_, end - at_);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // On a last line without a newline, at_ becomes size + 1, which still stops the next call.
        at_ = end + 1;
        // number_ counts the lines handed out, so after a call it is the 1-based number of the
        // returned line.
        ++number_;
        return true;
    }
    int number() const { return number_; }
    // Only blank lines may follow the last one that holds data.
    bool onlyBlankLeft()
    {
        // Consumes the rest of the text. On the first line holding anything but spaces and tabs it
        // returns false, with number() pointing at that line for the caller's message.
        std::string_view line;
        while (next(line))
            if (line.find_first_not_of(" \t") != std::string_view::npos)
                return false;
        return true;
    }

private:
    const std::string& text_;
    std::size_t at_ = 0;
    int number_ = 0;
};

// Words are runs of anything but space and tab. Leading, trailing and repeated blanks give no
// empty words, and a blank line gives an empty list.
std::vector<std::string_view> split(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Returns false so a caller can set the message and stop in one return statement.
bool fail(std::string& error, int line, const std::string& what)
{
    error = "line " + std::to_string(line) + ": " + what;
    return false;
}

// value is written whether or not parsing succeeded; callers only use it after a true result.
bool integer(std::string_view word, int32_t& value)
{
    const auto parsed = platform::parseInteger(word);
    value = parsed.value;
    return parsed.ok();
}

struct Header {
    int32_t width = 0;
    int32_t height = 0;
    // Stays 0 for formats without a count, so the negative-count check passes for them.
    int32_t count = 0;
};

// "<tag> W H" or "<tag> W H N" on the first line.
bool readHeader(Lines& lines, std::string_view tag, bool withCount, int32_t minSide, Header& header, std::string& error)
{
    std::string_view line;
    // The shape reads, for example, "grf W H" or "termites W H N" and is used in the message for a
    // missing or malformed first line.
    const std::string shape = std::string(tag) + (withCount ? " W H N" : " W H");
    if (!lines.next(line))
        return fail(error, 1, "expected \"" + shape + "\"");
    const auto words = split(line);
    // The tag must match the first word exactly, and any word count other than the expected one is
    // malformed: "termites 10 8" is refused because it needs 4 words.
    if (words.size() != (withCount ? 4u : 3u) || words[0] != tag || !integer(words[1], header.width) ||
        !integer(words[2], header.height) || (withCount && !integer(words[3], header.count)))
        return fail(error, 1, "expected \"" + shape + "\"");
    // minSide is 2 for termites and ants and 3 for grf.
    if (header.width < minSide || header.height < minSide || header.width > MaxStateSide ||
        header.height > MaxStateSide)
        return fail(error, 1,
                    "width and height must be " + std::to_string(minSide) + " to " + std::to_string(MaxStateSide));
    if (header.count < 0)
        return fail(error, 1, "the count must not be negative");
    return true;
}

// H rows of W characters from `alphabet`; calls put(x, y, index in alphabet).
template <typename Put>
bool readRows(Lines& lines, const Header& header, std::string_view alphabet, Put put, std::string& error)
{
    for (int32_t y = 0; y < header.height; ++y) {
        std::string_view line;
        // A missing row reports the line that should have held it, one past the last line read.
        if (!lines.next(line))
            return fail(error, lines.number() + 1, "expected a row of " + std::to_string(header.width) + " cells");
        // Length is counted in bytes after a trailing '\r' is removed, so a blank inside a row is
        // refused like any other character outside the alphabet.
        if (line.size() != static_cast<std::size_t>(header.width))
            return fail(error, lines.number(),
                        "a row must have " + std::to_string(header.width) + " cells, not " +
                            std::to_string(line.size()));
        for (int32_t x = 0; x < header.width; ++x) {
            // The position in the alphabet becomes the cell value: with ".grf", 'g' gives 1, 'r'
            // gives 2 and 'f' gives 3.
            const std::size_t kind = alphabet.find(line[static_cast<std::size_t>(x)]);
            if (kind == std::string_view::npos)
                return fail(error, lines.number(),
                            "column " + std::to_string(x + 1) + ": '" +
                                std::string(1, line[static_cast<std::size_t>(x)]) + "' is not one of \"" +
                                std::string(alphabet) + "\"");
            put(x, y, kind);
        }
    }
    return true;
}

bool readWalkers(Lines& lines, const Header& header, const char* what, std::vector<Walker>& walkers, std::string& error)
{
    walkers.clear();
    // The reservation stops at 1 << 20, so a large count in the header alone does not allocate
    // that much; the vector still grows past it if the lines are there.
    walkers.reserve(static_cast<std::size_t>(std::min<int32_t>(header.count, 1 << 20)));
    for (int32_t i = 0; i < header.count; ++i) {
        std::string_view line;
        if (!lines.next(line))
            return fail(error, lines.number() + 1,
                        std::string("expected ") + what + " " + std::to_string(i + 1) + " of " +
                            std::to_string(header.count) + " as \"x y dx dy\"");
        const auto words = split(line);
        int32_t v[4];
        if (words.size() != 4 || !integer(words[0], v[0]) || !integer(words[1], v[1]) || !integer(words[2], v[2]) ||
            !integer(words[3], v[3]))
            return fail(error, lines.number(), "expected \"x y dx dy\"");
        // Positions must run from 0 to width-1 and from 0 to height-1.
        if (v[0] < 0 || v[0] >= header.width || v[1] < 0 || v[1] >= header.height)
            return fail(error, lines.number(), "the position lies outside the world");
        // Checked before narrowing to int8_t, so the cast cannot change the value.
        if (v[2] < -1 || v[2] > 1 || v[3] < -1 || v[3] > 1)
            return fail(error, lines.number(), "velocities must be -1, 0 or 1");
        walkers.push_back(Walker{v[0], v[1], static_cast<int8_t>(v[2]), static_cast<int8_t>(v[3])});
    }
    // Walkers are the last section, so anything but blank lines after the N walker lines is
    // refused.
    if (!lines.onlyBlankLeft())
        return fail(error, lines.number(),
                    std::string("more lines than ") + std::to_string(header.count) + " " + what + "s");
    return true;
}

void formatWalkers(std::string& out, const std::vector<Walker>& walkers)
{
    // std::to_string promotes int8_t dx and dy to int, so they print as -1, 0 or 1 rather than as
    // characters.
    for (const Walker& w : walkers)
        out += std::to_string(w.x) + ' ' + std::to_string(w.y) + ' ' + std::to_string(w.dx) + ' ' +
               std::to_string(w.dy) + '\n';
}

std::optional<std::string> readText(const std::string& path, std::string& error)
{
    // The size cap is applied by the read itself, so an oversized file fails with TooLarge.
    const platform::FileBytes file = platform::readRegularFile(path, MaxStateFileBytes);
    if (!file.ok()) {
        error = "cannot read " + path + ": " + platform::describeReadProblem(file.problem);
        if (file.problem == platform::ReadProblem::TooLarge)
            error += " (more than " + std::to_string(MaxStateFileBytes >> 20) + " MB)";
        return std::nullopt;
    }
    return std::string(file.bytes.begin(), file.bytes.end());
}

template <typename World, typename Parse>
std::optional<World> loadWith(const std::string& path, std::string& error, Parse parse)
{
    const auto text = readText(path, error);
    if (!text)
        return std::nullopt;
    // Read errors already name the path, so only parse errors get it put in front here.
    auto world = parse(*text, error);
    if (!world)
        error = path + ": " + error;
    return world;
}

} // namespace

std::string FormatTermiteState(const TermiteWorld& world)
{
    // The count is taken from the walker list, so the header always matches the lines
    // formatWalkers writes.
    std::string out = "termites " + std::to_string(world.width()) + ' ' + std::to_string(world.height()) + ' ' +
                      std::to_string(world.termites().size()) + '\n';
    // With y outer and x inner, rows are written top to bottom, the order readRows expects.
    for (int32_t y = 0; y < world.height(); ++y) {
        for (int32_t x = 0; x < world.width(); ++x)
            out += world.chip(x, y) ? 'o' : '.';
        out += '\n';
    }
    formatWalkers(out, world.termites());
    return out;
}

std::string FormatAntState(const AntFarm& farm)
{
    std::string out = "ants " + std::to_string(farm.width()) + ' ' + std::to_string(farm.height()) + ' ' +
                      std::to_string(farm.ants().size()) + '\n';
    for (int32_t y = 0; y < farm.height(); ++y) {
        for (int32_t x = 0; x < farm.width(); ++x)
            out += ".12"[farm.food(x, y)];
        out += '\n';
    }
    formatWalkers(out, farm.ants());
    return out;
}

std::string FormatGrfState(const GrfWorld& world)
{
    // Indexed by GrfKind. NewGrass (4) is written as 'g', so it reads back as Grass.
    static constexpr char Letters[] = {'.', 'g', 'r', 'f', 'g'};
    // Unlike the other two formats, the header has no count, because grf files carry no walkers.
    std::string out = "grf " + std::to_string(world.width()) + ' ' + std::to_string(world.height()) + '\n';
    for (int32_t y = 0; y < world.height(); ++y) {
        for (int32_t x = 0; x < world.width(); ++x)
            out += Letters[static_cast<int>(world.kind(x, y))];
        out += '\n';
    }
    for (int32_t y = 0; y < world.height(); ++y) {
        for (int32_t x = 0; x < world.width(); ++x) {
            // Energies are separated by single spaces with none at a row end; split accepts any
            // run of blanks when reading.
            if (x > 0)
                out += ' ';
            out += std::to_string(world.energy(x, y));
        }
        out += '\n';
    }
    return out;
}

std::optional<TermiteWorld> ParseTermiteState(const std::string& text, std::string& error)
{
    Lines lines(text);
    Header header;
    if (!readHeader(lines, "termites", true, 2, header, error))
        return std::nullopt;
    TermiteWorld world(header.width, header.height);
    // 'o' has index 1, so k == 1 means a chip; setChip keeps the world's chip count in step.
    if (!readRows(
            lines, header, ".o", [&](int32_t x, int32_t y, std::size_t k) { world.setChip(x, y, k == 1); }, error))
        return std::nullopt;
    // Walkers are read straight into the world's own list, which readWalkers clears first.
    if (!readWalkers(lines, header, "termite", world.termites(), error))
        return std::nullopt;
    return world;
}

std::optional<AntFarm> ParseAntState(const std::string& text, std::string& error)
{
    Lines lines(text);
    Header header;
    if (!readHeader(lines, "ants", true, 2, header, error))
        return std::nullopt;
    AntFarm farm(header.width, header.height);
    if (!readRows(
            lines, header, ".12",
            [&](int32_t x, int32_t y, std::size_t k) { farm.setFood(x, y, static_cast<uint8_t>(k)); }, error))
        return std::nullopt;
    if (!readWalkers(lines, header, "ant", farm.ants(), error))
        return std::nullopt;
    return farm;
}

std::optional<GrfWorld> ParseGrfState(const std::string& text, std::string& error)
{
    Lines lines(text);
    Header header;
    if (!readHeader(lines, "grf", false, 3, header, error))
        return std::nullopt;
    // readHeader has already required both sides to be at least 3.
    GrfWorld world(header.width, header.height);
    // Each cell first gets its kind with energy 0; the energy rows below then fill in energies
    // while keeping each kind.
    if (!readRows(
            lines, header, ".grf",
            [&](int32_t x, int32_t y, std::size_t k) { world.set(x, y, static_cast<GrfKind>(k), 0); }, error))
        return std::nullopt;
    // Energy rows follow the kind rows in the same top-to-bottom order, and each row must hold
    // exactly width words.
    for (int32_t y = 0; y < header.height; ++y) {
        std::string_view line;
        if (!lines.next(line)) {
            // fail's return value is dropped because this function returns an optional.
            fail(error, lines.number() + 1, "expected a row of " + std::to_string(header.width) + " energies");
            return std::nullopt;
        }
        const auto words = split(line);
        if (words.size() != static_cast<std::size_t>(header.width)) {
            fail(error, lines.number(),
                 "a row must have " + std::to_string(header.width) + " energies, not " + std::to_string(words.size()));
            return std::nullopt;
        }
        for (int32_t x = 0; x < header.width; ++x) {
            int32_t energy = 0;
            // Any 32-bit whole number is accepted, negative ones included. Nothing in this parser
            // counts the cells.
            if (!integer(words[static_cast<std::size_t>(x)], energy)) {
                fail(error, lines.number(), "energy " + std::to_string(x + 1) + " is not a 32-bit whole number");
                return std::nullopt;
            }
            world.set(x, y, world.kind(x, y), energy);
        }
    }
    // After the energies, only blank lines may remain.
    if (!lines.onlyBlankLeft()) {
        fail(error, lines.number(), "more lines than the world holds");
        return std::nullopt;
    }
    return world;
}

std::optional<TermiteWorld> LoadTermiteState(const std::string& path, std::string& error)
{
    return loadWith<TermiteWorld>(path, error, ParseTermiteState);
}

std::optional<AntFarm> LoadAntState(const std::string& path, std::string& error)
{
    return loadWith<AntFarm>(path, error, ParseAntState);
}

std::optional<GrfWorld> LoadGrfState(const std::string& path, std::string& error)
{
    return loadWith<GrfWorld>(path, error, ParseGrfState);
}

bool SaveState(const std::string& path, const std::string& text, std::string& error)
{
    // The error string is passed by pointer, so the writer can fill it when the write fails.
    return platform::writeFileAtomic(path, text, &error);
}

} // namespace creatures
