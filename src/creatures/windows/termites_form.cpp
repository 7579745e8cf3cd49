#include "creatures/windows/termites_form.h"

namespace creatures {

TTermitesForm::TTermitesForm(shell::Options& options, platform::Services& services)
    : Form(platform::FormSpec{"Termites", &options.settings.Left(shell::FormId::TermitesForm),
                                   &options.settings.Top(shell::FormId::TermitesForm), 6000, "Deruz.hlp",
                              &options.settings.AppClosing},
           services)
{
    setObjectName("TTermitesForm");
    setCentralWidget(platform::MakePlaceholderBody(
        "Langton-style termites gathering wood chips.\n\nThis window is still being built.", this));
}

} // namespace creatures
