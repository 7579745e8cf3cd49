#include "creatures/windows/grf_form.h"

namespace creatures {

TGRFForm::TGRFForm(app::AppContext& context, platform::FormSpec spec) : Form(std::move(spec), context.services)
{
    setCentralWidget(platform::MakePlaceholderBody(
        "The grass-rabbit-fox world.\n\nThis window is still being built.", this));
}

} // namespace creatures
