#pragma once

#include "app/context.h"
#include "platform/qt/form.h"

namespace flock3d {

// "Frenzy": Flock lists (.fnz): several flocks flying together.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TFrenzyForm : public platform::Form {
    Q_OBJECT
public:
    TFrenzyForm(app::AppContext& context, platform::FormSpec spec);
};

} // namespace flock3d
