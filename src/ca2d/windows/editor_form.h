#pragma once

#include "platform/qt/form.h"
#include "shell/settings.h"

namespace ca2d {

// "Vyre File Editor": The pattern editor for .llf, .lmf, .lrf and .bmp patterns.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TEditorForm : public platform::Form {
    Q_OBJECT
public:
    TEditorForm(shell::Options& options, platform::Services& services);

};

} // namespace ca2d
