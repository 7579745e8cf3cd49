#pragma once

// Draws a scene into a picture without a window: an off-screen surface, its
// own OpenGL context and a framebuffer. Needs a QGuiApplication and a display
// connection (under X, a virtual display such as Xvfb serves).

#include "scene/scene.h"

#include <QImage>

#include <memory>
#include <string>

namespace scene {

class OffscreenRenderer {
public:
    OffscreenRenderer();
    ~OffscreenRenderer();

    // False, with the reason in `error`, when no OpenGL 3.3 context can be had.
    bool Initialize(std::string* error = nullptr);
    QImage Render(const Scene& scene, const Camera& camera, int width, int height);
    // What the last picture drew of cube batches: every cube, and those drawn
    // as point sprites.
    std::size_t LastBatchCubes() const;
    std::size_t LastPointSprites() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace scene
