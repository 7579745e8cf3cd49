#pragma once

#include "platform/qt/form.h"
#include "shell/settings.h"

namespace flock3d {

// "Birds 3D": The 3-D boids flock: feeding, births, obstacles and a hunter.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TAAABirdForm : public platform::Form {
    Q_OBJECT
public:
    TAAABirdForm(shell::Options& options, platform::Services& services);

    // Set at shutdown: the window then closes for good.
    bool Closing = false;
};

} // namespace flock3d
