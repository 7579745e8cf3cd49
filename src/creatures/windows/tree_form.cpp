#include "creatures/windows/tree_form.h"

namespace creatures {

TATreeForm::TATreeForm(shell::Options& options, platform::Services& services)
    : Form(platform::FormSpec{"Tree", nullptr, nullptr, 9900, "Deruz.hlp",
                              &options.settings.AppClosing},
           services)
{
    setObjectName("TATreeForm");
    setCentralWidget(platform::MakePlaceholderBody(
        "The tree scene: a small walk-through in OpenGL.\n\nThis window is still being built.", this));
}

} // namespace creatures
