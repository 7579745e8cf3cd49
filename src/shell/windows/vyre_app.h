#pragma once

// The program: its shared context and its window table. Start() registers
// every subsystem's windows and creates them once, in table order; the
// windows are destroyed only when the program object goes (after the event
// loop has ended).

#include "app/context.h"
#include "app/windows/window_table.h"

#include <string>

namespace shell {

class TVyreMainForm;

// Adds every window of the program to `table`: the launcher first (its
// creation loads the settings every later window takes its position from),
// then each subsystem's windows.
void RegisterAllWindows(app::WindowTable& table);

class VyreApp {
public:
    // `programDir` ends with a separator; the options file lives there.
    VyreApp(std::string programDir, const platform::Services& services);
    ~VyreApp();
    VyreApp(const VyreApp&) = delete;
    VyreApp& operator=(const VyreApp&) = delete;

    // Creates every window, hidden, then shows the launcher.
    void Start();

    // The launcher (null before Start()).
    TVyreMainForm* Launcher() const;

    app::AppContext context;
    app::WindowTable windows;
};

} // namespace shell
