#pragma once

#include "platform/qt/form.h"
#include "shell/settings.h"

namespace flock3d {

// "About Vyre": About Vyre and the flock module.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TAboutBoids : public platform::Form {
    Q_OBJECT
public:
    TAboutBoids(shell::Options& options, platform::Services& services);

};

} // namespace flock3d
