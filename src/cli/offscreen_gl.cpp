#include "cli/offscreen_gl.h"

#include "cli/option_parser.h"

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
std::string toolkitCommand = "vyre-cli";

void QuietToolkit(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg)
        std::fprintf(stderr, "vyre-cli %s: %s\n", toolkitCommand.c_str(), message.toLocal8Bit().constData());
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

OffscreenGl::~OffscreenGl()
{
    renderer_.reset(); // its context goes before the application
}

void OffscreenGl::Start(const std::string& command, const std::string& option)
{
    if (!QGuiApplication::instance()) {
        if (!DisplayReachable())
            throw UsageError(option + " needs a display; run under one, e.g. xvfb-run -a vyre-cli " + command + " ...");
        if (const auto display = XDisplayInUse(); display && !XServerAnswers(*display))
            throw UsageError(option + ": the display '" + *display + "' cannot be reached");
        toolkitCommand = command;
        qInstallMessageHandler(QuietToolkit);
        static int argc = 1;
        static char name[] = "vyre-cli";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    renderer_ = std::make_unique<scene::OffscreenRenderer>();
    std::string error;
    if (!renderer_->Initialize(&error))
        throw UsageError(option + ": " + error);
}

} // namespace cli
