/*
 * Describes the three flock windows to the window table. Each entry gives a caption, a factory, a
 * help file, a position slot and a close order. Only the bird window has a launcher button, a help
 * context and runs set. The demo and Frenzy windows have no button and no menu entry.
 */
#include "flock3d/windows/register_windows.h"

#include "app/windows/window_table.h"
#include "flock3d/windows/bird_form.h"
#include "flock3d/windows/demo_form.h"
#include "flock3d/windows/frenzy_form.h"

namespace flock3d {

void RegisterFlock3dWindows(app::WindowTable& table)
{
    table.Add({.name = "TAAABirdForm",
               .caption = "Birds 3D",
               .create = app::Factory<TAAABirdForm>(),
               .helpFile = "Plumex.hlp",
               .helpContext = 8000,
               .position = app::PositionSlot{924, 1024},
               .button = app::LauncherButton{"Birds", 196, 32, "3D Birds: aka Reynold's Boids"},
               .menu = std::nullopt,
               .closeOrder = 1,
               .runs = true});
    // No helpContext is given here, so this entry keeps whatever default that field has.
    table.Add({.name = "TAAADemoForm",
               .caption = "Position Demo",
               .create = app::Factory<TAAADemoForm>(),
               .helpFile = "Plumex.hlp",
               .position = app::PositionSlot{952, 940},
               .button = std::nullopt,
               .menu = std::nullopt,
               .closeOrder = 22});
    // The help context 8100 must stay equal to the one TFrenzyForm::HelpBtnClick opens.
    table.Add({.name = "TFrenzyForm",
               .caption = "Frenzy",
               .create = app::Factory<TFrenzyForm>(),
               .helpFile = "Plumex.hlp",
               .helpContext = 8100,
               .position = app::PositionSlot{956, 936},
               .button = std::nullopt,
               .menu = std::nullopt,
               .closeOrder = 3});
}

} // namespace flock3d
