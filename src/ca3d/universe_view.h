#pragma once

// The scene the 3-D universe is shown in, shared by the viewer window and
// the command-line renderer: a silver background, the dummy at the origin
// with its axes, the invisible target cube, the camera and the light that
// follows it, and one batch of cubes for the shown cells.

#include "ca3d/gather.h"
#include "scene/scene.h"

#include <vector>

namespace ca3d {

struct UniverseScene {
    // Cubes narrower than this many pixels are drawn as point sprites.
    static constexpr double PointSpritePixels = 12;

    scene::Scene scene;
    scene::Dummy* dummyCube = nullptr; // at the origin, axes shown
    scene::Cube* cube1 = nullptr;      // invisible: the camera's target
    scene::Camera* mainCam = nullptr;
    scene::Light* light1 = nullptr;
    scene::CubeBatch* cubes = nullptr;

    UniverseScene();
    UniverseScene(const UniverseScene&) = delete;
    UniverseScene& operator=(const UniverseScene&) = delete;

    // Target at the origin; camera on the diagonal at distance 100, focal
    // length 50. Returns the distance over the focal length (2).
    double ResetView();
    // What showing the viewer does to the view: the target a little down the
    // picture, the camera turned 20 degrees about it.
    void ShowView();
    // Where the light stands: behind the camera (the system's light), or off
    // to its side and above, so that neighbouring faces differ.
    bool sideLight = false;
    // After every camera change: the light at 20 times the camera's place,
    // and the far plane past the whole universe of edge `edge`.
    void CameraChanged(int edge);
    // The camera as pictures of a whole universe take it: the viewer's
    // direction turned as when it is shown, aimed at the middle and far
    // enough away to take in all of it.
    void FrameWholeUniverse(int edge);
    // Fit View: keeps the camera's direction and focal length and places it
    // so that the box of cells (inclusive indices; cell [i][j][k] is the unit
    // box around scene point (k, j, i)) fills a width x height picture.
    // Returns the distance over the focal length.
    double FitView(const SliceBounds& box, int width, int height, int edge);
    // The shown cells into the batch, with edge length `cellSize`.
    void Fill(const std::vector<VisibleCell>& cells, double cellSize);
};

} // namespace ca3d
