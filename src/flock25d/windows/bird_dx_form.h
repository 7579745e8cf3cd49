#pragma once

#include "app/context.h"
#include "platform/qt/form.h"

namespace flock25d {

// "Birds 2.5 D": The 2.5-D flock drawn in perspective, in six scenarios.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TBirdDXForm : public platform::Form {
    Q_OBJECT
public:
    TBirdDXForm(app::AppContext& context, platform::FormSpec spec);
};

} // namespace flock25d
