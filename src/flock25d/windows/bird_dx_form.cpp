#include "flock25d/windows/bird_dx_form.h"

namespace flock25d {

TBirdDXForm::TBirdDXForm(app::AppContext& context, platform::FormSpec spec) : Form(std::move(spec), context.services)
{
    setCentralWidget(platform::MakePlaceholderBody(
        "The 2.5-D flock drawn in perspective, in six scenarios.\n\nThis window is still being built.", this));
}

} // namespace flock25d
