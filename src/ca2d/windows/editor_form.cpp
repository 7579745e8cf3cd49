#include "ca2d/windows/editor_form.h"

namespace ca2d {

TEditorForm::TEditorForm(shell::Options& options, platform::Services& services)
    : Form(platform::FormSpec{"Vyre File Editor", &options.settings.Left(shell::FormId::EditorForm),
                                   &options.settings.Top(shell::FormId::EditorForm), 4000, "Deruz.hlp",
                              &options.settings.AppClosing},
           services)
{
    setObjectName("TEditorForm");
    setCentralWidget(platform::MakePlaceholderBody(
        "The pattern editor for .llf, .lmf, .lrf and .bmp patterns.\n\nThis window is still being built.", this));
}

} // namespace ca2d
