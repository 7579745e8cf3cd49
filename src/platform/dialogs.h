#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class MessageKind { Information, Confirmation, Warning, Error, Plain };
enum class Answer { Ok, Yes, No, Cancel };

// One modal message box. `position` places its top-left corner on the screen
// (the catalogue messages use MessageX/MessageY); empty means "centred".
struct MessageRequest {
    MessageKind kind = MessageKind::Plain;
    std::string text;
    std::optional<std::pair<int, int>> position;
};

// An open or save file dialog. `filter` is in the "Description|*.ext;*.ext2" form.
struct FileRequest {
    std::string title;
    std::string filter;
    std::string folder;
    std::string name;
    std::string defaultExtension; // without the dot
    // More folders to offer beside `folder` (the open dialog's side bar).
    std::vector<std::string> places;
};

// Every modal dialog the program shows goes through this seam, so that window
// tests script the answers instead of blocking on a real dialog.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Information, warning, error and plain boxes answer Ok; a confirmation
    // answers Yes, No or Cancel.
    virtual Answer message(const MessageRequest& request) = 0;
    // A Yes/No question; true for Yes.
    virtual bool question(const std::string& text) = 0;
    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<std::string> openFile(const FileRequest& request) = 0;
    virtual std::optional<std::string> saveFile(const FileRequest& request) = 0;
    // A colour in the 0x00BBGGRR form; `full` opens the full chooser.
    virtual std::optional<uint32_t> chooseColour(uint32_t initial, bool full) = 0;

    // While boxes are held (the windows being created at start-up), the
    // messages passed to show() are gathered instead of shown one by one;
    // ShowHeld() then shows them as one box, each text once.
    Answer show(MessageKind kind, const std::string& text)
    {
        if (holding_ && kind != MessageKind::Confirmation) {
            if (std::find(held_.begin(), held_.end(), text) == held_.end())
                held_.push_back(text);
            return Answer::Ok;
        }
        return message(MessageRequest{kind, text, std::nullopt});
    }
    void HoldMessages() { holding_ = true; }
    void ShowHeld(const std::string& heading)
    {
        holding_ = false;
        if (held_.empty())
            return;
        std::string text = heading;
        for (const std::string& line : held_)
            text += "\n" + line;
        held_.clear();
        message(MessageRequest{MessageKind::Error, text, std::nullopt});
    }

private:
    bool holding_ = false;
    std::vector<std::string> held_;
};

} // namespace platform
