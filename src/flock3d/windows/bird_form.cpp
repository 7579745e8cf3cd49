#include "flock3d/windows/bird_form.h"

namespace flock3d {

TAAABirdForm::TAAABirdForm(app::AppContext& context, platform::FormSpec spec) : Form(std::move(spec), context.services)
{
    setCentralWidget(platform::MakePlaceholderBody(
        "The 3-D boids flock: feeding, births, obstacles and a hunter.\n\nThis window is still being built.", this));
}

} // namespace flock3d
