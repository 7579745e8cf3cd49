/*
 * Draws a 3-D universe into a QImage, either as cubes through an off-screen OpenGL renderer or as
 * a ray-cast volume written straight into the image's pixels. Start must come before any cube
 * drawing because it opens the OpenGL context. Draw frames the whole universe with the default
 * settings' colours each time it is called. Write draws, encodes the PNG in memory and writes the
 * file atomically.
 */
#include "cli/ca3d_render.h"

#include "app/settings.h"
#include "ca3d/gather.h"
#include "ca3d/universe_view.h"
#include "ca3d/volume_view.h"
#include "cli/commands.h"
#include "cli/offscreen_gl.h"
#include "cli/option_parser.h"
#include "platform/atomic_file.h"

#include <QBuffer>
#include <QImage>

#include <cstdio>

namespace cli {

struct UniverseRenderer::Impl {
    int width = 800, height = 600;
    bool volume = false;
    ca3d::VolumeView volumeView;
    ca3d::UniverseScene view;
    std::vector<ca3d::VisibleCell> cells;
    OffscreenGl gl; // last: its context goes before the scene
};

UniverseRenderer::UniverseRenderer(int width, int height, bool volume) : impl_(std::make_unique<Impl>())
{
    impl_->volume = volume;
    impl_->width = width;
    impl_->height = height;
}

UniverseRenderer::~UniverseRenderer() = default;

void UniverseRenderer::Start() { impl_->gl.Start("ca3d", "--render"); }

int UniverseRenderer::Width() const { return impl_->width; }
int UniverseRenderer::Height() const { return impl_->height; }

void UniverseRenderer::Write(const ca3d::Universe3D& universe, const std::string& path, const std::string& option)
{
    // A drawing that fails gives a null image and is reported below as a picture that could not be
    // drawn.
    const QImage image = Draw(universe);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A null image or a failed PNG encoding both become the same UsageError, before anything is
    // written.
    if (image.isNull() || !image.save(&buffer, "PNG"))
        throw UsageError(option + ": the picture could not be drawn");
    std::string error;
    if (!platform::writeFileAtomic(
            path, {reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size())}, &error))
        SaveFailed(option, path, error);
}

QImage UniverseRenderer::Draw(const ca3d::Universe3D& universe)
{
    // The colours come from the default settings, set afresh on each draw.
    app::Settings defaults;
    app::SetDefaults(defaults);
    const int edge = universe.EdgeLength();
    ca3d::SliceBounds all;
    // The bounds run from 0 to edge - 1 on all three axes: the whole universe.
    for (int a = 0; a < 3; ++a) {
        all.Min[a] = 0;
        all.Max[a] = edge - 1;
    }
    const ca3d::GatherColours colours{defaults.FullColor, defaults.GrowingColor, defaults.OverpopulatedColor};
    auto& view = impl_->view;
    // The viewer's camera, turned as when the viewer is shown, but aimed at
    // the middle of the universe and far enough away to take it all in.
    view.FrameWholeUniverse(edge);
    if (impl_->volume) {
        // Every live cell, one ray a pixel; the picture needs no OpenGL. The
        // universe fills the picture.
        view.FitView(all, impl_->width, impl_->height, edge);
        impl_->volumeView.Build(universe.Cells().data(), universe.Marks().data(), edge, all,
                                ca3d::ColourScheme::TwoTone);
        QImage image(impl_->width, impl_->height, QImage::Format_RGB32);
        ca3d::VolumeStyle style;
        style.Colours = colours;
        style.Light = view.light1->AbsolutePosition();
        impl_->volumeView.Render(*view.mainCam, impl_->width, impl_->height, style,
                                 reinterpret_cast<uint32_t*>(image.bits()));
        return image;
    }
    ca3d::GatherVisible(universe.Cells().data(), universe.Marks().data(), edge, all, ca3d::ColourScheme::TwoTone,
                        colours, INT64_MAX, impl_->cells, true);
    view.Fill(impl_->cells, 1.0);
    return impl_->gl.Renderer().Render(view.scene, *view.mainCam, impl_->width, impl_->height);
}

} // namespace cli
