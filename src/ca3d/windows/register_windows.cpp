/*
 * Registers the 3D cell viewer's three windows with the program's window table: the viewer, its
 * rule dialog and its file browser. Each entry gives the table a factory, a caption, a help
 * context, a saved position slot and a close order. Only the viewer gets a launcher button and is
 * marked as running.
 */
#include "ca3d/windows/register_windows.h"

#include "app/windows/window_table.h"
#include "ca3d/windows/universes_form.h"
#include "ca3d/windows/vyre3d_form.h"
#include "ca3d/windows/vyre_files_form.h"

namespace ca3d {

void RegisterCa3dWindows(app::WindowTable& table)
{
    // The viewer and its two companions find each other through the table.
    table.Add({.name = "Tavyre3dForm",
               .caption = "Vyre 3D Cells",
               .create = app::Factory<Tavyre3dForm>(),
               .helpContext = 1800,
               .position = app::PositionSlot{836, 840},
               .button = app::LauncherButton{"VyreBtn", 0, 34, "3D Cellular Vyre aka Conway's Vyre"},
               .menu = std::nullopt,
               .closeOrder = 23,
               .runs = true});
    // The rule dialog has no launcher button and no menu entry of its own here; the viewer reaches
    // it through the table with app::WindowOf when its Universes item is chosen.
    table.Add({.name = "TaUniversesForm",
               .caption = "3D Universe Rules",
               .create = app::Factory<TaUniversesForm>(),
               .helpContext = 1856,
               .position = app::PositionSlot{844, 848},
               .button = std::nullopt,
               .menu = std::nullopt,
               .closeOrder = 24,
               .runs = false});
    // The file browser is likewise reached by the viewer through app::WindowOf, from its "View
    // .lif files..." item.
    table.Add({.name = "TVyreFilesForm",
               .caption = "Vyre Files:  *.lif",
               .create = app::Factory<TVyreFilesForm>(),
               .helpContext = 2001,
               .position = app::PositionSlot{892, 968},
               .button = std::nullopt,
               .menu = std::nullopt,
               .closeOrder = 10,
               .runs = false});
}

} // namespace ca3d
