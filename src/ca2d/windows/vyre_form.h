#pragma once

#include "platform/qt/form.h"
#include "shell/settings.h"

namespace ca2d {

// "Cellular Vyre": The 2-D cellular automaton: Conway's rule in four grid sizes, three edge modes, colouring and the alien rules.
// Created hidden at start-up and shown from the launcher; closing it hides it.
class TVyreForm : public platform::Form {
    Q_OBJECT
public:
    TVyreForm(shell::Options& options, platform::Services& services);

    // Stops a running generation loop before the window closes for good.
    void ReallyClose() override;

    // The 2-D run's stop request: true stops the generation loop.
    bool StopRequest = false;
};

} // namespace ca2d
