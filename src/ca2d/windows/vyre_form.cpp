#include "ca2d/windows/vyre_form.h"

namespace ca2d {

TVyreForm::TVyreForm(app::AppContext& context, platform::FormSpec spec) : Form(std::move(spec), context.services)
{
    setCentralWidget(platform::MakePlaceholderBody(
        "The 2-D cellular automaton: Conway's rule in four grid sizes, three edge modes, colouring and the alien rules.\n\nThis window is still being built.", this));
}

} // namespace ca2d
