#include "ca2d/windows/colors_form.h"

namespace ca2d {

TColorsForm::TColorsForm(shell::Options& options, platform::Services& services)
    : Form(platform::FormSpec{"Colors", &options.settings.Left(shell::FormId::ColorsForm),
                                   &options.settings.Top(shell::FormId::ColorsForm), 3000, "Deruz.hlp",
                              &options.settings.AppClosing},
           services)
{
    setObjectName("TColorsForm");
    setCentralWidget(platform::MakePlaceholderBody(
        "The colour chooser for the four cell colours.\n\nThis window is still being built.", this));
}

} // namespace ca2d
