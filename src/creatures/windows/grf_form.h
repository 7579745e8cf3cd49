#pragma once

#include "app/context.h"
#include "platform/qt/form.h"

namespace creatures {

// "Grass Rabbit Fox": The grass-rabbit-fox world.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TGRFForm : public platform::Form {
    Q_OBJECT
public:
    TGRFForm(app::AppContext& context, platform::FormSpec spec);
};

} // namespace creatures
