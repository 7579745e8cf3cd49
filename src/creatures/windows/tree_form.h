#pragma once

#include "app/context.h"
#include "platform/qt/form.h"

namespace creatures {

// "Tree": The tree scene: a small walk-through in OpenGL.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TATreeForm : public platform::Form {
    Q_OBJECT
public:
    TATreeForm(app::AppContext& context, platform::FormSpec spec);
};

} // namespace creatures
