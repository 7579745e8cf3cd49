#include "creatures/windows/ants_form.h"

namespace creatures {

TAntsForm::TAntsForm(shell::Options& options, platform::Services& services)
    : Form(platform::FormSpec{"Ants", &options.settings.Left(shell::FormId::AntsForm),
                                   &options.settings.Top(shell::FormId::AntsForm), 7000, "Deruz.hlp",
                              &options.settings.AppClosing},
           services)
{
    setObjectName("TAntsForm");
    setCentralWidget(platform::MakePlaceholderBody(
        "Langton-style virtual ants on food.\n\nThis window is still being built.", this));
}

} // namespace creatures
