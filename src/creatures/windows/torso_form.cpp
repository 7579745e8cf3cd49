#include "creatures/windows/torso_form.h"

namespace creatures {

TDXTorsoForm::TDXTorsoForm(shell::Options& options, platform::Services& services)
    : Form(platform::FormSpec{"Torso", &options.settings.Left(shell::FormId::DXTorsoForm),
                                   &options.settings.Top(shell::FormId::DXTorsoForm), 9000, "Deruz.hlp",
                              &options.settings.AppClosing},
           services)
{
    setObjectName("TDXTorsoForm");
    setCentralWidget(platform::MakePlaceholderBody(
        "The torso window.\n\nThis window is still being built.", this));
}

} // namespace creatures
