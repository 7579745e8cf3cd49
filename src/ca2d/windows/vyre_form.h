#pragma once

#include "app/context.h"
#include "platform/qt/form.h"

namespace ca2d {

// "Cellular Vyre": The 2-D cellular automaton: Conway's rule in four grid sizes, three edge modes, colouring and the alien rules.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TVyreForm : public platform::Form {
    Q_OBJECT
public:
    TVyreForm(app::AppContext& context, platform::FormSpec spec);
};

} // namespace ca2d
