#include "cli/ca3d_render.h"

#include "app/settings.h"
#include "ca3d/gather.h"
#include "ca3d/universe_view.h"
#include "ca3d/volume_view.h"
#include "cli/commands.h"
#include "cli/option_parser.h"
#include "platform/atomic_file.h"
#include "scene/gl/offscreen.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace cli {

struct UniverseRenderer::Impl {
    int width = 800, height = 600;
    bool volume = false;
    ca3d::VolumeView volumeView;
    std::unique_ptr<QGuiApplication> app;
    std::unique_ptr<scene::OffscreenRenderer> renderer;
    ca3d::UniverseScene view;
    std::vector<ca3d::VisibleCell> cells;
};

UniverseRenderer::UniverseRenderer(int width, int height, bool volume) : impl_(std::make_unique<Impl>())
{
    impl_->volume = volume;
    impl_->width = width;
    impl_->height = height;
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

// Whether the X server `display` names ("[host]:N[.S]") answers: its local
// socket (named or abstract) or, for a host, its TCP port. Qt ends the
// program when it cannot connect, so this is asked first.
bool XServerAnswers(const std::string& display)
{
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos)
        return false;
    const std::string host = display.substr(0, colon);
    const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 5)
        return false;
    if (host.empty() || host == "unix") {
        const std::string socketPath = "/tmp/.X11-unix/X" + number;
        for (const bool abstract : {true, false}) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0)
                return false;
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::size_t at = abstract ? 1 : 0;
            std::memcpy(address.sun_path + at, socketPath.data(), socketPath.size());
            const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + at + socketPath.size());
            const bool answered = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
            ::close(fd);
            if (answered)
                return true;
        }
        return false;
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(6000 + std::stoi(number)).c_str(), &hints, &found) != 0)
        return false;
    bool answered = false;
    for (addrinfo* a = found; a && !answered; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd >= 0) {
            answered = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
            ::close(fd);
        }
    }
    ::freeaddrinfo(found);
    return answered;
}

// The toolkit's own warnings (a missing XDG_RUNTIME_DIR and the like) are
// not the command's output; only a fatal message is let through.
void QuietToolkit(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg)
        std::fprintf(stderr, "vyre-cli ca3d: %s\n", message.toLocal8Bit().constData());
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

// The X display Qt will connect to, when it will use X.
std::optional<std::string> XDisplayInUse()
{
    const std::string platform = IsSet("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
    const bool x = platform.rfind("xcb", 0) == 0 || (platform.empty() && !IsSet("WAYLAND_DISPLAY"));
    if (!x || !IsSet("DISPLAY"))
        return std::nullopt;
    return std::string(std::getenv("DISPLAY"));
}

} // namespace

void UniverseRenderer::Start()
{
    if (!QGuiApplication::instance()) {
        if (!DisplayReachable())
            throw UsageError("--render needs a display; run under one, e.g. xvfb-run -a vyre-cli ca3d ...");
        if (const auto display = XDisplayInUse(); display && !XServerAnswers(*display))
            throw UsageError("--render: the display '" + *display + "' cannot be reached");
        qInstallMessageHandler(QuietToolkit);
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
        SaveFailed(option, path, error);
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
    return impl_->renderer->Render(view.scene, *view.mainCam, impl_->width, impl_->height);
}

} // namespace cli
