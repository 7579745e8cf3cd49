/*
 * Fills the program's window table with the four creature windows. Each entry gives a window
 * class, its caption, a factory that builds it, a help context, a screen position slot, an
 * optional launcher button and menu entry, and a close order.
 */
#include "creatures/windows/register_windows.h"

#include "app/windows/window_table.h"
#include "creatures/windows/ants_form.h"
#include "creatures/windows/grf_form.h"
#include "creatures/windows/gsr_show_form.h"
#include "creatures/windows/termites_form.h"

namespace creatures {

// The parameter window is marked as one that runs. Its launcher button and its menu entry both
// lead to it.
void RegisterCreatureWindows(app::WindowTable& table)
{
    // The parameter window and its world window find each other through
    // the table during a run.
    table.Add({.name = "TGRFForm",
               .caption = "Grass Rabbit Fox",
               .create = app::Factory<TGRFForm>(),
               .helpContext = 5000,
               .position = app::PositionSlot{896, 1012},
               .button = app::LauncherButton{"GRFBtn", 162, 34, "GRF : Grass Rabbits Foxes"},
               .menu = app::LauncherMenuEntry{"GRF1", "GRF", 5},
               .closeOrder = 5,
               .runs = true});
    // The show window has no launcher button and no menu entry, so the launcher offers no direct
    // way to open it. It shares help context 5000 with the parameter window, leaves runs at its
    // default, and its close order 4 comes just before that window's 5.
    table.Add({.name = "TGSRShowForm",
               .caption = "Grass Rabbit Fox",
               .create = app::Factory<TGSRShowForm>(),
               .helpContext = 5000,
               .position = app::PositionSlot{900, 964},
               .button = std::nullopt,
               .menu = std::nullopt,
               .closeOrder = 4});
    // Termites and ants each get their own help context (6000 and 7000) and their own close order,
    // and both are marked as windows that run.
    table.Add({.name = "TTermitesForm",
               .caption = "Termites",
               .create = app::Factory<TTermitesForm>(),
               .helpContext = 6000,
               .position = app::PositionSlot{904, 1016},
               .button = app::LauncherButton{"TermitesBtn", 100, 30, "3D Langton's Termites"},
               .menu = app::LauncherMenuEntry{"Mite1", "Mite", 3},
               .closeOrder = 11,
               .runs = true});
    table.Add({.name = "TAntsForm",
               .caption = "Ants",
               .create = app::Factory<TAntsForm>(),
               .helpContext = 7000,
               .position = app::PositionSlot{912, 1020},
               .button = app::LauncherButton{"AntsBtn", 130, 32, "3D Vants : Langton's Virtual Ants"},
               .menu = app::LauncherMenuEntry{"Ant1", "Ant", 4},
               .closeOrder = 12,
               .runs = true});
}

} // namespace creatures
