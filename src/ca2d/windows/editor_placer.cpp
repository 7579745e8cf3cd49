#include "ca2d/windows/editor_placer.h"

namespace ca2d {

TEditorPlacer::TEditorPlacer(app::AppContext& context, platform::FormSpec spec) : Form(std::move(spec), context.services)
{
    setCentralWidget(platform::MakePlaceholderBody(
        "Places a pattern in a larger grid.\n\nThis window is still being built.", this));
}

} // namespace ca2d
