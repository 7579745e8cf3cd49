/*
 * Adds two entries to the window table. The torso window gets a fixed position, a launcher button,
 * a menu entry and the runs flag. The tree walk gets only a menu entry.
 */
#include "scenes/windows/register_windows.h"

#include "app/windows/window_table.h"
#include "scenes/windows/torso_form.h"
#include "scenes/windows/tree_form.h"

namespace scenes {

void RegisterSceneWindows(app::WindowTable& table)
{
    table.Add({.name = "TDXTorsoForm",
               .caption = "Torso",
               .create = app::Factory<TDXTorsoForm>(),
               .helpContext = 9000,
               .position = app::PositionSlot{920, 1028},
               .button = app::LauncherButton{"TorsoBtn", 260, 34, "Torso"},
               .menu = app::LauncherMenuEntry{"Bod1", "Bod", 8},
               .closeOrder = 20,
               .runs = true});
    // With no position or launcher button set, this window's menu entry under Tools is its
    // launcher.
    table.Add({.name = "TATreeForm",
               .caption = "ATreeForm",
               .create = app::Factory<TATreeForm>(),
               .helpContext = 9900,
               .position = std::nullopt,
               .button = std::nullopt,
               .menu = app::LauncherMenuEntry{"Tools1", "Tools", 9},
               .closeOrder = 25});
}

} // namespace scenes
