#include "creatures/windows/ants_form.h"

namespace creatures {

TAntsForm::TAntsForm(app::AppContext& context, platform::FormSpec spec) : Form(std::move(spec), context.services)
{
    setCentralWidget(platform::MakePlaceholderBody(
        "Langton-style virtual ants on food.\n\nThis window is still being built.", this));
}

} // namespace creatures
