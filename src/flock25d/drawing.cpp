/*
 * Turns flock state into canvas strokes. FlatArrowOf works out the seven points of a flat arrow
 * from a position and a heading, and DXDrawBird strokes and fills those points. DrawBoid paints a
 * projected bird's ground shadow, then its two wing triangles over it. Every routine sets the pen
 * and brush it fills with, so only DXDrawBird's first lines depend on the state a previous drawing
 * left.
 */
#include "flock25d/drawing.h"

#include <algorithm>
#include <cmath>

namespace flock25d {

namespace {

platform::CanvasPoint At(double x, double y) { return {ScreenCoordinate(x), ScreenCoordinate(y)}; }
platform::CanvasPoint At(const ScreenPoint& p) { return {p.x, p.y}; }

void Triangle(platform::Canvas& canvas, const ScreenPoint& a, const ScreenPoint& b, const ScreenPoint& c)
{
    canvas.polygon({At(a), At(b), At(c)});
}

} // namespace

// Normalising the velocity keeps the arrow `size` long at any speed, while a zero velocity stays
// (0, 0) and puts Tail and Middle on the head. Example: at (50, 50) heading (0, 3) with size 10,
// the unit heading is (0, 1), Tail is (50, 40) and Middle is (50, 45).
FlatArrow FlatArrowOf(double x, double y, double vx, double vy, int32_t size)
{
    const double s = size;
    double ux = vx, uy = vy;
    const double length = std::sqrt(vx * vx + vy * vy);
    if (length > 0.0) {
        ux = vx / length;
        uy = vy / length;
    }
    const double tx = x - s * ux, ty = y - s * uy;
    const double half = s / 2.0;
    const double mx = x - half * ux, my = y - half * uy;
    // v is the heading's x part; a NaN becomes 0 and the clamp keeps asin in its domain. With
    // heading (0, 1), v and theta are both 0.
    double v = s != 0.0 ? (x - tx) / s : 0.0;
    if (std::isnan(v))
        v = 0.0;
    v = std::clamp(v, -1.0, 1.0);
    double theta = std::asin(v);
    // asin only returns angles in [-pi/2, pi/2], so theta's sign is flipped when the tail's y
    // exceeds the head's.
    if (y - ty < 0.0)
        theta = -theta;
    // The wing and body offsets are plain numbers added to an angle in radians.
    FlatArrow a;
    a.Head = At(x, y);
    a.Tail = At(tx, ty);
    a.Middle = At(mx, my);
    a.Wing1 = At(x + s * std::cos(theta + 130.0), y + s * std::sin(theta + 130.0));
    a.Wing2 = At(x + s * std::cos(theta - 130.0), y + s * std::sin(theta - 130.0));
    a.Body1 = At(x + s * std::cos(theta + 135.0), y + s * std::sin(theta + 135.0));
    a.Body2 = At(x + s * std::cos(theta - 135.0), y + s * std::sin(theta - 135.0));
    return a;
}

void ClearCanvas(platform::Canvas& canvas)
{
    canvas.setPen(White);
    canvas.setBrush(White);
    canvas.fillRect(0, 0, canvas.width(), canvas.height());
}

void DXDrawBird(platform::Canvas& canvas, double x, double y, double vx, double vy, int32_t size, platform::Colour wing,
                platform::Colour body)
{
    const FlatArrow a = FlatArrowOf(x, y, vx, vy, size);
    canvas.moveTo(a.Head.x, a.Head.y);
    canvas.lineTo(a.Tail.x, a.Tail.y);
    canvas.moveTo(a.Head.x, a.Head.y);
    canvas.lineTo(a.Wing1.x, a.Wing1.y);
    canvas.moveTo(a.Head.x, a.Head.y);
    canvas.lineTo(a.Wing2.x, a.Wing2.y);
    canvas.lineTo(a.Wing1.x, a.Wing1.y);
    // The wing is filled before the body, so the body covers any overlap; both polygons repeat the
    // head to close.
    canvas.setPen(wing);
    canvas.setBrush(wing);
    canvas.polygon({a.Head, a.Wing1, a.Middle, a.Wing2, a.Head});
    canvas.setPen(body);
    canvas.setBrush(body);
    canvas.polygon({a.Head, a.Body1, a.Tail, a.Body2, a.Head});
}

void DrawBoidBody(platform::Canvas& canvas, const DxBird& b, platform::Colour upper, platform::Colour lower,
                  const ShadeTable& shades, int width)
{
    const platform::Colour outline = shades.Entries[static_cast<std::size_t>(ShadeIndex(b.Z, width))];
    canvas.setPen(outline);
    // The wing tested depends on the x heading, but the first triangle always uses Wing1 and the
    // second Wing2.
    const ScreenPoint& first = b.Vx > 0.0 ? b.Wing1 : b.Wing2;
    const ScreenPoint& second = b.Vx > 0.0 ? b.Wing2 : b.Wing1;
    canvas.setBrush(first.y < b.Head.y ? upper : lower);
    Triangle(canvas, b.Head, b.Wing1, b.Tail);
    canvas.setBrush(second.y < b.Head.y ? lower : upper);
    Triangle(canvas, b.Head, b.Wing2, b.Tail);
}

void DrawBoid(platform::Canvas& canvas, const DxBird& b, platform::Colour upper, platform::Colour lower,
              const ShadeTable& shades, int width)
{
    canvas.setPen(Grey);
    canvas.setBrush(Grey);
    // The grey shadow goes first so the body lies over it.
    canvas.polygon({At(b.GroundHead), At(b.GroundWing1), At(b.GroundTail), At(b.GroundWing2)});
    DrawBoidBody(canvas, b, upper, lower, shades, width);
}

void DrawObstacles(platform::Canvas& canvas, const std::vector<Obstacle>& obstacles)
{
    for (const Obstacle& o : obstacles) {
        canvas.setPen(Red);
        canvas.setBrush(Yellow);
        canvas.ellipse(o.Left, o.Top, o.Right, o.Bottom);
    }
}

void DrawFood(platform::Canvas& canvas, const Projection& projection, double fx, double fy, double fz)
{
    // A zero depth ratio is replaced by 0.001 to keep the division finite. Example: fz 1212 with
    // focal length 606 gives d 2, so fx 202 lands ScreenCoordinate(101) right of the centre.
    double d = fz / projection.Focal();
    if (d == 0.0)
        d = 0.001;
    const int32_t sx = ScreenCoordinate(fx / d) + projection.Width() / 2;
    const int32_t sy = ScreenCoordinate(fy / d) + projection.Height() / 2;
    canvas.setPen(Yellow);
    canvas.setBrush(Grey);
    // A column 20 wide and 100 tall hangs down from the projected point.
    canvas.ellipse(sx - 10, sy, sx + 10, sy + 100);
}

} // namespace flock25d
