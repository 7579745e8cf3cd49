#pragma once

#include "platform/qt/form.h"
#include "shell/settings.h"

namespace flock3d {

// "Position Demo": The orientation demo of the flock module.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TAAADemoForm : public platform::Form {
    Q_OBJECT
public:
    TAAADemoForm(shell::Options& options, platform::Services& services);

};

} // namespace flock3d
