#pragma once

#include "platform/qt/form.h"
#include "shell/settings.h"

namespace creatures {

// "Ants": Langton-style virtual ants on food.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TAntsForm : public platform::Form {
    Q_OBJECT
public:
    TAntsForm(shell::Options& options, platform::Services& services);

    // The ants' stop request.
    bool StopRequest = false;
};

} // namespace creatures
