/*
 * A placeholder for the tree scene window: a plain form whose body text says it is still being
 * built.
 */
#include "creatures/windows/tree_form.h"

namespace creatures {

TATreeForm::TATreeForm(app::AppContext& context, platform::FormSpec spec) : Form(std::move(spec), context.services)
{
    setCentralWidget(platform::MakePlaceholderBody(
        "The tree scene: a small walk-through in OpenGL.\n\nThis window is still being built.", this));
}

} // namespace creatures
