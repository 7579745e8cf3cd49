#pragma once

#include "app/context.h"
#include "platform/qt/form.h"

namespace ca3d {

// "Vyre Files:  *.lif": The Life 1.05 pattern browser of the 3-D automaton.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TVyreFilesForm : public platform::Form {
    Q_OBJECT
public:
    TVyreFilesForm(app::AppContext& context, platform::FormSpec spec);
};

} // namespace ca3d
