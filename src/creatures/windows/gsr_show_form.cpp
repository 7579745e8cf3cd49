#include "creatures/windows/gsr_show_form.h"

namespace creatures {

TGSRShowForm::TGSRShowForm(app::AppContext& context, platform::FormSpec spec) : Form(std::move(spec), context.services)
{
    setCentralWidget(platform::MakePlaceholderBody(
        "The population chart of the grass-rabbit-fox world.\n\nThis window is still being built.", this));
}

} // namespace creatures
