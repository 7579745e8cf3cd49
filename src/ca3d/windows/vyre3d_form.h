#pragma once

#include "app/context.h"
#include "platform/qt/form.h"

namespace ca3d {

// "Vyre 3D Cells": The 3-D cellular automaton of up to 512 cubed cells.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class Tavyre3dForm : public platform::Form {
    Q_OBJECT
public:
    Tavyre3dForm(app::AppContext& context, platform::FormSpec spec);
};

} // namespace ca3d
