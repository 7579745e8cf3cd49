#pragma once

#include "app/context.h"
#include "platform/qt/form.h"

namespace flock3d {

// "Birds 3D": The 3-D boids flock: feeding, births, obstacles and a hunter.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TAAABirdForm : public platform::Form {
    Q_OBJECT
public:
    TAAABirdForm(app::AppContext& context, platform::FormSpec spec);
};

} // namespace flock3d
