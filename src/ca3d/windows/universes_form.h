#pragma once

#include "app/context.h"
#include "platform/qt/form.h"

namespace ca3d {

// "3D Universe Rules": Rule strings and the 28 preset universes of the 3-D automaton.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TaUniversesForm : public platform::Form {
    Q_OBJECT
public:
    TaUniversesForm(app::AppContext& context, platform::FormSpec spec);
};

} // namespace ca3d
