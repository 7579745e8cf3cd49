/*
 * Adds one row to the program's window table, which lets it create, place, list in the launcher
 * menu and close the 2.5-D flock window.
 */
#include "flock25d/windows/register_windows.h"

#include "app/windows/window_table.h"
#include "flock25d/windows/bird_dx_form.h"

namespace flock25d {

void RegisterFlock25dWindows(app::WindowTable& table)
{
    app::WindowRow row;
    row.name = "TBirdDXForm";
    row.caption = "Birds 2.5 D";
    row.create = app::Factory<TBirdDXForm>();
    row.helpContext = 8000;
    row.position = app::PositionSlot{932, 960};
    row.menu = app::LauncherMenuEntry{"Bird1", "Bird", 6};
    row.closeOrder = 2;
    row.runs = true;
    // The filled row is moved into the table, so nothing reads it after this.
    table.Add(std::move(row));
}

} // namespace flock25d
