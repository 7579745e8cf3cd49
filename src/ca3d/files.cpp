/*
 * Loads cells into the universe from files and writes cube files at the end of a run. ShowDown
 * picks a loader by the lower-cased extension: raw cubes go to LoadCubeFile, ".lif" text goes to
 * LoadLif (DoFileLoader reads it into a TLifReading, then Do3DCellLoader lays its grid in the
 * middle plane), and the 2-D grid kinds go to LoadVyre. Each loader may first enlarge the universe
 * through SetMaxIndex, then writes cells and returns a TLoadResult saying whether to start a run,
 * whether the size changed, and what error to show. ApplyRuleEffects is called separately by the
 * viewer with the same reading. OfferEndOfRunSaves writes PreviousCopy and Cells through save
 * dialogs and atomic writes.
 */
#include "ca3d/files.h"

#include "ca3d/rules.h"
#include "platform/atomic_file.h"
#include "platform/data_error_sink.h"
#include "platform/dialogs.h"
#include "platform/number_text.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace ca3d {

namespace {

const char* const ReadPastEnd = "Read beyond end of file";
const char* const FileNotFound = "File not found";

std::string LowerExtension(const std::string& path)
{
    // extension() keeps the dot, so "A.L10" gives ".l10" after lowering, matching the table
    // entries; a path without extension gives an empty string that matches no kind.
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

std::string NameWithoutFolder(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Blanks and control characters off both ends.
std::string Trim(const std::string& text)
{
    std::size_t a = 0, b = text.size();
    // Bytes are compared as unsigned so characters above 127 are not taken as negative and trimmed
    // as control characters.
    while (a < b && static_cast<unsigned char>(text[a]) <= ' ')
        ++a;
    while (b > a && static_cast<unsigned char>(text[b - 1]) <= ' ')
        --b;
    return text.substr(a, b - a);
}

bool InUniverse(const TUniverse3D& u, int64_t i, int64_t j, int64_t k)
{
    const int64_t S = u.Edge();
    // An empty cell vector means the universe is not allocated yet, so nothing is in range.
    return !u.Cells().empty() && i >= 0 && j >= 0 && k >= 0 && i < S && j < S && k < S;
}

// Selects a size item: MaxIndex to `maxIndex`, keeping the overlapping cells.
void SelectSize(TUniverse3D& u, int maxIndex, TLoadResult& result)
{
    u.SetMaxIndex(maxIndex);
    // Tells the viewer to reset the slice bounds for the new size.
    result.SizeChanged = true;
}

} // namespace

std::string CubeExtensionFor(int maxIndex)
{
    // Extension + 1 skips the dot: MaxIndex 99 gives "l10". A MaxIndex that is no kind's WrittenAt
    // gives an empty string.
    for (const TCubeExtension& kind : CubeExtensions)
        if (kind.WrittenAt == maxIndex)
            return kind.Extension + 1;
    return {};
}

TLoadResult LoadCubeFile(TUniverse3D& universe, const std::string& path, const TCubeExtension& kind)
{
    TLoadResult result;
    // At most the threshold enlarges: for ".l10" (99, 98), MaxIndex 49 becomes 99, while MaxIndex
    // 149 stays and the file is read at that edge.
    if (universe.MaxIndex() <= kind.LoadThreshold)
        SelectSize(universe, kind.WrittenAt, result);
    else if (universe.Cells().empty())
        universe.Allocate();
    // Cleared first so cells the file does not reach hold no part of the previous pattern.
    universe.Clear();
    // Rows of the universe's own edge length, whatever size the file was
    // written at; the bytes of a short last row still count as read.
    std::ifstream in(path, std::ios::binary);
    const int S = universe.Edge();
    std::vector<char> row(static_cast<std::size_t>(S));
    // Stops as soon as the stream fails; a file that could not be opened reads nothing, yet the
    // run below still starts.
    for (int a = 0; in && a < S; ++a)
        for (int b = 0; in && b < S; ++b) {
            in.read(row.data(), S);
            // gcount is the number of bytes the last read actually delivered, so a short final row
            // copies only those and a failed read copies none.
            const auto got = static_cast<int>(in.gcount());
            std::copy_n(reinterpret_cast<const uint8_t*>(row.data()), got,
                        universe.Cells().begin() + static_cast<std::ptrdiff_t>(universe.Index(a, b, 0)));
        }
    // Set whatever was read, unlike LoadVyre, which withholds the run on a short file.
    result.StartRun = true;
    result.RunName = NameWithoutFolder(path);
    return result;
}

TLoadResult LoadVyre(TUniverse3D& universe, const std::string& path, const TGridKind& kind)
{
    TLoadResult result;
    // A mismatched extension returns a default result: no error, no run, universe untouched.
    if (LowerExtension(path) != kind.Extension)
        return result;
    // Strictly below, unlike cubes: for ".lmf" (threshold 99), MaxIndex 98 becomes 99 and 99
    // stays.
    if (universe.MaxIndex() < kind.Threshold)
        SelectSize(universe, kind.Threshold, result);
    else if (universe.Cells().empty())
        universe.Allocate();
    universe.Clear();
    std::ifstream in(path, std::ios::binary);
    // Checked after Clear, so a missing file still leaves the universe cleared.
    if (!in) {
        result.Error = FileNotFound;
        return result;
    }
    // The middle plane: MaxIndex 99 gives k = 49.
    const int k = universe.MaxIndex() / 2;
    // Bytes are stored column by column, Height per column: for ".llf" (39x24, offsets 5 and 12),
    // byte 0 goes to [5][12][k] and byte 24 to [6][12][k].
    for (int column = 0; column < kind.Shape.Width; ++column)
        for (int row = 0; row < kind.Shape.Height; ++row) {
            const int c = in.get();
            // Cells written so far stay; the run is not started.
            if (c == std::char_traits<char>::eof()) {
                result.Error = ReadPastEnd;
                return result;
            }
            const int i = column + kind.FirstOffset, j = row + kind.SecondOffset;
            // Bytes landing outside the universe are dropped rather than written.
            if (InUniverse(universe, i, j, k))
                universe.Cell(i, j, k) = static_cast<uint8_t>(c);
        }
    result.StartRun = true;
    result.RunName = NameWithoutFolder(path);
    return result;
}

bool DoFileLoader(const std::string& path, TLifReading& reading, platform::DataErrorSink& errors)
{
    // Set before the open, so the folder is taken even from a file that cannot be read.
    reading.Folder = std::filesystem::path(path).parent_path().string();
    std::ifstream in(path);
    if (!in) {
        reading.Error = FileNotFound;
        return false;
    }
    // Dropping a trailing CR lets CRLF files compare equal to the header text.
    auto readLine = [&in](std::string& line) {
        if (!std::getline(in, line))
            return false;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return true;
    };
    std::string line;
    readLine(line);
    // Cleared only after a successful open, so a failed open keeps the previous grid and rule
    // effects.
    reading.Error.clear();
    reading.RuleEffects.clear();
    reading.Grid.clear();
    // Without the header the first line is shown alone and the grid stays empty, so Do3DCellLoader
    // will place nothing; Do3DEnabled is left as it was.
    if (line != "#Life 1.05") {
        reading.FileLabel = "FileName";
        reading.Memo = {line};
        return true;
    }
    reading.Memo.clear();
    reading.FileLabel = path;
    reading.Width = reading.Height = 0;
    reading.MinX = reading.MinY = reading.MaxX = reading.MaxY = 0;

    std::vector<std::pair<int64_t, int64_t>> live;
    int64_t blockX = 0, blockY = 0, column = 0, row = 0;
    while (readLine(line)) {
        if (line.empty())
            continue;
        // The tag is the second character, so "#D" and "#C" lines are comments.
        const char tag = line.size() >= 2 ? line[1] : '\0';
        if (tag == 'D' || tag == 'C') {
            reading.Memo.push_back(Trim(line.substr(2)));
            continue;
        }
        if (tag == 'N') {
            reading.Memo.push_back(line + " Means Conway Rule");
            TLifRuleEffect effect;
            effect.Conway = true;
            reading.RuleEffects.push_back(effect);
            continue;
        }
        if (tag == 'R') {
            reading.Memo.push_back(line);
            TLifRuleEffect effect;
            const std::string rule = Trim(line.substr(2));
            bool create = false;
            // Digits before the '/' set Retain, after it Create: "23/3" sets Retain 2 and 3 and
            // Create 3.
            for (std::size_t n = 0; n < rule.size(); ++n) {
                const char c = rule[n];
                if (c == '/') {
                    create = true;
                } else if (c >= '0' && c <= '9') {
                    (create ? effect.Create : effect.Retain)[static_cast<std::size_t>(c - '0')] = true;
                } else {
                    // The reading ends here, with the flags set so far.
                    effect.Complete = false;
                    reading.RuleEffects.push_back(effect);
                    reading.Error = "'" + std::string(1, c) + "' is not a valid integer value";
                    // The position is 1-based within the trimmed rule text.
                    errors.reportDataError(rule, static_cast<int>(n) + 1);
                    return false;
                }
            }
            reading.RuleEffects.push_back(effect);
            continue;
        }
        if (tag == 'P') {
            // "x y"; anything else (real files carry a bare "#P") puts the
            // block at the origin.
            const std::string text = Trim(line.substr(2));
            const std::size_t blank = text.find(' ');
            blockX = blockY = 0;
            if (blank != std::string::npos) {
                const auto x = platform::parseInteger(text.substr(0, blank));
                const auto y = platform::parseInteger(Trim(text.substr(blank + 1)));
                // If either number fails to parse, the block stays at the origin set above.
                if (x.ok() && y.ok()) {
                    blockX = x.value;
                    blockY = y.value;
                }
            }
            // Following lines count from the new block's origin.
            column = row = 0;
            continue;
        }
        // Every character advances the column, so in a block at (10, -3) a second line "..*" gives
        // a live cell at (12, -2).
        for (char c : line) {
            if (c == '*')
                live.emplace_back(blockX + column, blockY + row);
            ++column;
        }
        ++row;
        column = 0;
    }

    // The bounds start at 0, so the box always takes in the origin: cells spanning (5,5) to (7,8)
    // give MinX 0 and Width 7.
    for (const auto& [x, y] : live) {
        reading.MinX = std::min(reading.MinX, x);
        reading.MinY = std::min(reading.MinY, y);
        reading.MaxX = std::max(reading.MaxX, x);
        reading.MaxY = std::max(reading.MaxY, y);
    }
    // Width and Height are extents, one less than the grid's column and row counts.
    reading.Width = reading.MaxX - reading.MinX;
    reading.Height = reading.MaxY - reading.MinY;
    // A pattern wider or taller than 511 cells fits no universe and is never
    // placed; it gets no grid, so far-apart blocks cannot demand a huge one.
    if (reading.Width <= 511 && reading.Height <= 511) {
        // Width 7 and Height 8 give 8 * 9 = 72 bytes, column outermost as GridAt reads them.
        reading.Grid.assign(static_cast<std::size_t>((reading.Width + 1) * (reading.Height + 1)), 0);
        for (const auto& [x, y] : live)
            reading.Grid[static_cast<std::size_t>((x - reading.MinX) * (reading.Height + 1) + (y - reading.MinY))] = 1;
    }
    reading.Memo.push_back("Total Width: " + std::to_string(reading.Width));
    reading.Memo.push_back("Total Lines: " + std::to_string(reading.Height));
    reading.Memo.push_back("MaxX: " + std::to_string(reading.MaxX));
    reading.Memo.push_back("MaxY: " + std::to_string(reading.MaxY));
    reading.Memo.push_back("MinX: " + std::to_string(reading.MinX));
    reading.Memo.push_back("MinY: " + std::to_string(reading.MinY));
    reading.Do3DEnabled = true;
    return true;
}

bool Do3DCellLoader(TUniverse3D& universe, const TLifReading& reading)
{
    if (reading.Grid.empty())
        return false;
    // The larger extent decides the size; a pattern confined to the origin has extent 0 and keeps
    // the current size.
    const int64_t a = std::max(reading.Width, reading.Height);
    if (a > 511)
        return false;
    bool sizeChanged = false;
    if (a > 0) {
        // The smallest size item whose largest index takes the pattern.
        for (const TSizeItem& item : SizeItems)
            if (a <= item.MaxIndex) {
                // Only enlarges; the first SizeItems entry that takes the extent decides, and a
                // larger universe is kept.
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
    // Centring: M 49 and Width 7 give x0 = 21, so columns land on 21 to 28; z0 is 24.
    const int64_t x0 = (M - reading.Width) / 2, y0 = (M - reading.Height) / 2, z0 = M / 2;
    // No Clear here: only the grid's rectangle is overwritten.
    for (int64_t column = 0; column <= reading.Width; ++column)
        for (int64_t row = 0; row <= reading.Height; ++row)
            if (InUniverse(universe, x0 + column, y0 + row, z0))
                universe.Cell(static_cast<int>(x0 + column), static_cast<int>(y0 + row), static_cast<int>(z0)) =
                    reading.GridAt(column, row);
    return sizeChanged;
}

std::optional<std::string> ApplyRuleEffects(const TLifReading& reading, TRuleTable& table, bool& useRuleTable)
{
    std::optional<std::string> status;
    // Effects apply in file order, so the last one that changes the choice wins.
    for (const TLifRuleEffect& effect : reading.RuleEffects) {
        if (effect.Conway) {
            useRuleTable = false;
            status = ConwayRuleText;
            continue;
        }
        // An incomplete "R" effect still rewrites the table but leaves the rule choice and the
        // status unchanged.
        table.Clear();
        for (int k = 0; k < 27; ++k) {
            if (effect.Retain[static_cast<std::size_t>(k)])
                table.SetRetain(k, true);
            if (effect.Create[static_cast<std::size_t>(k)])
                table.SetCreate(k, true);
        }
        if (effect.Complete) {
            useRuleTable = true;
            status = RunBooleanRules(table);
        }
    }
    return status;
}

TLoadResult LoadLif(TUniverse3D& universe, const std::string& path, TLifReading& reading,
                    platform::DataErrorSink& errors)
{
    TLoadResult result;
    // On failure the universe is untouched and no run starts.
    if (!DoFileLoader(path, reading, errors)) {
        result.Error = reading.Error;
        return result;
    }
    // A reading without the header has an empty grid, so nothing is placed, yet the run still
    // starts.
    result.SizeChanged = Do3DCellLoader(universe, reading);
    result.StartRun = true;
    result.RunName = NameWithoutFolder(path);
    return result;
}

TLoadResult ShowDown(TUniverse3D& universe, const std::string& path, TLifReading& reading,
                     platform::DataErrorSink& errors)
{
    // Cube kinds are tried first, then ".lif", then the grid kinds.
    const std::string ext = LowerExtension(path);
    for (const TCubeExtension& kind : CubeExtensions)
        if (ext == kind.Extension)
            return LoadCubeFile(universe, path, kind);
    if (ext == ".lif")
        return LoadLif(universe, path, reading, errors);
    for (const TGridKind& kind : GridKinds)
        if (ext == kind.Extension)
            return LoadVyre(universe, path, kind);
    TLoadResult result;
    result.Error = FatalFileError;
    return result;
}

bool WriteCubeFile(const std::string& path, const std::vector<uint8_t>& cube, std::string* error)
{
    return platform::writeFileAtomic(path, std::span<const uint8_t>(cube), error);
}

void OfferEndOfRunSaves(const TUniverse3D& universe, platform::Dialogs& dialogs, const std::string& patternDir,
                        bool saveStart, bool saveEnd)
{
    const std::string ext = CubeExtensionFor(universe.MaxIndex());
    auto offer = [&](const char* proposal, const std::vector<uint8_t>& cube) {
        platform::FileRequest request;
        request.filter = "Vyre files|*." + ext;
        request.folder = patternDir;
        request.name = proposal + ext;
        request.defaultExtension = ext;
        const std::optional<std::string> chosen = dialogs.saveFile(request);
        // A cancelled dialog or empty name counts as success, so the end save is still offered.
        if (!chosen || chosen->empty())
            return true;
        std::string error;
        if (!WriteCubeFile(*chosen, cube, &error)) {
            dialogs.show(platform::MessageKind::Error, error);
            return false;
        }
        return true;
    };
    // A failed start save returns before the end save is offered.
    if (saveStart && !offer("RandomVyre.", universe.PreviousCopy()))
        return;
    if (saveEnd)
        offer("NewVyre.", universe.Cells());
}

} // namespace ca3d
