#pragma once

#include "platform/qt/form.h"
#include "shell/settings.h"

namespace creatures {

// "Grass Rabbit Fox": The grass-rabbit-fox world.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TGRFForm : public platform::Form {
    Q_OBJECT
public:
    TGRFForm(shell::Options& options, platform::Services& services);

    // The ecosystem's running flag: false stops its loop.
    bool Running = false;
};

} // namespace creatures
