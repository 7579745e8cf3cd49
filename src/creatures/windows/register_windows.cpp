#include "creatures/windows/register_windows.h"

#include "app/windows/window_table.h"
#include "creatures/windows/ants_form.h"
#include "creatures/windows/grf_form.h"
#include "creatures/windows/gsr_show_form.h"
#include "creatures/windows/termites_form.h"

#include <QPointer>

#include <memory>

namespace creatures {

void RegisterCreatureWindows(app::WindowTable& table)
{
    // The world window is created right after its parameter window and the
    // two are joined then: each needs the other during a run.
    auto parameters = std::make_shared<QPointer<TGRFForm>>();
    table.Add({.name = "TGRFForm",
               .caption = "Grass Rabbit Fox",
               .create = [parameters](app::AppContext& context, platform::FormSpec spec) -> platform::Form* {
                   auto* form = new TGRFForm(context, std::move(spec));
                   *parameters = form;
                   return form;
               },
               .helpContext = 5000,
               .position = app::FormId::GRFForm,
               .button = app::LauncherButton{"GRFBtn", 162, 34, "GRF : Grass Rabbits Foxes"},
               .menu = app::LauncherMenuEntry{"GRF1", "GRF", 5},
               .closeOrder = 5,
               .runs = true});
    table.Add({.name = "TGSRShowForm",
               .caption = "Grass Rabbit Fox",
               .create = [parameters](app::AppContext& context, platform::FormSpec spec) -> platform::Form* {
                   auto* show = new TGSRShowForm(context, std::move(spec));
                   if (TGRFForm* form = *parameters) {
                       form->AttachShowForm(show);
                       show->AttachParameterForm(form);
                   }
                   return show;
               },
               .helpContext = 5000,
               .position = app::FormId::GSRShowForm,
               .button = std::nullopt,
               .menu = std::nullopt,
               .closeOrder = 4});
    table.Add({.name = "TTermitesForm",
               .caption = "Termites",
               .create = app::Factory<TTermitesForm>(),
               .helpContext = 6000,
               .position = app::FormId::TermitesForm,
               .button = app::LauncherButton{"TermitesBtn", 100, 30, "3D Langton's Termites"},
               .menu = app::LauncherMenuEntry{"Mite1", "Mite", 3},
               .closeOrder = 11,
               .runs = true});
    table.Add({.name = "TAntsForm",
               .caption = "Ants",
               .create = app::Factory<TAntsForm>(),
               .helpContext = 7000,
               .position = app::FormId::AntsForm,
               .button = app::LauncherButton{"AntsBtn", 130, 32, "3D Vants : Langton's Virtual Ants"},
               .menu = app::LauncherMenuEntry{"Ant1", "Ant", 4},
               .closeOrder = 12,
               .runs = true});
}

} // namespace creatures
