#pragma once

// What the windows share, below the windows: the settings with their options
// file, the platform services, the 3-D rule table the viewer and its rules
// dialog both use, the flock list the 3-D flock and frenzy windows both use,
// and the window table through which windows find each other. Every window
// receives the one context of the program; nothing here knows any window.

#include "app/settings.h"
#include "ca3d/rule_table.h"
#include "flock3d/flock_list.h"
#include "platform/services.h"

#include <memory>
#include <string>
#include <vector>

namespace app {

class WindowTable;

// The bird files a frenzy flies, as the frenzy window lists them. `ready` says
// the list has been loaded and may be flown.
using FlockList = flock3d::FlockList;

class AppContext {
public:
    // `programDir` ends with a separator; the options file lives there.
    AppContext(std::string programDir, const platform::Services& services) : services(services)
    {
        options.settings.ProgramDir = std::move(programDir);
    }
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    Options options;
    platform::Services services;
    // Created by the launcher once the settings are read.
    std::unique_ptr<ca3d::RuleTable> ruleTable;
    FlockList flocks;
    // The table whose windows share this context, set when it creates them
    // (app/windows/window_table.h): how one window finds another, through
    // `app::WindowOf<TSomeForm>(context)` or, to show one by its row's name,
    // `app::ShowWindow(context, name)`. Null for a window built on its own.
    WindowTable* windows = nullptr;
};

} // namespace app
