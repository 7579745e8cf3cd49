#pragma once

// The settings several windows share and their options file "deruz.pof": one
// 1040-byte little-endian record, texts length-prefixed in 256-byte fields.

#include "platform/colour.h"

#include <array>
#include <cstdint>
#include <string>

namespace platform {
class Dialogs;
class Shell;
} // namespace platform

namespace app {

inline constexpr std::size_t OptionsRecordSize = 1040;
using OptionsRecord = std::array<uint8_t, OptionsRecordSize>;

inline constexpr const char* OptionsFileName = "deruz.pof";
// What the writer always stores in the banner field.
inline constexpr const char* FixedBanner = "Vyre: artificial life, cellular automata and flocks";

// Where a window keeps its Left and Top in the record: the byte offsets of
// the two words. Each window that keeps its place names its own pair in its
// row of the window table; the pairs are scattered over the record's words
// (the record's layout is the format, not the order of the windows).
struct PositionSlot {
    int leftOffset = 0;
    int topOffset = 0;
    friend bool operator==(const PositionSlot&, const PositionSlot&) = default;
};

// The launcher's pair: a first start puts the launcher at (10, 10).
inline constexpr PositionSlot LauncherSlot{852, 988};

struct Settings {
    std::string PatternDir;
    std::string AuxDir;
    std::string ProgramDir; // not stored: the executable's folder, with a trailing '/'
    std::string BannerText;
    platform::Colour DesolateColor = 0;
    platform::Colour GrowingColor = 0;
    platform::Colour FullColor = 0;
    platform::Colour OverpopulatedColor = 0;
    int32_t CarriedValue = 0; // offset 784: carried from file to file, read by no window
    bool TrueColor = false;   // not stored
    bool AppClosing = false;  // not stored; nothing sets it: closing a window hides it

    // The integer entries from offset 828 to 1032 (positions, spares, the two
    // 3-D values and the message position), by their offset in the record.
    static constexpr int FirstWordOffset = 828;
    static constexpr int LastWordOffset = 1032;
    static constexpr int SlowDown3DOffset = 828;
    static constexpr int MaxRandomCells3DOffset = 832;
    static constexpr int MessageXOffset = 944;
    static constexpr int MessageYOffset = 948;
    static constexpr int Light3DOffset = 984;
    static constexpr int PlotsShownOffset = 980;
    int32_t& word(int offset) { return words_[index(offset)]; }
    int32_t word(int offset) const { return words_[index(offset)]; }

    int32_t& Left(PositionSlot slot) { return word(slot.leftOffset); }
    int32_t& Top(PositionSlot slot) { return word(slot.topOffset); }
    int32_t& SlowDown3D() { return word(SlowDown3DOffset); }
    int32_t& MaxRandomCells3D() { return word(MaxRandomCells3DOffset); }
    // The 3-D viewer's light, in a spare entry (0 there on a first start):
    // 1 is the side light, anything else the light behind the camera.
    int32_t& Light3D() { return word(Light3DOffset); }
    // Which windows show their live plot, one bit a window (PlotBits), in a
    // spare entry (0 there on a first start).
    int32_t& PlotsShown() { return word(PlotsShownOffset); }
    int32_t& MessageX() { return word(MessageXOffset); }
    int32_t& MessageY() { return word(MessageYOffset); }
    int32_t MessageX() const { return word(MessageXOffset); }
    int32_t MessageY() const { return word(MessageYOffset); }

    // Whether `offset` is a word of the record, and whether that word holds
    // one of the values above rather than a window's place.
    static constexpr bool IsWord(int offset)
    {
        return offset >= FirstWordOffset && offset <= LastWordOffset && offset % 4 == 0;
    }
    static constexpr bool IsValueWord(int offset)
    {
        return offset == SlowDown3DOffset || offset == MaxRandomCells3DOffset || offset == Light3DOffset ||
               offset == PlotsShownOffset || offset == MessageXOffset || offset == MessageYOffset;
    }

private:
    static std::size_t index(int offset) { return static_cast<std::size_t>((offset - FirstWordOffset) / 4); }
    std::array<int32_t, (LastWordOffset - FirstWordOffset) / 4 + 1> words_{};
};

// The bits of Settings::PlotsShown. A set bit means the window's plot is
// shown, except for the grass-rabbit-fox world, whose plot is shown unless
// its bit is set.
namespace PlotBits {
inline constexpr int32_t Termites = 1;
inline constexpr int32_t Ants = 2;
inline constexpr int32_t Cellular = 4;
inline constexpr int32_t Viewer3D = 8;
inline constexpr int32_t GrassRabbitFoxHidden = 16;
inline constexpr int32_t Birds3D = 32;
inline constexpr int32_t Flock25D = 64;
} // namespace PlotBits

// The defaults of a first start (no options file): folders = ProgramDir, the
// four cell colours, launcher at (10, 10), every other entry as the format says.
void SetDefaults(Settings& settings);

// Copies every field of the record into the settings and back. Packing cuts
// texts to 255 characters, always stores the fixed banner, and leaves the
// reserved areas of the record as the last load left them.
void UnpackOptions(const OptionsRecord& record, Settings& settings);
void PackOptions(const Settings& settings, OptionsRecord& record);

// The settings together with the record buffer they are read from and written to.
struct Options {
    Settings settings;
    OptionsRecord record{};
    // The file read at start-up was moved aside as "deruz.pof.bad".
    bool movedAside = false;
    std::string path() const { return settings.ProgramDir + OptionsFileName; }
};

enum class LoadResult { Loaded, Missing, Unreadable };

// Reads ProgramDir + "deruz.pof". Missing: message 39985, the settings keep
// their values. A file that cannot be read or is shorter than 1040 bytes:
// message 39984, and the settings take the defaults; the file is first moved
// aside to "deruz.pof.bad" (the message says so), so that the defaults saved
// at exit do not destroy it. A pipe, a device or a folder at the path is
// refused at once (never waited on) and left where it is.
LoadResult LoadOptions(Options& options, platform::Dialogs& dialogs);

// Packs and writes the record through a temporary file renamed over the old
// one, so a failed write (message 39986) leaves the previous file intact.
// A missing file is first reported with 39985 (unless it was moved aside as
// "deruz.pof.bad" at load), then created.
bool SaveOptions(Options& options, platform::Dialogs& dialogs);

// Shows catalogue message `number` with the kind its range selects, at
// (MessageX, MessageY): 1-9999 information, 10000-19999 confirmation,
// 20000-29999 warning, 30000-40000 error; 0 and above 40000 show nothing.
// A number without an entry shows an empty text.
// A `note` goes on a line of its own after the catalogue text.
void ShowCatalogueMessage(platform::Dialogs& dialogs, const Settings& settings, int number,
                          const std::string& note = "");
std::string CatalogueText(int number);

// "Error in data Number: ", the position, and the text that did not convert, on three lines.
void ShowDataError(platform::Dialogs& dialogs, const std::string& text, int position);

// Asks the shell to open `file` (each text cut to 79 characters). The result is ignored.
void RunProgram(platform::Shell& shell, const std::string& file, const std::string& parameters,
                const std::string& folder, int showMode);

// True for 24 and 32 bits per pixel.
bool IsTrueColorScreen(int colourDepth);

} // namespace app
