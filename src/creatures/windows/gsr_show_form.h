#pragma once

#include "platform/qt/form.h"
#include "shell/settings.h"

namespace creatures {

// "Grass Rabbit Fox": The population chart of the grass-rabbit-fox world.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TGSRShowForm : public platform::Form {
    Q_OBJECT
public:
    TGSRShowForm(shell::Options& options, platform::Services& services);

};

} // namespace creatures
