/*
 * Keeps a 24-bit colour on a push button, mirroring it into the "colour" property and the style
 * sheet. Choose lets the colour dialog replace it.
 */
#include "platform/qt/colour_panel.h"

#include "platform/qt/qt_services.h"

namespace platform {

ColourPanel::ColourPanel(const char* objectName, const QString& caption, Look look, QWidget* parent)
    : QPushButton(caption, parent),
      look_(look)
{
    setObjectName(objectName);
    setColour(0);
}

void ColourPanel::setColour(Colour colour)
{
    // Only the low 24 bits are kept, so 0xFF123456 is stored as 0x123456 and the property never
    // carries a high byte.
    colour_ = colour & 0xFFFFFFu;
    setProperty("colour", static_cast<uint>(colour_));
    const QColor c = toQColor(colour_);
    if (look_ == Look::Captioned)
        setStyleSheet(
            QString("background-color: %1; color: %2;").arg(c.name(), c.lightness() < 128 ? "white" : "black"));
    else
        setStyleSheet(QString("background-color: %1; border: 1px solid #808080;").arg(c.name()));
}

std::optional<Colour> ColourPanel::Choose(Dialogs& dialogs, bool full)
{
    const std::optional<uint32_t> chosen = dialogs.chooseColour(colour_, full);
    if (!chosen)
        return std::nullopt;
    setColour(*chosen);
    return colour_;
}

} // namespace platform
