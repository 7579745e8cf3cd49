/*
 * Implements the camera's geometry: the point it looks at, its view direction, moving and orbiting
 * it around that point, and the view and projection matrices used to project world points to
 * pixels and to cast pick rays back. The node's position, direction and up are kept in its
 * parent's frame, so each world quantity passes through the parent's world matrix and each change
 * is converted back before it is stored. SetDistanceToTarget moves first and then calls
 * AimAtTarget, which reads the new eye position.
 */
#include "scene/camera.h"

#include <algorithm>

namespace scene {

// The max keeps a zero or negative focal length from dividing by zero. For example, 24 gives 2 *
// atan(1), which is 90 degrees.
double FieldOfView(double focalLength) { return Degrees(2 * std::atan(24.0 / std::max(focalLength, 1e-6))); }

// With no target, the point one unit along the view direction stands in, so DistanceToTarget is
// then 1.
Vec3 Camera::TargetPosition() const { return target ? target->AbsolutePosition() : EyeWorld() + ViewDirection(); }

double Camera::DistanceToTarget() const { return Length(TargetPosition() - EyeWorld()); }

namespace {

Mat4 ParentWorld(const Node& node) { return node.Parent() ? node.Parent()->WorldMatrix() : Mat4::Identity(); }

} // namespace

Vec3 Camera::WorldUp() const { return Normalized(ParentWorld(*this).TransformVector(Up())); }

Vec3 Camera::ViewDirection() const
{
    // A target that sits on the eye gives no direction, so the stored direction is used instead.
    if (target) {
        const Vec3 d = target->AbsolutePosition() - EyeWorld();
        if (Length(d) > 0)
            return Normalized(d);
    }
    return Normalized(ParentWorld(*this).TransformVector(Direction()));
}

namespace {

// Puts a world position into the node's parent frame.
Vec3 ToParent(const Node& node, const Vec3& world)
{
    return node.Parent() ? node.Parent()->WorldMatrix().Inverse().TransformPoint(world) : world;
}

Vec3 VectorToParent(const Node& node, const Vec3& world)
{
    return node.Parent() ? node.Parent()->WorldMatrix().Inverse().TransformVector(world) : world;
}

} // namespace

void Camera::SetDistanceToTarget(double distance)
{
    const Vec3 t = TargetPosition();
    Vec3 away = EyeWorld() - t;
    // With the eye on the target, it backs off against the current view direction.
    if (Length(away) == 0)
        away = -ViewDirection();
    // position is stored in the parent's frame.
    position = ToParent(*this, t + Normalized(away) * distance);
    AimAtTarget();
}

void Camera::AimAtTarget()
{
    const Vec3 d = VectorToParent(*this, TargetPosition() - EyeWorld());
    if (Length(d) > 0 && !SetDirection(d)) {
        // Looking straight along up: tilt up a little away from the target.
        SetOrientation(d, Up() - Normalized(d) * 0.01 + Right() * 0.01);
    }
}

void Camera::Orbit(double pitchDegrees, double turnDegrees)
{
    const Vec3 t = TargetPosition();
    Vec3 v = EyeWorld() - t;
    // An eye on the target has nothing to orbit around.
    if (Length(v) == 0)
        return;
    Vec3 up = WorldUp();
    // Turn about the up vector.
    v = RotateAround(v, up, turnDegrees);
    // Pitch about the side axis; the up vector goes along, so the camera can
    // pass over the top.
    Vec3 side = Normalized(Cross(-v, up));
    // side is zero when v runs along up; the screen's right axis takes over.
    if (Length(side) == 0)
        side = ScreenRight();
    v = RotateAround(v, side, -pitchDegrees);
    up = RotateAround(up, side, -pitchDegrees);
    position = ToParent(*this, t + v);
    const Vec3 dir = VectorToParent(*this, -v);
    SetOrientation(dir, VectorToParent(*this, up));
}

Vec3 Camera::ScreenRight() const
{
    // When the view runs along up, world z and then world x give a right axis.
    Vec3 r = Normalized(Cross(ViewDirection(), WorldUp()));
    if (Length(r) == 0)
        r = Normalized(Cross(ViewDirection(), {0, 0, 1}));
    if (Length(r) == 0)
        r = {1, 0, 0};
    return r;
}

Vec3 Camera::ScreenUp() const { return Cross(ScreenRight(), ViewDirection()); }

Mat4 Camera::ViewMatrix() const
{
    const Vec3 eye = EyeWorld();
    return Mat4::LookAt(eye, eye + ViewDirection(), ScreenUp());
}

double Camera::NearPlane() const
{
    // Deep enough for a 24-bit depth buffer, close enough to walk up to things.
    return std::clamp(depthOfView / 20000.0, 0.01, 1.0);
}

Mat4 Camera::ProjectionMatrix(int width, int height) const
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    const double aspect = double(width) / height;
    double fovY = FieldOfView(focalLength);
    // Widens fovY so that the width keeps the full angle. With a 500 x 1000 picture at 90 degrees,
    // tan 45 / 0.5 = 2, which gives 126.9 degrees.
    if (width < height) // the field of view spans the shorter side
        fovY = Degrees(2 * std::atan(std::tan(Radians(fovY) / 2) / aspect));
    // The far plane stays at least twice the near plane.
    return Mat4::Perspective(fovY, aspect, NearPlane(), std::max(depthOfView, NearPlane() * 2));
}

std::optional<ScreenPoint> Camera::Project(const Vec3& world, int width, int height) const
{
    const Mat4 view = ViewMatrix();
    const Vec3 inView = view.TransformPoint(world);
    // The view looks down -z, so z >= 0 lies on or behind the eye's plane.
    if (inView.z >= 0)
        return std::nullopt;
    const auto clip = ProjectionMatrix(width, height).TransformHomogeneous(inView);
    const double nx = clip[0] / clip[3], ny = clip[1] / clip[3];
    // Maps normalised -1..1 to pixels with y flipped downwards; depth is the distance along the
    // view.
    return ScreenPoint{(nx + 1) / 2 * width, (1 - ny) / 2 * height, -inView.z};
}

Ray Camera::PickRay(double x, double y, int width, int height) const
{
    const Mat4 inverse = (ProjectionMatrix(width, height) * ViewMatrix()).Inverse();
    // The max keeps an empty picture from dividing by zero.
    const double nx = 2 * x / std::max(width, 1) - 1;
    const double ny = 1 - 2 * y / std::max(height, 1);
    const Vec3 nearPoint = inverse.TransformPoint({nx, ny, -1});
    const Vec3 farPoint = inverse.TransformPoint({nx, ny, 1});
    return {nearPoint, Normalized(farPoint - nearPoint)};
}

} // namespace scene
