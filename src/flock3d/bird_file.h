#pragma once

// The flock's text files. Both flock windows (3-D and 2.5-D) read and write
// these; every writer replaces its file atomically, every reader takes LF or
// CRLF line ends and a last line without a line break.
//
//   bird file ".brd"   30 lines, CRLF (BirdFileRecord below)
//   "BIRDDATA.TXT"     the printable settings report of one 3-D flock, 39 lines
//   "hunter.hk"        the hunter: 5 lines (HunterFile below)
//   flock list ".fnz"  one bird file name per line, no header
//
// Numbers go through platform/number_text.h: readers accept any decimal or
// scientific number, so files in either window's number form load in both.

#include "flock3d/bird_fields.h"
#include "flock3d/bird_params.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class DataErrorSink;
} // namespace platform

namespace flock3d {

// How the reals of a bird file are written.
enum class BirdNumberForm {
    // Every real in the 23-character scientific form (" 3.80000000000000E-0001"):
    // the 3-D window's files.
    Scientific,
    // Fixed 6.3, angles fixed 8.3, Glide scientific: the 2.5-D window's files.
    Fixed,
};

struct BirdFileRead {
    BirdFileRecord Record;
    // 1-based numbers of the lines 6..30 that did not convert; each was
    // reported to the sink and its field holds 0.
    std::vector<int> BadLines;
    // The lines the text holds. A text with fewer than BirdFileLineCount is
    // not read at all: the record keeps its zeros and nothing is reported.
    int LineCount = 0;
    bool Complete() const { return LineCount >= BirdFileLineCount; }
};

// Reads the 30 lines of `text`. A line that does not convert is reported to
// `errors` (when given) with its text and the 1-based position of the first bad
// character, its field keeps 0, and reading goes on. A text with fewer than 30
// lines is refused whole (see BirdFileRead::Complete). Texts are cut to
// MaxBirdText bytes.
BirdFileRead ParseBirdFile(std::string_view text, platform::DataErrorSink* errors);

// The one message for a bird file that ends before its last line, naming the
// line where it ends.
std::string ShortBirdFileMessage(const std::string& path, const BirdFileRead& read);

// Reads a bird file from disk. False (with `error` set) when the file cannot be
// opened or read, or has fewer than 30 lines; `out` is then untouched and no
// line is reported. Only the head of a huge file is read.
bool ReadBirdFile(const std::string& path, BirdFileRead& out, platform::DataErrorSink* errors,
                  std::string* error = nullptr);

// The 30 lines, each ended by CR LF.
std::string FormatBirdFile(const BirdFileRecord& record, BirdNumberForm form = BirdNumberForm::Scientific);
bool WriteBirdFile(const std::string& path, const BirdFileRecord& record,
                   BirdNumberForm form = BirdNumberForm::Scientific, std::string* error = nullptr);

// The 3-D flock's side of a bird file.
BirdFileRecord ToBirdFileRecord(const BirdParams& params);

struct BirdParamsLoad {
    bool Accepted = false;
    BirdParams Params;
    // What was changed to make the flock valid (clamped fields, a negative
    // count), one line each; or why the file was refused.
    std::vector<std::string> Notes;
};
// Makes a flock from a record: angles to radians, FlockWeight 0, every barred
// field brought onto the control grid and into its range (QuantiseToControls),
// colours kept to 24 bits, a negative count read as 0. A count above
// MaxFileBirdCount refuses the file.
BirdParamsLoad ToBirdParams(const BirdFileRecord& record);

// "BIRDDATA.TXT": the report of one flock, 39 lines, each ended by CR LF.
inline constexpr const char* BirdReportName = "BIRDDATA.TXT";
std::string FormatBirdReport(const BirdParams& params);
// What a flock window says when no program could be started to show the
// report it has written: where the report is.
std::string ReportNotOpenedText(const std::string& path);

// "hunter.hk", in the program folder.
inline constexpr const char* HunterFileName = "hunter.hk";
inline constexpr int32_t HunterSizeMin = 20, HunterSizeMax = 180;
inline constexpr int32_t HunterSpeedMin = 1, HunterSpeedMax = 200;

struct HunterFile {
    uint32_t BodyColor = 8421504;           // line 1 (grey)
    uint32_t WingColor = 128;               // line 2 (dark red)
    int32_t Size = 60;                      // line 3
    int32_t Speed = 123;                    // line 4
    std::string TextureFile = "Hunter.bmp"; // line 5
};

struct HunterFileRead {
    HunterFile Hunter;
    bool Found = false; // false: no file, the defaults apply and nothing is wrong
    // Lines that were missing or did not convert (their fields keep the
    // defaults) and values clamped to the hunter bars' ranges.
    std::vector<std::string> Problems;
};
HunterFileRead ParseHunterFile(std::string_view text);
HunterFileRead ReadHunterFile(const std::string& path);
std::string FormatHunterFile(const HunterFile& hunter);
bool WriteHunterFile(const std::string& path, const HunterFile& hunter, std::string* error = nullptr);

// Flock lists ".fnz": every line is an item, unchanged (an empty line is an
// empty item); a line break at the very end adds no item.
inline constexpr const char* DefaultFlockListName = "Frenzy.fnz";
std::vector<std::string> ParseFlockList(std::string_view text);
bool ReadFlockList(const std::string& path, std::vector<std::string>& items, std::string* error = nullptr);
std::string FormatFlockList(const std::vector<std::string>& items);
bool WriteFlockList(const std::string& path, const std::vector<std::string>& items, std::string* error = nullptr);

// The extension of `path` in lower case, with the dot ("" when none).
std::string LowerExtension(const std::string& path);

} // namespace flock3d
