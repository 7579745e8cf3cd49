/*
 * Builds the "About" window, whose body is only a placeholder text widget filling the form's
 * centre.
 */
#include "flock3d/windows/about_boids.h"

namespace flock3d {

TAboutBoids::TAboutBoids(app::AppContext& context, platform::FormSpec spec) : Form(std::move(spec), context.services)
{
    setCentralWidget(platform::MakePlaceholderBody(
        "About Vyre and the flock module.\n\nThis window is still being built.", this));
}

} // namespace flock3d
