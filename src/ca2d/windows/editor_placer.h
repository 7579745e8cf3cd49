#pragma once

#include "platform/qt/form.h"
#include "shell/settings.h"

namespace ca2d {

// "Editor Placer": Places a pattern in a larger grid.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TEditorPlacer : public platform::Form {
    Q_OBJECT
public:
    TEditorPlacer(shell::Options& options, platform::Services& services);

};

} // namespace ca2d
