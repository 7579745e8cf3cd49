#include "flock3d/windows/demo_form.h"

namespace flock3d {

TAAADemoForm::TAAADemoForm(shell::Options& options, platform::Services& services)
    : Form(platform::FormSpec{"Position Demo", &options.settings.Left(shell::FormId::AAADemoForm),
                                   &options.settings.Top(shell::FormId::AAADemoForm), 0, "Plumex.hlp",
                              &options.settings.AppClosing},
           services)
{
    setObjectName("TAAADemoForm");
    setCentralWidget(platform::MakePlaceholderBody(
        "The orientation demo of the flock module.\n\nThis window is still being built.", this));
}

} // namespace flock3d
