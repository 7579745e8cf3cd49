#include "flock25d/windows/bird_dx_form.h"

namespace flock25d {

TBirdDXForm::TBirdDXForm(shell::Options& options, platform::Services& services)
    : Form(platform::FormSpec{"Birds 2.5 D", &options.settings.Left(shell::FormId::BirdDXForm),
                                   &options.settings.Top(shell::FormId::BirdDXForm), 8000, "Deruz.hlp",
                              &options.settings.AppClosing},
           services)
{
    setObjectName("TBirdDXForm");
    setCentralWidget(platform::MakePlaceholderBody(
        "The 2.5-D flock drawn in perspective, in six scenarios.\n\nThis window is still being built.", this));
}

} // namespace flock25d
