/*
 * Registers the four 2-D windows in the program's window table. Each entry gives a name, caption,
 * factory, help context, position slot, optional launcher button and menu entry, and a close
 * order.
 */
#include "ca2d/windows/register_windows.h"

#include "app/windows/window_table.h"
#include "ca2d/windows/colors_form.h"
#include "ca2d/windows/editor_form.h"
#include "ca2d/windows/editor_placer.h"
#include "ca2d/windows/vyre_form.h"

namespace ca2d {

void RegisterCa2dWindows(app::WindowTable& table)
{
    // Only the cellular window is marked as running work, and it is reached through the menu
    // alone.
    table.Add({.name = "TVyreForm",
               .caption = "Cellular Vyre",
               .create = app::Factory<TVyreForm>(),
               .helpContext = 1000,
               .position = app::PositionSlot{860, 992},
               .button = std::nullopt,
               .menu = app::LauncherMenuEntry{"Vyre1", "Vyre", 0},
               .closeOrder = 6,
               .runs = true});
    table.Add({.name = "TColorsForm",
               .caption = "Colors",
               .create = app::Factory<TColorsForm>(),
               .helpContext = 3000,
               .position = app::PositionSlot{880, 1000},
               .button = app::LauncherButton{"VyreColorChoiceBtn", 66, 34, "3D Vyre Color Choice"},
               .menu = app::LauncherMenuEntry{"Colors1", "Colors", 2},
               .closeOrder = 7});
    table.Add({.name = "TEditorForm",
               .caption = "Vyre File Editor",
               .create = app::Factory<TEditorForm>(),
               .helpContext = 4000,
               .position = app::PositionSlot{872, 1004},
               .button = app::LauncherButton{"VyreEditorBtn", 34, 32, "3D Vyre Editor"},
               .menu = app::LauncherMenuEntry{"Edit1", "Edit", 1},
               .closeOrder = 9});
    // The placer has no launcher button and no menu entry. The editor finds it through the window
    // table when a save target asks for a placement.
    table.Add({.name = "TEditorPlacer",
               .caption = "Editor Placer",
               .create = app::Factory<TEditorPlacer>(),
               .helpContext = 4500,
               .position = app::PositionSlot{876, 996},
               .button = std::nullopt,
               .menu = std::nullopt,
               .closeOrder = 8});
}

} // namespace ca2d
