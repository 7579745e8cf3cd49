/*
 * Loads bird files into a flight as new flocks, either one file at a time or a whole flock list,
 * keeping the flight's total at or below MaxFlightBirds. BirdFileOpen reads and converts a single
 * file and cuts its bird count to the room left. FrenzyFilesArray runs every list item through it,
 * gathers the messages and notes, and recounts the flight's birds afterwards.
 */
#include "flock3d/flock_files.h"

#include "flock3d/bird_file.h"

#include <filesystem>

namespace flock3d {

std::string InFolder(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    // The std::filesystem / operator keeps an absolute name as it is instead of placing it in the
    // folder.
    return (std::filesystem::path(folder) / name).string();
}

std::string FlightFullText()
{
    return "a flight holds at most " + std::to_string(MaxFlightBirds) + " birds, all flocks together";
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
    // Room the flight has left for the new flock.
    const int room = flight.BirdRoom(static_cast<int>(flight.Flocks.size()));
    if (load.Params.BirdCount > room) {
        if (room == 0) {
            result.Error = path + ": not loaded: " + FlightFullText();
            return result;
        }
        // For example, BirdCount 50 with room 20 loads 20 birds and adds the note "BirdCount 50
        // set to 20: ...".
        result.Notes.push_back("BirdCount " + std::to_string(load.Params.BirdCount) + " set to " +
                               std::to_string(room) + ": " + FlightFullText());
        load.Params.BirdCount = room;
    }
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
    // Recomputed below over every flock, both those already present and the ones loaded now.
    flight.BirdTotal = 0;
    std::size_t full = 0; // items left out because the flight could take no more birds
    for (const std::string& item : list.birdFiles) {
        // Checked before the file is looked for, so once the flight is full every remaining item
        // counts as full, even one whose file is missing.
        if (flight.BirdRoom(static_cast<int>(flight.Flocks.size())) == 0) {
            ++full;
            continue;
        }
        const std::string path = InFolder(programDir, item);
        std::error_code ec;
        // The error_code overload keeps a bad path from throwing; it reads as not found.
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
    if (full > 0)
        result.Messages.push_back(std::to_string(full) + (full == 1 ? " flock" : " flocks") +
                                  " of the list not loaded: " + FlightFullText());
    for (const Flock& flock : flight.Flocks) {
        flight.BirdTotal += flock.Params.BirdCount;
        result.Sum += flock.Params.BirdCount;
    }
    list.ready = true;
    // Set even when no item loaded; only an empty list returns false.
    result.Loaded = true;
    result.Caption = "There are now " + std::to_string(result.Sum) + " birds in the pi";
    return result;
}

} // namespace flock3d
