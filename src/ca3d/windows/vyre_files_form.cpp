#include "ca3d/windows/vyre_files_form.h"

namespace ca3d {

TVyreFilesForm::TVyreFilesForm(app::AppContext& context, platform::FormSpec spec) : Form(std::move(spec), context.services)
{
    setCentralWidget(platform::MakePlaceholderBody(
        "The Life 1.05 pattern browser of the 3-D automaton.\n\nThis window is still being built.", this));
}

} // namespace ca3d
