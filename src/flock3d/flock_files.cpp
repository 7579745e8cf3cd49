#include "flock3d/flock_files.h"

#include "flock3d/bird_file.h"

#include <filesystem>

namespace flock3d {

std::string InFolder(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return (std::filesystem::path(folder) / name).string();
}

BirdFileOpenResult BirdFileOpen(Flight& flight, const std::string& path, platform::DataErrorSink* errors)
{
    BirdFileOpenResult result;
    BirdFileRead read;
    if (!ReadBirdFile(path, read, errors, &result.Error))
        return result;
    BirdParamsLoad load = ToBirdParams(read.Record);
    if (!load.Accepted) {
        result.Error = path + ": " + (load.Notes.empty() ? std::string("not loaded") : load.Notes.front());
        return result;
    }
    result.Notes = std::move(load.Notes);
    flight.AddFlock(load.Params);
    result.Added = true;
    return result;
}

FrenzyLoadResult FrenzyFilesArray(Flight& flight, FlockList& list, const std::string& programDir,
                                  platform::DataErrorSink* errors)
{
    FrenzyLoadResult result;
    list.ready = false;
    if (list.birdFiles.empty()) {
        result.Messages.push_back("Please load a Frenzy file first");
        return result;
    }
    flight.BirdTotal = 0;
    for (const std::string& item : list.birdFiles) {
        const std::string path = InFolder(programDir, item);
        std::error_code ec;
        if (item.empty() || !std::filesystem::is_regular_file(path, ec)) {
            result.Messages.push_back(item + " not found");
            continue;
        }
        BirdFileOpenResult one = BirdFileOpen(flight, path, errors);
        if (!one.Added) {
            result.Messages.push_back(one.Error);
            continue;
        }
        for (auto& note : one.Notes)
            result.Notes.push_back(item + ": " + note);
    }
    for (const Flock& flock : flight.Flocks) {
        flight.BirdTotal += flock.Params.BirdCount;
        result.Sum += flock.Params.BirdCount;
    }
    list.ready = true;
    result.Loaded = true;
    result.Caption = "There are now " + std::to_string(result.Sum) + " birds in the pi";
    return result;
}

} // namespace flock3d
