/*
 * Registers the program's windows in the shared window table and runs start-up. Start registers
 * them if the table is empty, creates every window while dialog messages are held, shows the held
 * messages in a single box, and then shows the launcher. The destructor destroys all windows that
 * the table holds.
 */
#include "shell/windows/vyre_app.h"

#include "ca2d/windows/register_windows.h"
#include "ca3d/windows/register_windows.h"
#include "creatures/windows/register_windows.h"
#include "flock25d/windows/register_windows.h"
#include "flock3d/windows/register_windows.h"
#include "platform/dialogs.h"
#include "scenes/windows/register_windows.h"
#include "shell/windows/about_boids.h"
#include "shell/windows/vyre_main_form.h"

namespace shell {

void RegisterAllWindows(app::WindowTable& table)
{
    // The launcher is registered first and has close order 0.
    table.Add({.name = "TVyreMainForm",
               .caption = "Vyre",
               .create = app::Factory<TVyreMainForm>(),
               .position = app::LauncherSlot,
               .closeOrder = 0});
    // The launcher's BuildButtons sorts its buttons by x and BuildMenu sorts its menu entries by
    // order, so this entry's button goes at x 364 and its menu item takes place 11 among the
    // launcher's own entries.
    table.Add({.name = "TAboutBoids",
               .caption = " About Vyre",
               .create = app::Factory<TAboutBoids>(),
               .position = app::PositionSlot{856, 1008},
               .button = app::LauncherButton{"AboutBtn", 364, 30, "About Vyre"},
               .menu = app::LauncherMenuEntry{"About1", "About", 11},
               .closeOrder = 21});
    ca2d::RegisterCa2dWindows(table);
    creatures::RegisterCreatureWindows(table);
    scenes::RegisterSceneWindows(table);
    flock3d::RegisterFlock3dWindows(table);
    flock25d::RegisterFlock25dWindows(table);
    ca3d::RegisterCa3dWindows(table);
}

VyreApp::VyreApp(std::string programDir, const platform::Services& services) : context(std::move(programDir), services)
{}

VyreApp::~VyreApp() { windows.DestroyAll(); }

void VyreApp::Start()
{
    // Registering only into an empty table keeps a second Start from adding every window twice.
    if (windows.Rows().empty())
        RegisterAllWindows(windows);
    // What the windows miss while they are made (models, pictures) is told in
    // one box before the launcher, not one box each.
    context.services.dialogs.HoldMessages();
    windows.CreateAll(context);
    // The held messages are shown before the launcher appears.
    context.services.dialogs.ShowHeld("Some of the program's files are missing or cannot be read:");
    Launcher()->show();
}

TVyreMainForm* VyreApp::Launcher() const { return windows.Get<TVyreMainForm>(); }

} // namespace shell
