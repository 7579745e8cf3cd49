#pragma once

#include "app/context.h"
#include "platform/qt/form.h"

namespace creatures {

// "Termites": Langton-style termites gathering wood chips.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TTermitesForm : public platform::Form {
    Q_OBJECT
public:
    TTermitesForm(app::AppContext& context, platform::FormSpec spec);
};

} // namespace creatures
