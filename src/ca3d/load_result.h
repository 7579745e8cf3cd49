#pragma once

// What loading a file into the universe leaves for the viewer to do, shared
// by the cube, grid and Life 1.05 loaders.

#include "platform/file_read.h"

#include <string>

namespace ca3d {

struct LoadResult {
    bool StartRun = false;    // start a cycle named RunName
    std::string RunName;      // the file's name without folder
    bool SizeChanged = false; // a size item was selected: reset the slice bounds
    std::string Error;        // a message to show; empty when none
    // Why the file could not be read at all; None when it was read.
    platform::ReadProblem Problem = platform::ReadProblem::None;
    // Set when the file was read but put no cell into the universe (a Life
    // file without its header, a pattern too large for any universe).
    std::string NothingPlaced;
    // A text pattern's rule the universe can follow (the caller may offer it),
    // or the message naming a rule it ignores.
    std::string RuleOffer;
    std::string RuleNote;
};

inline constexpr const char* FatalFileError = "FATAL FILE ERROR";
inline constexpr const char* FileNotFound = "File not found";
inline constexpr const char* ReadPastEnd = "Read beyond end of file";

// The message for a file that could not be read: "File not found" for a
// missing file, otherwise what kept it from being read.
inline std::string UnreadableFileText(platform::ReadProblem problem)
{
    switch (problem) {
    case platform::ReadProblem::NotFound: return FileNotFound;
    case platform::ReadProblem::NotRegularFile: return "Not a regular file";
    case platform::ReadProblem::TooShort: return ReadPastEnd;
    case platform::ReadProblem::TooLarge: return "File too large";
    case platform::ReadProblem::Unreadable:
    case platform::ReadProblem::None: break;
    }
    return "File cannot be read";
}

} // namespace ca3d
