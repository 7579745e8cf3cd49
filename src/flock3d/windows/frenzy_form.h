#pragma once

#include "platform/qt/form.h"
#include "shell/settings.h"

namespace flock3d {

// "Frenzy": Flock lists (.fnz): several flocks flying together.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TFrenzyForm : public platform::Form {
    Q_OBJECT
public:
    TFrenzyForm(shell::Options& options, platform::Services& services);

};

} // namespace flock3d
