#include "flock25d/windows/register_windows.h"

#include "app/windows/window_table.h"
#include "flock25d/windows/bird_dx_form.h"

namespace flock25d {

void RegisterFlock25dWindows(app::WindowTable& table)
{
    table.Add({.name = "TBirdDXForm",
               .caption = "Birds 2.5 D",
               .create = app::Factory<TBirdDXForm>(),
               .helpContext = 8000,
               .position = app::FormId::BirdDXForm,
               .menu = app::LauncherMenuEntry{"Bird1", "Bird", 6},
               .closeOrder = 2,
               .runs = true});
}

} // namespace flock25d
