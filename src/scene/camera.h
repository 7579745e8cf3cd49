#pragma once

// The camera: a node that looks at its target (or along its direction when it
// has none), with a focal length and a far plane ("depth of view").
//
// Field of view, the same for every scene: the shorter side of the picture
// spans FieldOfView(focalLength) = 2 * atan(24 / focalLength) degrees (a 48 mm
// frame behind a lens of that focal length: 50 gives 51.3 degrees, 100 gives
// 27 degrees, 200 gives 13.7 degrees). Halving the focal length therefore
// halves the apparent size of everything, and apparent size goes with
// focalLength / distance.

#include "scene/node.h"

#include <optional>

namespace scene {

double FieldOfView(double focalLength);

struct Ray {
    Vec3 origin;
    Vec3 direction; // unit
};

struct ScreenPoint {
    double x = 0, y = 0; // pixels, y downwards
    double depth = 0;    // distance along the view direction
};

class Camera : public Node {
public:
    Camera() : Node(NodeKind::Camera) {}

    Node* target = nullptr;
    double focalLength = 50;
    double depthOfView = 500; // the far plane's distance

    Vec3 TargetPosition() const;
    double DistanceToTarget() const;
    // Moves the camera along the line to its target to the given distance.
    void SetDistanceToTarget(double distance);
    // Turns the camera around its target: pitch about its side axis, turn
    // about its up vector, both in degrees; it keeps looking at the target.
    void Orbit(double pitchDegrees, double turnDegrees);
    // Points the camera's direction at its target (after moving it).
    void AimAtTarget();

    // The screen's right and up directions, in world space.
    Vec3 ScreenRight() const;
    Vec3 ScreenUp() const;
    // The world vector for a screen delta (dx to the right, dy up), one unit
    // a pixel; callers scale it.
    Vec3 ScreenPlaneVector(double dx, double dy) const { return ScreenRight() * dx + ScreenUp() * dy; }

    Mat4 ViewMatrix() const;
    double NearPlane() const;
    Mat4 ProjectionMatrix(int width, int height) const;

    // Where a world point lands on a width x height picture; nothing when it
    // lies behind the camera.
    std::optional<ScreenPoint> Project(const Vec3& world, int width, int height) const;
    // The ray from the eye through a pixel.
    Ray PickRay(double x, double y, int width, int height) const;

private:
    Vec3 EyeWorld() const { return AbsolutePosition(); }
    Vec3 ViewDirection() const;
    Vec3 WorldUp() const;
};

} // namespace scene
