#pragma once

#include "platform/qt/form.h"
#include "shell/settings.h"

namespace creatures {

// "Termites": Langton-style termites gathering wood chips.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TTermitesForm : public platform::Form {
    Q_OBJECT
public:
    TTermitesForm(shell::Options& options, platform::Services& services);

    // The termites' stop request.
    bool StopRequest = false;
};

} // namespace creatures
