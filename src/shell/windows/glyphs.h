#pragma once

#include <QIcon>

namespace shell {

// The launcher's picture-button glyphs, drawn by the program itself.
QIcon LauncherGlyph(const QString& buttonName);

} // namespace shell
