#include "ca3d/windows/vyre3d_form.h"

namespace ca3d {

Tavyre3dForm::Tavyre3dForm(shell::Options& options, platform::Services& services)
    : Form(platform::FormSpec{"Vyre 3D Cells", &options.settings.Left(shell::FormId::Vyre3dForm),
                                   &options.settings.Top(shell::FormId::Vyre3dForm), 1800, "Deruz.hlp",
                              &options.settings.AppClosing},
           services)
{
    setObjectName("Tavyre3dForm");
    setCentralWidget(platform::MakePlaceholderBody(
        "The 3-D cellular automaton of up to 512 cubed cells.\n\nThis window is still being built.", this));
}

} // namespace ca3d
