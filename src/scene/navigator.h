#pragma once

// Walking a node through a scene: the navigator moves and turns it in the
// plane across a fixed "virtual up", so moving forward never climbs; mouse
// look turns it (and tilts what looks through it) with the mouse.

#include "scene/node.h"

namespace scene {

class Navigator {
public:
    explicit Navigator(Node& walker, Vec3 virtualUp = {0, 1, 0}) : walker_(walker), virtualUp_(Normalized(virtualUp)) {}

    // Along the walker's direction flattened onto the ground plane.
    void MoveForward(double distance);
    // Sideways, along the walker's right hand (negative: to the left).
    void StrafeHorizontal(double distance);
    // About the virtual up; positive turns to the right.
    void TurnHorizontal(double degrees);
    // Tilts `viewer` (a camera under the walker) up or down, kept within
    // 89 degrees of the horizon.
    void TurnVertical(Node& viewer, double degrees);

    Node& Walker() { return walker_; }

private:
    Node& walker_;
    Vec3 virtualUp_;
};

// Mouse look: each mouse movement turns the walker horizontally and tilts the
// viewer by speed / 100 degrees a pixel (speed 20: a fifth of a degree).
class MouseLook {
public:
    MouseLook(Navigator& navigator, Node& viewer) : navigator_(navigator), viewer_(viewer) {}
    bool active = false;
    double speed = 20;
    bool invertY = false;
    // dx, dy: the mouse movement in pixels since the last call.
    void Apply(double dx, double dy);

private:
    Navigator& navigator_;
    Node& viewer_;
};

} // namespace scene
