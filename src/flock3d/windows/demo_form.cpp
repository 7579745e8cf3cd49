#include "flock3d/windows/demo_form.h"

namespace flock3d {

TAAADemoForm::TAAADemoForm(app::AppContext& context, platform::FormSpec spec) : Form(std::move(spec), context.services)
{
    setCentralWidget(platform::MakePlaceholderBody(
        "The orientation demo of the flock module.\n\nThis window is still being built.", this));
}

} // namespace flock3d
