#pragma once

#include "platform/qt/form.h"
#include "shell/settings.h"

namespace flock25d {

// "Birds 2.5 D": The 2.5-D flock drawn in perspective, in six scenarios.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TBirdDXForm : public platform::Form {
    Q_OBJECT
public:
    TBirdDXForm(shell::Options& options, platform::Services& services);

    // The 2.5-D flock's stop request.
    bool StopRequest = false;
};

} // namespace flock25d
