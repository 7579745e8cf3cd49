#pragma once

// The 2.5-D flock's side of the shared flock files: the 30-line bird file in
// this window's number forms (fixed 6.3, angles 8.3, Glide scientific, line 15
// the speed / 100), the "BIRDDATA.TXT" report, the hunter file and the loading
// of a flock list. The readers themselves are the 3-D flock's (flock3d/bird_file.h).

#include "flock25d/dx_engine.h"
#include "flock25d/dx_params.h"
#include "flock3d/bird_file.h"

#include <string>
#include <vector>

namespace platform {
class DataErrorSink;
} // namespace platform

namespace flock25d {

flock3d::BirdFileRecord ToBirdFileRecord(const DxBirdParams& params);
// The record's values over `params` (Scale is not part of the file and stays).
// Line 15 times 100, rounded to the nearest, is the speed; angles stay degrees.
DxBirdParams FromBirdFileRecord(const flock3d::BirdFileRecord& record, const DxBirdParams& params);

// `BirdFileOpen`: reads the whole file first; `params` changes only when the
// file could be read. Numbers that do not convert go to `errors`.
bool BirdFileOpen(const std::string& path, DxBirdParams& params, platform::DataErrorSink* errors,
                  std::string* error = nullptr);
// The bird file bytes of `params` (30 lines, CR LF).
std::string BirdFileText(const DxBirdParams& params);
// `SaveBirdsFile`: atomic; an existing file is replaced whole or not at all.
bool SaveBirdsFile(const std::string& path, const DxBirdParams& params, std::string* error = nullptr);

// "BIRDDATA.TXT": the report of the current parameters, CR LF line ends.
inline constexpr const char* BirdReportName = "BIRDDATA.TXT";
std::string BirdReportText(const DxBirdParams& params);

// The hunter from "hunter.hk" in `programDir`, or the defaults when there is
// none. A line that does not convert is named in `problems` and its field
// keeps the hunter file's default; the start goes on. Values are kept within
// the hunter bars' ranges.
HunterSpec ReadHunter(const std::string& programDir, std::vector<std::string>* problems);

// A flock list loaded as flocks. Names resolve against the program folder
// (the current folder is never changed); a missing file is reported as the
// name followed by " not found" and skipped; flocks without birds are skipped.
struct FrenzyLoad {
    std::vector<DxBirdParams> Flocks;
    std::vector<std::string> Messages; // in the order they arose
};
inline constexpr const char* EmptyFrenzyListText = "Please load a Frenzy file first";
FrenzyLoad FrenzyFilesArray(const std::vector<std::string>& list, const std::string& programDir,
                            platform::DataErrorSink* errors);

// "There are now %d birds in the pi"
std::string BirdsInThePiCaption(int count);

} // namespace flock25d
