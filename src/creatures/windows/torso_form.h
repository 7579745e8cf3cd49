#pragma once

#include "app/context.h"
#include "platform/qt/form.h"

namespace creatures {

// "Torso": The torso window.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TDXTorsoForm : public platform::Form {
    Q_OBJECT
public:
    TDXTorsoForm(app::AppContext& context, platform::FormSpec spec);
};

} // namespace creatures
