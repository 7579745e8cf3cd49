#pragma once

#include "app/context.h"
#include "platform/qt/form.h"

namespace ca2d {

// "Vyre File Editor": The pattern editor for .llf, .lmf, .lrf and .bmp patterns.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TEditorForm : public platform::Form {
    Q_OBJECT
public:
    TEditorForm(app::AppContext& context, platform::FormSpec spec);
};

} // namespace ca2d
