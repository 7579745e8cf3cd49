#pragma once

// Loading flocks into a flight from bird files and flock lists, and saving the
// current flock: what the flock window and `vyre-cli flock3d` both do. The
// window adds the dialogs and the scene; everything here is plain data.

#include "flock3d/flight.h"
#include "flock3d/flock_list.h"

#include <string>
#include <vector>

namespace platform {
class DataErrorSink;
} // namespace platform

namespace flock3d {

struct BirdFileOpenResult {
    bool Added = false;             // a flock was appended (it is CurrentFlock)
    std::string Error;              // why nothing was added: unreadable or refused
    std::vector<std::string> Notes; // values changed to fit the controls
};

// Reads a bird file into a temporary and appends it as a new flock only when
// it could be read: an unreadable or short file adds nothing, nor does any
// file once the flight holds MaxFlightBirds birds; a flock that would pass
// that cap is cut to the room left, and a note says so. Numbers that do not
// convert go to `errors` line by line; out-of-range values are brought into
// range and listed in Notes.
BirdFileOpenResult BirdFileOpen(Flight& flight, const std::string& path, platform::DataErrorSink* errors);

struct FrenzyLoadResult {
    bool Loaded = false;               // false: the list was empty, nothing happened
    std::vector<std::string> Messages; // "Please load a Frenzy file first", "x.brd not found", refusals
    std::vector<std::string> Notes;    // values changed to fit the controls, per file
    int Sum = 0;                       // birds of every flock after the load
    std::string Caption;               // "There are now 60 birds in the pi"
};

// Appends every listed bird file that exists in `programDir` (names resolve
// there) as a flock, to the flocks already present. Clears `list.ready` while
// loading and sets it again afterwards (an empty list leaves it clear).
FrenzyLoadResult FrenzyFilesArray(Flight& flight, FlockList& list, const std::string& programDir,
                                  platform::DataErrorSink* errors);

// Why a flock was cut or not loaded: the flight's cap on birds.
std::string FlightFullText();

// The file name `name` in `folder` (a name with a folder of its own stays as it is).
std::string InFolder(const std::string& folder, const std::string& name);

} // namespace flock3d
