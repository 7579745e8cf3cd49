/*
 * Helpers shared by the state-file buttons. They build the open and save requests and write a
 * state, showing an error message when that fails. They also take a file's folder for the next
 * dialog, draw a fresh seed after a save, and compose the message whose command line continues the
 * run, with the path quoted for a shell.
 */
#include "creatures/windows/state_buttons.h"

#include "creatures/state_files.h"

#include <cstdint>

namespace creatures {

namespace {

// A path as a shell reads it back: in single quotes unless it is plain.
std::string ShellWord(const std::string& path)
{
    // Plain means non-empty and made only of letters, digits and / . _ - +, which a shell passes
    // through unchanged.
    const bool plain = !path.empty() && path.find_first_not_of(
                                            "abcdefghijklmnopqrstuvwxyz"
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                            "0123456789/._-+") == std::string::npos;
    if (plain)
        return path;
    std::string quoted = "'";
    for (const char c : path) {
        // A single quote cannot appear inside single quotes, so it closes the quote, adds an
        // escaped quote and reopens: my file's.txt becomes 'my file'\''s.txt'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

} // namespace

platform::FileRequest StateFileRequest(const std::string& title, const std::string& folder)
{
    platform::FileRequest request;
    request.title = title;
    // The filter is label|pattern pairs: state files first, then everything.
    request.filter = "State files (*.txt)|*.txt|All files (*)|*";
    request.folder = folder;
    request.defaultExtension = "txt";
    return request;
}

std::optional<std::string> AskStateFileToSave(platform::Dialogs& dialogs, const std::string& folder)
{
    return dialogs.saveFile(StateFileRequest("Save State As", folder));
}

std::optional<std::string> AskStateFileToLoad(platform::Dialogs& dialogs, const std::string& folder)
{
    return dialogs.openFile(StateFileRequest("Load State", folder));
}

bool WriteStateFile(platform::Dialogs& dialogs, const std::string& path, const std::string& text)
{
    std::string why;
    if (SaveState(path, text, why))
        return true;
    dialogs.show(platform::MessageKind::Error,
                 "The state could not be saved to " + path + (why.empty() ? "" : ": " + why));
    return false;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    // The slash is kept: /tmp/runs/a.txt gives /tmp/runs/. A name with no slash gives an empty
    // folder, leaving the choice to the dialog.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::optional<uint64_t> RestartAtDrawnSeed(platform::Random& random)
{
    if (random.fromDraws())
        return std::nullopt;
    // The seed is drawn from the run's own stream, so a seeded run that saves at the same point
    // draws the same seed again. It is handed to seedNextStart before reseedFromClock is called.
    const auto seed = static_cast<uint64_t>(random.next(INT32_MAX));
    random.seedNextStart(seed);
    random.reseedFromClock();
    return seed;
}

std::string SavedWhileRunningText(const std::string& path, const std::string& what, int64_t count,
                                  const std::string& command, std::optional<uint64_t> seed)
{
    std::string text = "Saved " + what + " " + std::to_string(count) + " to " + path + ".";
    std::string line = "vyre-cli " + command + " --load " + ShellWord(path);
    if (seed) {
        text += " The run goes on from it with seed " + std::to_string(*seed) + ":";
        line += " --seed " + std::to_string(*seed);
    } else {
        text += " The run goes on from it as";
    }
    // With path /tmp/s.txt, what "sweep", count 120, command "termites" and seed 42, this gives
    // "Saved sweep 120 to /tmp/s.txt. The run goes on from it with seed 42:" followed by "vyre-cli
    // termites --load /tmp/s.txt --seed 42 --generations N".
    return text + "\n" + line + " --generations N\ncontinues it the same way.";
}

} // namespace creatures
