#pragma once

// What the Save state and Load state buttons of the termite, ant and
// grass-rabbit-fox windows share: their file dialogs, the write with its
// message, and the seed a run goes on with once its state has been saved.
//
// A state file holds the world but not the random numbers that follow: a run
// that goes on after a save therefore starts its numbers again from a seed
// drawn from the run's own numbers (so a seeded run with the same saves
// still repeats), and the window names that seed. The command line given the
// file and the seed (`vyre-cli termites --load FILE --seed N`) then makes the
// same sweeps as the window, and so does the window's own Load state with
// that seed typed in.

#include "platform/dialogs.h"
#include "platform/random.h"

#include <cstdint>
#include <optional>
#include <string>

namespace creatures {

// The open or save dialog of a state file: `title`, in `folder` (empty: the
// dialog's own choice).
platform::FileRequest StateFileRequest(const std::string& title, const std::string& folder);

// Asks where to save (a file name, nothing when the user cancelled).
std::optional<std::string> AskStateFileToSave(platform::Dialogs& dialogs, const std::string& folder);
// Asks which state file to load (nothing when the user cancelled).
std::optional<std::string> AskStateFileToLoad(platform::Dialogs& dialogs, const std::string& folder);

// Writes `text` to `path` atomically; a failure is shown with the reason and
// returns false (an older file of that name is left as it was).
bool WriteStateFile(platform::Dialogs& dialogs, const std::string& path, const std::string& text);

// The folder of `path` (with its separator), for the next dialog.
std::string FolderOf(const std::string& path);

// Starts the run's random numbers again at a seed drawn from them (0 to
// 2147483646, a seed every `vyre-cli --seed` takes) and returns it; nothing
// for a draws stream, which cannot be started again.
std::optional<uint64_t> RestartAtDrawnSeed(platform::Random& random);

// The message of a save made while the run goes on: where the state went,
// the sweep or generation it holds, and how the command line continues it.
// `command` is the vyre-cli command with the options that carry the window's
// settings ("termites --majicians"); without a seed (a world that draws no
// numbers, or a draws stream) the command needs none.
std::string SavedWhileRunningText(const std::string& path, const std::string& what, int64_t count,
                                  const std::string& command, std::optional<uint64_t> seed);

} // namespace creatures
