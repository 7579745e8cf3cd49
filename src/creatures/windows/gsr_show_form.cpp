#include "creatures/windows/gsr_show_form.h"

namespace creatures {

TGSRShowForm::TGSRShowForm(shell::Options& options, platform::Services& services)
    : Form(platform::FormSpec{"Grass Rabbit Fox", &options.settings.Left(shell::FormId::GSRShowForm),
                                   &options.settings.Top(shell::FormId::GSRShowForm), 5000, "Deruz.hlp",
                              &options.settings.AppClosing},
           services)
{
    setObjectName("TGSRShowForm");
    setCentralWidget(platform::MakePlaceholderBody(
        "The population chart of the grass-rabbit-fox world.\n\nThis window is still being built.", this));
}

} // namespace creatures
