#pragma once

#include "platform/qt/form.h"
#include "shell/settings.h"

namespace creatures {

// "Torso": The torso window.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TDXTorsoForm : public platform::Form {
    Q_OBJECT
public:
    TDXTorsoForm(shell::Options& options, platform::Services& services);

};

} // namespace creatures
