#pragma once

// OpenGL pictures for a command (ca3d --render, flock3d --film): the
// application object and an off-screen renderer of the scene layer. The
// display Qt would use is checked first, since Qt ends the program when it
// cannot connect; under X a virtual display serves (xvfb-run -a vyre-cli ...).

#include "scene/gl/offscreen.h"

#include <QGuiApplication>

#include <memory>
#include <string>

namespace cli {

class OffscreenGl {
public:
    OffscreenGl() = default;
    ~OffscreenGl();
    OffscreenGl(const OffscreenGl&) = delete;
    OffscreenGl& operator=(const OffscreenGl&) = delete;

    // Starts OpenGL for `command`; a missing display, a display that does
    // not answer or no OpenGL context is a UsageError naming `option`.
    void Start(const std::string& command, const std::string& option);

    scene::OffscreenRenderer& Renderer() { return *renderer_; }

private:
    std::unique_ptr<QGuiApplication> app_;
    std::unique_ptr<scene::OffscreenRenderer> renderer_;
};

} // namespace cli
