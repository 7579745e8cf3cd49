/*
 * Turns world points into screen pixels for the 2.5-D flock and builds the depth-shaded outline
 * colours. ScreenCoordinate is the common rounding step. ProjectPoint divides x, y and the ground
 * height H by depth over the focal length and then shifts by half the canvas. BoidPerspective
 * calls it for the head, then for a tail and two wing tips placed back along the velocity.
 * ShadeIndex picks the entry, from a table GreyRamp or WingShades built, that a depth is drawn
 * with.
 */
#include "flock25d/projection.h"

#include "flock25d/dx_params.h"

#include <algorithm>
#include <cmath>

namespace flock25d {

namespace {

// Far enough outside any canvas that a clamped point draws as the real one
// would, near enough that polygon filling stays cheap and exact.
constexpr double CoordinateLimit = 1.0e6;

// A cube-norm speed: the largest absolute component after rounding, e.g. (2.4, -3.6, 0.5) gives
// max(2, 4, 0) = 4, because 0.5 rounds to even 0.
double LargestRounded(double a, double b, double c)
{
    return std::max({std::nearbyint(std::fabs(a)), std::nearbyint(std::fabs(b)), std::nearbyint(std::fabs(c))});
}

} // namespace

int32_t ScreenCoordinate(double v, int32_t fallback)
{
    if (std::isnan(v))
        return fallback;
    // Clamping first keeps the cast within int32_t range, where converting an out-of-range double
    // would be undefined.
    v = std::clamp(v, -CoordinateLimit, CoordinateLimit);
    return static_cast<int32_t>(std::nearbyint(v));
}

BodySizes BodySizesOf(int32_t size) { return BodySizes{size, MidBodyOf(size), FlapRangeOf(size)}; }

// Width 400 with scale 10 gives focal 400; scale 20 halves it to 200, which draws everything twice
// as large.
Projection::Projection(int width, int height, double scale) : w_(width), h_(height), focal_(width / (scale / 10.0)) {}

bool Projection::ProjectPoint(double x, double y, double z, ScreenPoint& screen, ScreenPoint& ground,
                              int& crashes) const
{
    // Depth in focal lengths. With x = 100, z = 800 and focal 400, d = 2, sx = 50, and screen.x =
    // 50 + W/2.
    const double d = z / focal_;
    if (d == 0.0) {
        ++crashes;
        return false;
    }
    // gy is where the ground plane y = H appears at this depth, so the ground point shares the
    // screen x and drops to the floor's line.
    const double sx = x / d, sy = y / d, gy = h_ / d;
    if (std::isnan(sx) || std::isnan(sy) || std::isnan(gy))
        return false;
    screen.x = ScreenCoordinate(sx) + w_ / 2;
    screen.y = ScreenCoordinate(sy) + h_ / 2;
    ground.x = screen.x;
    ground.y = ScreenCoordinate(gy) + h_ / 2;
    return true;
}

void Projection::BoidPerspective(DxBird& b, const BodySizes& sizes, int& crashes) const
{
    // The negated test also catches a NaN depth.
    if (!(b.Z > 0.0)) {
        b.OnScreen = false;
        return;
    }
    // Projected is never cleared here, so a later failed projection keeps the older, still
    // drawable, head.
    if (ProjectPoint(b.X, b.Y, b.Z, b.Head, b.GroundHead, crashes))
        b.Projected = true;
    const double m = LargestRounded(b.Vx, b.Vy, b.Vz);
    if (m > 0.0 && !std::isnan(m)) {
        // The tail sits Size back along the velocity in the cube norm: V = (4, 0, 0) with Size 14
        // gives t = 3.5, a tail 14 units behind.
        const double t = sizes.Size / m;
        ProjectPoint(b.X - b.Vx * t, b.Y - b.Vy * t, b.Z - b.Vz * t, b.Tail, b.GroundTail, crashes);
        const double r = sizes.MidBody / m;
        const double rx = b.X - b.Vx * r, ry = b.Y - b.Vy * r, rz = b.Z - b.Vz * r;
        // (a, c) is (-rz, rx) / FlapRange, at right angles in x-z to the line from the camera. rx
        // = 0, rz = 420 and FlapRange 21 give wing tips at x ± 20; the wing height follows Flap.
        const double a = -rz / sizes.FlapRange;
        const double c = rx / sizes.FlapRange;
        const double wy = ry - b.Flap;
        ProjectPoint(rx - a, wy, rz - c, b.Wing1, b.GroundWing1, crashes);
        ProjectPoint(rx + a, wy, rz + c, b.Wing2, b.GroundWing2, crashes);
    }
    b.OnScreen = b.Projected && IsOnScreen(b.Head);
}

ShadeTable GreyRamp()
{
    ShadeTable t;
    // Entry 0 is 255 and entry 32 is 255 - 224 = 31.
    for (int j = 0; j < 33; ++j) {
        const auto c = static_cast<uint8_t>(255 - 7 * j);
        t.Entries[static_cast<std::size_t>(j)] = platform::makeColour(c, c, c);
    }
    return t;
}

ShadeTable WingShades(platform::Colour wing)
{
    ShadeTable t;
    const int r = platform::redOf(wing), g = platform::greenOf(wing), b = platform::blueOf(wing);
    // Integer division truncates towards zero: c = 255 steps 7 and ends at 31; c = 0 steps -7 and
    // ends at 224; c = 128 steps 0 and stays. The clamp keeps each channel within 0..255.
    const int sr = (2 * r - 255) / 32, sg = (2 * g - 255) / 32, sb = (2 * b - 255) / 32;
    auto channel = [](int c, int step, int j) { return static_cast<uint8_t>(std::clamp(c - j * step, 0, 255)); };
    for (int j = 0; j < 33; ++j)
        t.Entries[static_cast<std::size_t>(j)] =
            platform::makeColour(channel(r, sr, j), channel(g, sg, j), channel(b, sb, j));
    t.InverseWing = platform::makeColour(static_cast<uint8_t>(255 - r), static_cast<uint8_t>(255 - g),
                                         static_cast<uint8_t>(255 - b));
    return t;
}

int ShadeIndex(double z, int width)
{
    if (std::isnan(z) || width <= 0)
        return 0;
    // Width 400: z = 600 gives t = 16; z at or below 400 gives 0; z at or above 800 gives 32.
    const double t = (z - width) / width * 32.0;
    if (t <= 0.0)
        return 0;
    if (t >= 32.0)
        return 32;
    return static_cast<int>(t);
}

} // namespace flock25d
