#pragma once

// The perspective of the 2.5-D flock: a camera at the origin looking along +z
// onto a canvas of W x H pixels, the ground being the plane y = H. A world
// point at depth `Focal` = W / (Scale / 10) is drawn at its world size.

#include "platform/colour.h"

#include <array>
#include <cstdint>

namespace flock25d {

struct ScreenPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// One three-dimensional bird (Centers inn and the frenzy scenarios).
struct DxBird {
    double X = 0, Y = 0, Z = 0;
    double Vx = 0, Vy = 0, Vz = 0;
    ScreenPoint GroundHead, GroundWing1, GroundTail, GroundWing2;
    bool OnScreen = false;
    bool FlapUp = false;
    bool Feeding = false;
    bool Prey = false;
    bool Perched = false;
    ScreenPoint Wing1, Wing2, Tail, Head;
    int32_t Flap = 0;
    int32_t FeedTimer = 0;
    int32_t PerchTimer = 0;
    // The head has been projected at least once; a bird never projected is
    // never drawn.
    bool Projected = false;
};

// The body sizes a projection spreads the wings and places the tail with.
struct BodySizes {
    int32_t Size = 14;
    int32_t MidBody = 11;
    int32_t FlapRange = 21;
};
BodySizes BodySizesOf(int32_t size);

// The world-to-screen mapping of one frame.
class Projection {
public:
    Projection(int width, int height, double scale);

    int Width() const { return w_; }
    int Height() const { return h_; }
    double Focal() const { return focal_; }

    // Screen and ground point of a world point. A depth of exactly 0 (counted
    // in `crashes`) or a point that does not convert (NaN) leaves both points
    // as they were and returns false. Coordinates are clamped far outside the
    // canvas before rounding, halves to even.
    bool ProjectPoint(double x, double y, double z, ScreenPoint& screen, ScreenPoint& ground, int& crashes) const;

    // `BoidPerspective`: head, tail, wing tips and their ground points, and
    // OnScreen. A bird at or behind the camera (z not above 0) keeps its
    // points and is off screen; a bird whose velocity rounds to 0 in every
    // component keeps its tail and wing points.
    void BoidPerspective(DxBird& bird, const BodySizes& sizes, int& crashes) const;

    // 0 <= x < W - 1 and 0 <= y < H - 1.
    bool IsOnScreen(const ScreenPoint& p) const { return p.x >= 0 && p.x < w_ - 1 && p.y >= 0 && p.y < h_ - 1; }

private:
    int w_;
    int h_;
    double focal_;
};

// Outline colours by depth: entry 0 near, entry 32 far.
struct ShadeTable {
    std::array<platform::Colour, 33> Entries{};
    // The complement of the wing colour: the lower wing of a Centers inn bird.
    platform::Colour InverseWing = 0;
};
// The frenzy ramp: entry j is the grey 255 - 7j.
ShadeTable GreyRamp();
// The Centers inn table: each channel c of the wing colour moves in 32 steps
// of (2c - 255) div 32 from c towards the middle grey.
ShadeTable WingShades(platform::Colour wing);
// Depths from W (near) to 2W (far) map linearly onto the 33 entries; anything
// nearer or farther takes the first or last entry.
int ShadeIndex(double z, int width);

// A real as a screen coordinate: clamped far outside any canvas, then rounded
// halves to even; NaN gives `fallback`.
int32_t ScreenCoordinate(double v, int32_t fallback = 0);

} // namespace flock25d
