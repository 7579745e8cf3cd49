#include "creatures/windows/termites_form.h"

namespace creatures {

TTermitesForm::TTermitesForm(app::AppContext& context, platform::FormSpec spec) : Form(std::move(spec), context.services)
{
    setCentralWidget(platform::MakePlaceholderBody(
        "Langton-style termites gathering wood chips.\n\nThis window is still being built.", this));
}

} // namespace creatures
