#include "ca3d/windows/vyre3d_form.h"

namespace ca3d {

Tavyre3dForm::Tavyre3dForm(app::AppContext& context, platform::FormSpec spec) : Form(std::move(spec), context.services)
{
    setCentralWidget(platform::MakePlaceholderBody(
        "The 3-D cellular automaton of up to 512 cubed cells.\n\nThis window is still being built.", this));
}

} // namespace ca3d
