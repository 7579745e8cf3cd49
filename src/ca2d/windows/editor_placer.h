#pragma once

#include "app/context.h"
#include "platform/qt/form.h"

namespace ca2d {

// "Editor Placer": Places a pattern in a larger grid.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TEditorPlacer : public platform::Form {
    Q_OBJECT
public:
    TEditorPlacer(app::AppContext& context, platform::FormSpec spec);
};

} // namespace ca2d
