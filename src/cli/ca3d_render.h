#pragma once

// Pictures of a 3-D universe for vyre-cli ca3d --render: the viewer's scene
// (its camera direction and "Two Tone" colours, aimed at the middle of the
// universe so that all of it shows) drawn off-screen through the
// scene layer. Drawing needs a display connection (xvfb-run serves).

#include "ca3d/universe.h"

#include <QImage>

#include <memory>
#include <string>

namespace cli {

class UniverseRenderer {
public:
    // Pictures of width x height pixels; `volume`: the volume view (every
    // shown cell, ray cast) instead of cubes.
    UniverseRenderer(int width, int height, bool volume = false);
    ~UniverseRenderer();
    // Starts OpenGL; throws UsageError when no display or context can be had.
    void Start();
    // Draws the universe's shown cells (all of them: no cell limit) and
    // writes a PNG atomically; throws UsageError when it cannot be written.
    void Write(const ca3d::Universe3D& universe, const std::string& path, const std::string& option);
    // The same picture, for a film.
    QImage Draw(const ca3d::Universe3D& universe);
    int Width() const;
    int Height() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace cli
