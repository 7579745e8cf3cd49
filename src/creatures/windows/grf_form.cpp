#include "creatures/windows/grf_form.h"

namespace creatures {

TGRFForm::TGRFForm(shell::Options& options, platform::Services& services)
    : Form(platform::FormSpec{"Grass Rabbit Fox", &options.settings.Left(shell::FormId::GRFForm),
                                   &options.settings.Top(shell::FormId::GRFForm), 5000, "Deruz.hlp",
                              &options.settings.AppClosing},
           services)
{
    setObjectName("TGRFForm");
    setCentralWidget(platform::MakePlaceholderBody(
        "The grass-rabbit-fox world.\n\nThis window is still being built.", this));
}

} // namespace creatures
