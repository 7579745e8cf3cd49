#include "flock3d/windows/bird_form.h"

namespace flock3d {

TAAABirdForm::TAAABirdForm(shell::Options& options, platform::Services& services)
    : Form(platform::FormSpec{"Birds 3D", &options.settings.Left(shell::FormId::AAABirdForm),
                                   &options.settings.Top(shell::FormId::AAABirdForm), 0, "Plumex.hlp",
                              &options.settings.AppClosing},
           services)
{
    setObjectName("TAAABirdForm");
    setCentralWidget(platform::MakePlaceholderBody(
        "The 3-D boids flock: feeding, births, obstacles and a hunter.\n\nThis window is still being built.", this));
}

} // namespace flock3d
