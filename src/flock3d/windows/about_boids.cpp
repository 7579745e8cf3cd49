#include "flock3d/windows/about_boids.h"

namespace flock3d {

TAboutBoids::TAboutBoids(shell::Options& options, platform::Services& services)
    : Form(platform::FormSpec{" About Vyre", &options.settings.Left(shell::FormId::AboutBoids),
                                   &options.settings.Top(shell::FormId::AboutBoids), 0, "Deruz.hlp",
                              &options.settings.AppClosing},
           services)
{
    setObjectName("TAboutBoids");
    setCentralWidget(platform::MakePlaceholderBody(
        "About Vyre and the flock module.\n\nThis window is still being built.", this));
}

} // namespace flock3d
