#pragma once

#include "app/context.h"
#include "platform/qt/form.h"

namespace creatures {

// "Ants": Langton-style virtual ants on food.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TAntsForm : public platform::Form {
    Q_OBJECT
public:
    TAntsForm(app::AppContext& context, platform::FormSpec spec);
};

} // namespace creatures
