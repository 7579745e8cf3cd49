#include "flock3d/windows/frenzy_form.h"

namespace flock3d {

TFrenzyForm::TFrenzyForm(app::AppContext& context, platform::FormSpec spec) : Form(std::move(spec), context.services)
{
    setCentralWidget(platform::MakePlaceholderBody(
        "Flock lists (.fnz): several flocks flying together.\n\nThis window is still being built.", this));
}

} // namespace flock3d
