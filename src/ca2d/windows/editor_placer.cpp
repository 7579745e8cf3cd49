#include "ca2d/windows/editor_placer.h"

namespace ca2d {

TEditorPlacer::TEditorPlacer(shell::Options& options, platform::Services& services)
    : Form(platform::FormSpec{"Editor Placer", &options.settings.Left(shell::FormId::EditorPlacer),
                                   &options.settings.Top(shell::FormId::EditorPlacer), 4500, "Deruz.hlp",
                              &options.settings.AppClosing},
           services)
{
    setObjectName("TEditorPlacer");
    setCentralWidget(platform::MakePlaceholderBody(
        "Places a pattern in a larger grid.\n\nThis window is still being built.", this));
}

} // namespace ca2d
