#include "ca2d/windows/colors_form.h"

namespace ca2d {

TColorsForm::TColorsForm(app::AppContext& context, platform::FormSpec spec) : Form(std::move(spec), context.services)
{
    setCentralWidget(platform::MakePlaceholderBody(
        "The colour chooser for the four cell colours.\n\nThis window is still being built.", this));
}

} // namespace ca2d
