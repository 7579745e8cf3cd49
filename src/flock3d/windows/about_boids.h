#pragma once

#include "app/context.h"
#include "platform/qt/form.h"

namespace flock3d {

// "About Vyre": About Vyre and the flock module.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TAboutBoids : public platform::Form {
    Q_OBJECT
public:
    TAboutBoids(app::AppContext& context, platform::FormSpec spec);
};

} // namespace flock3d
