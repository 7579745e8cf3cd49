#include "ca3d/windows/universes_form.h"

namespace ca3d {

TaUniversesForm::TaUniversesForm(shell::Options& options, platform::Services& services)
    : Form(platform::FormSpec{"3D Universe Rules", &options.settings.Left(shell::FormId::UniversesForm),
                                   &options.settings.Top(shell::FormId::UniversesForm), 1856, "Deruz.hlp",
                              &options.settings.AppClosing},
           services)
{
    setObjectName("TaUniversesForm");
    setCentralWidget(platform::MakePlaceholderBody(
        "Rule strings and the 28 preset universes of the 3-D automaton.\n\nThis window is still being built.", this));
}

} // namespace ca3d
