#pragma once

#include "platform/qt/form.h"
#include "shell/settings.h"

namespace creatures {

// "Tree": The tree scene: a small walk-through in OpenGL.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TATreeForm : public platform::Form {
    Q_OBJECT
public:
    TATreeForm(shell::Options& options, platform::Services& services);

};

} // namespace creatures
