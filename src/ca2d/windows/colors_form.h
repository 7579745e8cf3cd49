#pragma once

#include "app/context.h"
#include "platform/qt/form.h"

namespace ca2d {

// "Colors": The colour chooser for the four cell colours.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TColorsForm : public platform::Form {
    Q_OBJECT
public:
    TColorsForm(app::AppContext& context, platform::FormSpec spec);
};

} // namespace ca2d
