#include "flock3d/windows/frenzy_form.h"

namespace flock3d {

TFrenzyForm::TFrenzyForm(shell::Options& options, platform::Services& services)
    : Form(platform::FormSpec{"Frenzy", &options.settings.Left(shell::FormId::FrenzyForm),
                                   &options.settings.Top(shell::FormId::FrenzyForm), 0, "Plumex.hlp",
                              &options.settings.AppClosing},
           services)
{
    setObjectName("TFrenzyForm");
    setCentralWidget(platform::MakePlaceholderBody(
        "Flock lists (.fnz): several flocks flying together.\n\nThis window is still being built.", this));
}

} // namespace flock3d
