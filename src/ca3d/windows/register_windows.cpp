#include "ca3d/windows/register_windows.h"

#include "app/windows/window_table.h"
#include "ca3d/windows/universes_form.h"
#include "ca3d/windows/vyre3d_form.h"
#include "ca3d/windows/vyre_files_form.h"

namespace ca3d {

void RegisterCa3dWindows(app::WindowTable& table)
{
    // The viewer and its two companions find each other through the table
    // when first needed (they are created one after the other).
    const app::WindowTable* windows = &table;
    table.Add({.name = "Tavyre3dForm",
               .caption = "Vyre 3D Cells",
               .create = [windows](app::AppContext& context, platform::FormSpec spec) -> platform::Form* {
                   auto* form = new Tavyre3dForm(context, std::move(spec));
                   form->universesDialog = [windows] { return windows->Get<TaUniversesForm>("TaUniversesForm"); };
                   form->filesBrowser = [windows] { return windows->Get<TVyreFilesForm>("TVyreFilesForm"); };
                   return form;
               },
               .helpContext = 1800,
               .position = app::FormId::Vyre3dForm,
               .button = app::LauncherButton{"VyreBtn", 0, 34, "3D Cellular Vyre aka Conway's Vyre"},
               .menu = std::nullopt,
               .closeOrder = 23,
               .runs = true});
    table.Add({.name = "TaUniversesForm",
               .caption = "3D Universe Rules",
               .create = app::Factory<TaUniversesForm>(),
               .helpContext = 1856,
               .position = app::FormId::UniversesForm,
               .button = std::nullopt,
               .menu = std::nullopt,
               .closeOrder = 24,
               .runs = false});
    table.Add({.name = "TVyreFilesForm",
               .caption = "Vyre Files:  *.lif",
               .create = [windows](app::AppContext& context, platform::FormSpec spec) -> platform::Form* {
                   auto* form = new TVyreFilesForm(context, std::move(spec));
                   form->viewer = [windows] { return windows->Get<Tavyre3dForm>("Tavyre3dForm"); };
                   return form;
               },
               .helpContext = 2001,
               .position = app::FormId::VyreFilesForm,
               .button = std::nullopt,
               .menu = std::nullopt,
               .closeOrder = 10,
               .runs = false});
}

} // namespace ca3d
