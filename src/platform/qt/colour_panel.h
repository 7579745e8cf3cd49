#pragma once

// A clickable colour panel: a button filled with a colour it keeps (also as
// its "colour" property), which opens the colour dialog at that colour and
// takes the colour chosen. Both flock windows and the hunter editor use it
// for their body, wing, song and attack panels.

#include "platform/colour.h"
#include "platform/dialogs.h"

#include <QPushButton>

#include <optional>

namespace platform {

class ColourPanel : public QPushButton {
public:
    enum class Look {
        Captioned, // the caption drawn in black or white, whichever shows on the colour
        Bordered,  // a grey border, for small panels without a caption
    };

    ColourPanel(const char* objectName, const QString& caption, Look look, QWidget* parent);

    Colour colour() const { return colour_; }
    void setColour(Colour colour);

    // Opens the colour dialog at the panel's colour (`full`: with its custom
    // colour part); a chosen colour becomes the panel's and is returned.
    std::optional<Colour> Choose(Dialogs& dialogs, bool full);

private:
    Look look_;
    Colour colour_ = 0;
};

} // namespace platform
