#pragma once

#include "platform/qt/form.h"
#include "shell/settings.h"

namespace ca3d {

// "Vyre Files:  *.lif": The Life 1.05 pattern browser of the 3-D automaton.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TVyreFilesForm : public platform::Form {
    Q_OBJECT
public:
    TVyreFilesForm(shell::Options& options, platform::Services& services);

};

} // namespace ca3d
