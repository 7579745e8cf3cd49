#pragma once

#include "app/context.h"
#include "platform/qt/form.h"

namespace flock3d {

// "Position Demo": The orientation demo of the flock module.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TAAADemoForm : public platform::Form {
    Q_OBJECT
public:
    TAAADemoForm(app::AppContext& context, platform::FormSpec spec);
};

} // namespace flock3d
