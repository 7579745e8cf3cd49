#pragma once

// Everything the 2.5-D flock paints, through the Canvas seam: the window's
// QImage, a test's canvas and the command line's render all get the same
// strokes in the same order.

#include "flock25d/projection.h"
#include "platform/canvas.h"

#include <vector>

namespace flock25d {

inline constexpr platform::Colour White = 0xFFFFFF;
inline constexpr platform::Colour Grey = 0x808080;
inline constexpr platform::Colour Red = 0x0000FF;
inline constexpr platform::Colour Yellow = 0x00FFFF;

struct Obstacle {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The points of a flat arrow bird at (x, y) heading (vx, vy) with body size s.
struct FlatArrow {
    platform::CanvasPoint Head, Tail, Middle, Wing1, Wing2, Body1, Body2;
};
FlatArrow FlatArrowOf(double x, double y, double vx, double vy, int32_t size);

// `ClearCanvas`: pen and brush white, the whole canvas filled.
void ClearCanvas(platform::Canvas& canvas);
// `DXDrawBird`: the flat arrow; its first four lines use the pen the previous
// drawing left behind.
void DXDrawBird(platform::Canvas& canvas, double x, double y, double vx, double vy, int32_t size, platform::Colour wing,
                platform::Colour body);
// `DrawBoid`: shadow in grey, then two triangles outlined in the depth's shade.
void DrawBoid(platform::Canvas& canvas, const DxBird& bird, platform::Colour upper, platform::Colour lower,
              const ShadeTable& shades, int width);
// The bird without its shadow (the hunter).
void DrawBoidBody(platform::Canvas& canvas, const DxBird& bird, platform::Colour upper, platform::Colour lower,
                  const ShadeTable& shades, int width);
void DrawObstacles(platform::Canvas& canvas, const std::vector<Obstacle>& obstacles);
// The food's screen point is worked out afresh from its world point each
// frame; the world point never moves.
void DrawFood(platform::Canvas& canvas, const Projection& projection, double fx, double fy, double fz);

} // namespace flock25d
