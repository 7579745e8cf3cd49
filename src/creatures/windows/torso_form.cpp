/*
 * A placeholder torso window: a plain form whose body only says the window is still being built.
 */
#include "creatures/windows/torso_form.h"

namespace creatures {

TDXTorsoForm::TDXTorsoForm(app::AppContext& context, platform::FormSpec spec) : Form(std::move(spec), context.services)
{
    setCentralWidget(platform::MakePlaceholderBody(
        "The torso window.\n\nThis window is still being built.", this));
}

} // namespace creatures
