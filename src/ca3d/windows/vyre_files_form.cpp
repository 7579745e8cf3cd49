#include "ca3d/windows/vyre_files_form.h"

namespace ca3d {

TVyreFilesForm::TVyreFilesForm(shell::Options& options, platform::Services& services)
    : Form(platform::FormSpec{"Vyre Files:  *.lif", &options.settings.Left(shell::FormId::VyreFilesForm),
                                   &options.settings.Top(shell::FormId::VyreFilesForm), 2001, "Deruz.hlp",
                              &options.settings.AppClosing},
           services)
{
    setObjectName("TVyreFilesForm");
    setCentralWidget(platform::MakePlaceholderBody(
        "The Life 1.05 pattern browser of the 3-D automaton.\n\nThis window is still being built.", this));
}

} // namespace ca3d
