#include "cli/ca3d_render.h"

#include "app/settings.h"
#include "ca3d/gather.h"
#include "ca3d/universe_view.h"
#include "cli/option_parser.h"
#include "platform/atomic_file.h"
#include "platform/number_text.h"
#include "scene/gl/offscreen.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <cstdlib>

namespace cli {

struct UniverseRenderer::Impl {
    int width = 800, height = 600;
    std::unique_ptr<QGuiApplication> app;
    std::unique_ptr<scene::OffscreenRenderer> renderer;
    ca3d::UniverseScene view;
    std::vector<ca3d::VisibleCell> cells;
};

UniverseRenderer::UniverseRenderer(const std::string& size) : impl_(std::make_unique<Impl>())
{
    const auto x = size.find('x');
    if (x == std::string::npos)
        throw UsageError("--render-size: '" + size + "' is not WxH");
    const auto w = platform::parseInteger(size.substr(0, x)), h = platform::parseInteger(size.substr(x + 1));
    if (!w.ok() || !h.ok() || w.value < 16 || h.value < 16 || w.value > 8192 || h.value > 8192)
        throw UsageError("--render-size: '" + size + "' is not WxH with sides from 16 to 8192");
    impl_->width = w.value;
    impl_->height = h.value;
}

UniverseRenderer::~UniverseRenderer()
{
    impl_->renderer.reset(); // its context goes before the application
}

namespace {

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// Whether Qt can open the platform it is told to use. Without a display
// connection the X and Wayland platforms abort the whole program, so that is
// checked here, where it can still be reported as a usage error.
bool DisplayReachable()
{
    const std::string platform = IsSet("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
    if (platform.rfind("xcb", 0) == 0)
        return IsSet("DISPLAY");
    if (platform.rfind("wayland", 0) == 0)
        return IsSet("WAYLAND_DISPLAY");
    if (!platform.empty())
        return true; // offscreen, eglfs, ...: no display server needed
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

} // namespace

void UniverseRenderer::Start()
{
    if (!QGuiApplication::instance()) {
        if (!DisplayReachable())
            throw UsageError("--render needs a display; run under one, e.g. xvfb-run -a vyre-cli ca3d ...");
        static int argc = 1;
        static char name[] = "vyre-cli";
        static char* argv[] = {name, nullptr};
        impl_->app = std::make_unique<QGuiApplication>(argc, argv);
    }
    impl_->renderer = std::make_unique<scene::OffscreenRenderer>();
    std::string error;
    if (!impl_->renderer->Initialize(&error))
        throw UsageError("--render: " + error);
}

int UniverseRenderer::Width() const { return impl_->width; }
int UniverseRenderer::Height() const { return impl_->height; }

void UniverseRenderer::Write(const ca3d::Universe3D& universe, const std::string& path, const std::string& option)
{
    const QImage image = Draw(universe);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG"))
        throw UsageError(option + ": the picture could not be drawn");
    std::string error;
    if (!platform::writeFileAtomic(
            path, {reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size())}, &error))
        throw UsageError(option + ": cannot write " + path + (error.empty() ? "" : ": " + error));
}

QImage UniverseRenderer::Draw(const ca3d::Universe3D& universe)
{
    app::Settings defaults;
    app::SetDefaults(defaults);
    const int edge = universe.EdgeLength();
    ca3d::SliceBounds all;
    for (int a = 0; a < 3; ++a) {
        all.Min[a] = 0;
        all.Max[a] = edge - 1;
    }
    const ca3d::GatherColours colours{defaults.FullColor, defaults.GrowingColor, defaults.OverpopulatedColor};
    ca3d::GatherVisible(universe.Cells().data(), universe.Marks().data(), edge, all, ca3d::ColourScheme::TwoTone,
                        colours, INT64_MAX, impl_->cells, true);
    auto& view = impl_->view;
    // The viewer's camera, turned as when the viewer is shown, but aimed at
    // the middle of the universe and far enough away to take it all in.
    view.ResetView();
    const double middle = (edge - 1) / 2.0;
    view.cube1->position = {middle, middle, middle};
    view.mainCam->position = view.cube1->position + scene::Normalized(scene::Vec3{1, 1, 1}) * (2.0 * edge + 10);
    view.mainCam->AimAtTarget();
    view.mainCam->Orbit(0, 20);
    view.CameraChanged(edge);
    view.Fill(impl_->cells, 1.0);
    return impl_->renderer->Render(view.scene, *view.mainCam, impl_->width, impl_->height);
}

} // namespace cli
