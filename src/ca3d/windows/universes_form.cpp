#include "ca3d/windows/universes_form.h"

namespace ca3d {

TaUniversesForm::TaUniversesForm(app::AppContext& context, platform::FormSpec spec) : Form(std::move(spec), context.services)
{
    setCentralWidget(platform::MakePlaceholderBody(
        "Rule strings and the 28 preset universes of the 3-D automaton.\n\nThis window is still being built.", this));
}

} // namespace ca3d
