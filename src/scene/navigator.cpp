/*
 * Moves and turns a walker node relative to a fixed virtual up, tilts a separate viewer node
 * within limits, and turns mouse pixel deltas into both. Flatten strips the up component, so
 * forward and sideways steps stay level.
 */
#include "scene/navigator.h"

#include <algorithm>

namespace scene {

namespace {

// A v parallel to up leaves a zero vector, which Normalized returns unchanged, so such a step does
// not move.
Vec3 Flatten(const Vec3& v, const Vec3& up) { return Normalized(v - up * Dot(v, up)); }

} // namespace

void Navigator::MoveForward(double distance)
{
    const Vec3 d = Flatten(walker_.Direction(), virtualUp_);
    walker_.position += d * distance;
}

void Navigator::StrafeHorizontal(double distance)
{
    // The walker's right hand: direction x up seen from above.
    const Vec3 right = Flatten(Cross(walker_.Direction(), virtualUp_), virtualUp_);
    walker_.position += right * distance;
}

void Navigator::TurnHorizontal(double degrees)
{
    // Direction and up turn together about the virtual up, so the walker's tilt against the ground
    // is kept.
    const Vec3 d = RotateAround(walker_.Direction(), virtualUp_, -degrees);
    const Vec3 u = RotateAround(walker_.Up(), virtualUp_, -degrees);
    walker_.SetOrientation(d, u);
}

void Navigator::TurnVertical(Node& viewer, double degrees)
{
    // The tilt of the viewer's direction above the horizon, kept within 89 degrees.
    const Vec3 d = viewer.Direction();
    // asin of the unit direction's dot with up gives its elevation. The clamp keeps rounding past
    // ±1 from producing NaN.
    const double now = Degrees(std::asin(std::clamp(Dot(Normalized(d), virtualUp_), -1.0, 1.0)));
    const double wanted = std::clamp(now + degrees, -89.0, 89.0);
    // Pitches by just the clamped difference. Example: now 80 and degrees 20 give wanted 89, so
    // the pitch is 9 degrees with the sign flipped.
    viewer.Pitch(-(wanted - now));
}

void MouseLook::Apply(double dx, double dy)
{
    if (!active)
        return;
    // Speed 20 gives 0.2 degrees a pixel. With invertY off, dy 10 tilts by -2 degrees.
    const double k = speed / 100.0;
    navigator_.TurnHorizontal(dx * k);
    navigator_.TurnVertical(viewer_, (invertY ? dy : -dy) * k);
}

} // namespace scene
