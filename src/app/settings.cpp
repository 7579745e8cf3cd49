/*
 * Maps Settings onto the fixed 1040-byte options record and back, and loads and saves that record.
 * LoadOptions reads the file, then either copies and unpacks it or falls back to packed defaults.
 * A damaged file is first moved aside, so it is not lost. SaveOptions packs the current settings
 * into the same record and writes it in one piece. The catalogue helpers show the numbered
 * messages those two report, placed at the stored message position.
 */
#include "app/settings.h"

#include "platform/atomic_file.h"
#include "platform/dialogs.h"
#include "platform/file_read.h"
#include "platform/services.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace app {

namespace {

// Each text field is 256 bytes: one length byte and up to 255 characters. So 0–255 and 256–511
// hold the folders and 528–783 the banner. The four colour words sit 4 bytes apart from 512, and
// the carried word is 784–787. Bytes 788–827 are neither read nor written here.
constexpr int PatternDirOffset = 0;
constexpr int AuxDirOffset = 256;
constexpr int DesolateOffset = 512;
constexpr int GrowingOffset = 516;
constexpr int FullOffset = 520;
constexpr int OverpopulatedOffset = 524;
constexpr int BannerOffset = 528;
constexpr int CarriedOffset = 784;

// Spare entries whose default is 0; every other word defaults to 123.
constexpr int ZeroDefaultOffsets[] = {908, 916, 928, 976, 980, 984};

// The field's first byte is the length, and that many bytes after it are the text. A length never
// exceeds 255, so reading stays inside the 256-byte field.
std::string readText(const OptionsRecord& record, int offset)
{
    const std::size_t length = record[static_cast<std::size_t>(offset)];
    return std::string(reinterpret_cast<const char*>(record.data() + offset + 1), length);
}

// Cutting to 255 keeps the length in one byte and the text inside the field. Bytes past the new
// text keep their old values. Writing "ab" over "abcdef" stores 2 and "ab", and readText then
// ignores the stale "cdef".
void writeText(OptionsRecord& record, int offset, const std::string& text)
{
    const std::size_t length = std::min<std::size_t>(text.size(), 255);
    record[static_cast<std::size_t>(offset)] = static_cast<uint8_t>(length);
    std::memcpy(record.data() + offset + 1, text.data(), length);
}

// Words are little-endian signed 32-bit values reinterpreted as unsigned, so the bytes FF FF FF FF
// read as 0xFFFFFFFF here and as -1 once cast to int32_t.
uint32_t readWord(const OptionsRecord& record, int offset)
{
    return static_cast<uint32_t>(platform::getInt32LE(record.data() + offset));
}

void writeWord(OptionsRecord& record, int offset, uint32_t value)
{
    platform::putInt32LE(record.data() + offset, static_cast<int32_t>(value));
}

} // namespace

// The order of steps matters. Every word first becomes 123, then the spare entries are set to 0,
// then the two 3-D values and the launcher pair are set. Each later step overrides the one before.
void SetDefaults(Settings& settings)
{
    settings.PatternDir = settings.ProgramDir;
    settings.AuxDir = settings.ProgramDir;
    settings.BannerText = FixedBanner;
    settings.DesolateColor = 0xC0C0C0;
    settings.GrowingColor = 0x00FFFF;
    settings.FullColor = 0x008000;
    settings.OverpopulatedColor = 0x0000FF;
    settings.CarriedValue = 3;
    for (int offset = Settings::FirstWordOffset; offset <= Settings::LastWordOffset; offset += 4)
        settings.word(offset) = 123;
    for (int offset : ZeroDefaultOffsets)
        settings.word(offset) = 0;
    settings.SlowDown3D() = 427;
    settings.MaxRandomCells3D() = 1000;
    settings.Left(LauncherSlot) = 10;
    settings.Top(LauncherSlot) = 10;
}

// ProgramDir, TrueColor and AppClosing are not in the record and keep their current values.
void UnpackOptions(const OptionsRecord& record, Settings& settings)
{
    settings.PatternDir = readText(record, PatternDirOffset);
    settings.AuxDir = readText(record, AuxDirOffset);
    settings.BannerText = readText(record, BannerOffset);
    settings.DesolateColor = readWord(record, DesolateOffset);
    settings.GrowingColor = readWord(record, GrowingOffset);
    settings.FullColor = readWord(record, FullOffset);
    settings.OverpopulatedColor = readWord(record, OverpopulatedOffset);
    settings.CarriedValue = static_cast<int32_t>(readWord(record, CarriedOffset));
    for (int offset = Settings::FirstWordOffset; offset <= Settings::LastWordOffset; offset += 4)
        settings.word(offset) = static_cast<int32_t>(readWord(record, offset));
}

// BannerText is ignored; the fixed banner is always stored. Bytes outside the written fields keep
// whatever the record already held, such as the tail of each text field and bytes 788–827.
void PackOptions(const Settings& settings, OptionsRecord& record)
{
    writeText(record, PatternDirOffset, settings.PatternDir);
    writeText(record, AuxDirOffset, settings.AuxDir);
    writeText(record, BannerOffset, FixedBanner);
    writeWord(record, DesolateOffset, settings.DesolateColor);
    writeWord(record, GrowingOffset, settings.GrowingColor);
    writeWord(record, FullOffset, settings.FullColor);
    writeWord(record, OverpopulatedOffset, settings.OverpopulatedColor);
    writeWord(record, CarriedOffset, static_cast<uint32_t>(settings.CarriedValue));
    // 828 to 1032 in steps of 4 gives 52 words, matching the size of Settings' word array.
    for (int offset = Settings::FirstWordOffset; offset <= Settings::LastWordOffset; offset += 4)
        writeWord(record, offset, static_cast<uint32_t>(settings.word(offset)));
}

LoadResult LoadOptions(Options& options, platform::Dialogs& dialogs)
{
    const std::string path = options.path();
    // Regular files only, opened without waiting: a pipe or a device at the
    // path never holds up the start.
    platform::FileBytes file = platform::readFileStart(path, options.record.size());
    // Missing leaves both the settings and the record untouched. movedAside stays false, so a
    // later save reports 39985 again.
    if (file.problem == platform::ReadProblem::NotFound) {
        ShowCatalogueMessage(dialogs, options.settings, 39985);
        return LoadResult::Missing;
    }
    if (!file.ok()) {
        // A damaged file must not leave half-read settings behind, and the
        // defaults written at exit must not destroy it: it is moved aside first.
        SetDefaults(options.settings);
        options.record.fill(0);
        PackOptions(options.settings, options.record);
        std::string note;
        // Nothing is renamed here, so movedAside stays false.
        if (file.problem == platform::ReadProblem::NotRegularFile) {
            note = std::string(OptionsFileName) + " is not a regular file";
        } else {
            std::error_code failed;
            // The error_code overload reports a failed rename instead of throwing. Only a
            // successful rename sets movedAside, which lets SaveOptions skip the missing-file
            // message.
            std::filesystem::rename(path, path + ".bad", failed);
            options.movedAside = !failed;
            note = failed ? "It could not be kept as " + std::string(OptionsFileName) + ".bad: " + failed.message()
                          : "It was kept as " + std::string(OptionsFileName) + ".bad";
        }
        ShowCatalogueMessage(dialogs, options.settings, 39984, note);
        return LoadResult::Unreadable;
    }
    std::copy(file.bytes.begin(), file.bytes.end(), options.record.begin());
    UnpackOptions(options.record, options.settings);
    return LoadResult::Loaded;
}

bool SaveOptions(Options& options, platform::Dialogs& dialogs)
{
    const std::string path = options.path();
    std::error_code ignored;
    // A file moved aside as deruz.pof.bad was reported when it was read.
    if (!std::filesystem::exists(path, ignored) && !options.movedAside)
        ShowCatalogueMessage(dialogs, options.settings, 39985);
    // The record is packed before writing, so both the file and options.record hold the current
    // settings even when the write fails.
    PackOptions(options.settings, options.record);
    if (!platform::writeFileAtomic(path, std::span<const uint8_t>(options.record))) {
        ShowCatalogueMessage(dialogs, options.settings, 39986);
        return false;
    }
    return true;
}

// Any other number returns an empty string, so its box shows only the note, if there is one.
std::string CatalogueText(int number)
{
    switch (number) {
    case 39984: return "Failed reading Vyre.pof File";
    case 39985: return "Vyre.pof Does NOT Exist";
    case 39986: return "Failed writing Vyre.pof File";
    default: return "";
    }
}

void ShowCatalogueMessage(platform::Dialogs& dialogs, const Settings& settings, int number, const std::string& note)
{
    platform::MessageKind kind;
    // The ranges are inclusive; 39984, for example, falls in 30000–40000 and is shown as an error.
    // Zero, negative numbers and anything above 40000 return without a dialog.
    if (number >= 1 && number <= 9999)
        kind = platform::MessageKind::Information;
    else if (number >= 10000 && number <= 19999)
        kind = platform::MessageKind::Confirmation;
    else if (number >= 20000 && number <= 29999)
        kind = platform::MessageKind::Warning;
    else if (number >= 30000 && number <= 40000)
        kind = platform::MessageKind::Error;
    else
        return;
    // A note is added after a newline only when it is not empty. The box is placed at the stored
    // MessageX and MessageY.
    dialogs.message(platform::MessageRequest{kind, CatalogueText(number) + (note.empty() ? "" : "\n" + note),
                                             std::make_pair(settings.MessageX(), settings.MessageY())});
}

void ShowDataError(platform::Dialogs& dialogs, const std::string& text, int position)
{
    // This box has no stored position and no catalogue kind, whatever the settings hold.
    dialogs.message(platform::MessageRequest{platform::MessageKind::Plain,
                                             "Error in data Number: \n" + std::to_string(position) + "\n" + text,
                                             std::nullopt});
}

void RunProgram(platform::Shell& shell, const std::string& file, const std::string& parameters,
                const std::string& folder, int showMode)
{
    // substr(0, 79) keeps at most the first 79 characters; shorter texts pass unchanged.
    auto cut = [](const std::string& text) { return text.substr(0, 79); };
    shell.open(cut(file), cut(parameters), cut(folder), showMode);
}

// Every other depth, for example 16 or 8, is false.
bool IsTrueColorScreen(int colourDepth) { return colourDepth == 24 || colourDepth == 32; }

} // namespace app
