#pragma once

// A scene: the root of the node tree, the background, the light and the
// lighting model; and the questions a window asks of it without a display
// (which object is under the mouse, how many lie in a rectangle).

#include "scene/camera.h"
#include "scene/node.h"

#include <functional>
#include <limits>

namespace scene {

class Scene {
public:
    Dummy root;
    Rgba background{0.75f, 0.75f, 0.75f, 1};
    Light* light = nullptr; // none: a white light at the camera
    bool twoSidedLighting = true;
    bool cullBackFaces = false;
};

struct PickResult {
    Node* node = nullptr; // nothing under the point when null
    int instance = -1;    // the cube of a batch, else -1
    double distance = std::numeric_limits<double>::infinity();
    explicit operator bool() const { return node != nullptr; }
};

// The nearest shown object (cube, sphere, disk, sprite, mesh or batch cube)
// under the pixel (x, y) of a width x height picture.
PickResult Pick(const Scene& scene, const Camera& camera, double x, double y, int width, int height);

// How many shown objects and batch cubes have their centre inside the
// rectangle of corners (x0, y0) and (x1, y1), in front of the camera.
int CountInRectangle(const Scene& scene, const Camera& camera, double x0, double y0, double x1, double y1, int width,
                     int height);

// Calls `visit` for every node in the tree, parents before children.
void ForEachNode(Node& root, const std::function<void(Node&)>& visit);

// Where a ray first meets the box [min, max]; nothing when it misses.
std::optional<double> HitBox(const Ray& ray, const Vec3& min, const Vec3& max);

} // namespace scene
