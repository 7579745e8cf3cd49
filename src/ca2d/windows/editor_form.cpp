#include "ca2d/windows/editor_form.h"

namespace ca2d {

TEditorForm::TEditorForm(app::AppContext& context, platform::FormSpec spec) : Form(std::move(spec), context.services)
{
    setCentralWidget(platform::MakePlaceholderBody(
        "The pattern editor for .llf, .lmf, .lrf and .bmp patterns.\n\nThis window is still being built.", this));
}

} // namespace ca2d
