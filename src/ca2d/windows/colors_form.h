#pragma once

#include "platform/qt/form.h"
#include "shell/settings.h"

namespace ca2d {

// "Colors": The colour chooser for the four cell colours.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TColorsForm : public platform::Form {
    Q_OBJECT
public:
    TColorsForm(shell::Options& options, platform::Services& services);

};

} // namespace ca2d
