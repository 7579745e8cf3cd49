/*
 * Bridges the 2.5-D parameter set DxBirdParams to the 3-D flock's shared bird-file, report and
 * hunter-file code. Reading goes from ReadBirdFile to a record, and FromBirdFileRecord lays that
 * record over the caller's parameters. Writing goes from ToBirdFileRecord through FormatBirdFile
 * in the fixed number form to an atomic write. The report is a compile-time layout checked against
 * DxBirdParams. A frenzy flock list is loaded by opening each named bird file in turn and
 * collecting messages, without stopping at the first problem.
 */
#include "flock25d/dx_files.h"

#include "platform/atomic_file.h"
#include "platform/number_text.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace flock25d {

// Starts from a default record, so only what CopyBirdFields carries over from the parameters
// reaches the file.
flock3d::BirdFileRecord ToBirdFileRecord(const DxBirdParams& p)
{
    flock3d::BirdFileRecord r;
    flock3d::CopyBirdFields(p, r);
    return r;
}

DxBirdParams FromBirdFileRecord(const flock3d::BirdFileRecord& r, const DxBirdParams& params)
{
    // Copying the caller's set first, rather than starting from defaults, is what lets the fields
    // the record does not carry keep their current values.
    DxBirdParams p = params;
    flock3d::CopyBirdFields(r, p);
    return p;
}

bool BirdFileOpen(const std::string& path, DxBirdParams& params, platform::DataErrorSink* errors, std::string* error)
{
    flock3d::BirdFileRead read;
    // On a failed read this returns before `params` is touched; ReadBirdFile fills `error` and
    // hands unconvertible numbers to `errors`.
    if (!flock3d::ReadBirdFile(path, read, errors, error))
        return false;
    // `params` serves as both the base and the destination, so fields the file lacks keep the
    // values they had before the call.
    params = FromBirdFileRecord(read.Record, params);
    return true;
}

std::string BirdFileText(const DxBirdParams& params)
{
    // Fixed selects this window's number forms for the shared formatter.
    return flock3d::FormatBirdFile(ToBirdFileRecord(params), flock3d::BirdNumberForm::Fixed);
}

bool SaveBirdsFile(const std::string& path, const DxBirdParams& params, std::string* error)
{
    // The whole text is built before anything is written, and a failed write comes back through
    // `error`.
    return platform::writeFileAtomic(path, BirdFileText(params), error);
}

namespace {

// The report of the 2.5-D flock: the parameters its panel shows, under their
// labels.
constexpr std::array<flock3d::ReportLine, 17> BirdReportHead{{
    {" "},
    {"Birds Data"},
    {" "},
    {"BirdName  ", "Name"},
    {"Bird Body File  ", "BodyFile"},
    {"Bird Texture file  ", "TextureFile"},
    {"Bird Scale  ", "Scale"},
    {"Bird Size  ", "Size"},
    {"Number of Birds  ", "BirdCount"},
    {"BirdSong  ", "SongFile"},
    {" Feed   ", "Feed"},
    {" Activity  ", "Activity"},
    {"Body Color  ", "BodyColor"},
    {" Wing Color  ", "WingColor"},
    {" "},
    {" "},
    {" Speed  ", "Speed"},
}};
// Appends the shared flight lines after the head lines; the static_assert below stops the build
// unless LayoutFits accepts the layout for DxBirdParams.
constexpr auto BirdReportLayout = flock3d::WithFlightLines(BirdReportHead);
static_assert(flock3d::LayoutFits<DxBirdParams>(BirdReportLayout));

} // namespace

std::string BirdReportText(const DxBirdParams& p) { return flock3d::FormatReport(BirdReportLayout, p); }

HunterSpec ReadHunter(const std::string& programDir, std::vector<std::string>* problems)
{
    // The hunter file is looked up in the program folder, not in the current folder.
    const std::string path = (std::filesystem::path(programDir) / flock3d::HunterFileName).string();
    const flock3d::HunterFileRead read = flock3d::ReadHunterFile(path);
    HunterSpec spec;
    // With no file, a default HunterSpec goes back unclamped and nothing is added to `problems`.
    if (!read.Found)
        return spec;
    spec.BodyColor = read.Hunter.BodyColor;
    spec.WingColor = read.Hunter.WingColor;
    spec.Size = read.Hunter.Size;
    spec.Speed = read.Hunter.Speed;
    // Problems are appended, not assigned, so earlier entries in the caller's list stay; a null
    // `problems` drops them.
    if (problems)
        problems->insert(problems->end(), read.Problems.begin(), read.Problems.end());
    return ClampedHunter(spec);
}

FrenzyLoad FrenzyFilesArray(const std::vector<std::string>& list, const std::string& programDir,
                            platform::DataErrorSink* errors)
{
    FrenzyLoad load;
    // An empty list yields no flocks and exactly one message, the prompt to load a list.
    if (list.empty()) {
        load.Messages.push_back(EmptyFrenzyListText);
        return load;
    }
    for (const std::string& name : list) {
        const std::filesystem::path path = std::filesystem::path(programDir) / name;
        std::error_code ec;
        // The error_code overload keeps filesystem errors from throwing, so a path that cannot be
        // examined is reported as not found, like a missing one.
        if (name.empty() || !std::filesystem::is_regular_file(path, ec)) {
            load.Messages.push_back(name + " not found");
            continue;
        }
        // Each flock starts from a default DxBirdParams, so a field its file lacks takes the
        // default, not the previous flock's value.
        DxBirdParams flock;
        std::string error;
        if (!BirdFileOpen(path.string(), flock, errors, &error)) {
            // ReadBirdFile's own message is used when it gave one; otherwise a generic line names
            // the file.
            load.Messages.push_back(error.empty() ? name + " cannot be read" : error);
            continue;
        }
        // A flock without birds is skipped with no message.
        if (flock.BirdCount < 1)
            continue;
        // A larger count is cut down to MaxFileBirdCount rather than refused.
        flock.BirdCount = std::min(flock.BirdCount, flock3d::MaxFileBirdCount);
        load.Flocks.push_back(flock);
    }
    return load;
}

std::string BirdsInThePiCaption(int count) { return "There are now " + std::to_string(count) + " birds in the pi"; }

} // namespace flock25d
