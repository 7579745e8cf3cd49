// The canvas's span filler against QPainter: every shape, drawn both ways on
// the same background, must light the same pixels in the same colours.

#include "platform/qt/image_canvas.h"
#include "platform/qt/qt_services.h"
#include "platform/random.h"

#include <QPainter>
#include <QPolygon>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using platform::CanvasPoint;
using platform::Colour;
using platform::ImageCanvas;

namespace {

// Draws every shape with QPainter, as the canvas did before it had a filler.
class PainterCanvas {
public:
    // Both canvases start from the same RGB32 picture filled with the background, so any pixel
    // that differs afterwards was drawn differently.
    PainterCanvas(int width, int height, Colour background) : image_(width, height, QImage::Format_RGB32)
    {
        image_.fill(platform::toQColor(background));
    }
    // Always a pen one pixel wide; the wider pen is tested at 240 through a QPainter set up
    // directly.
    void setPen(Colour c) { pen_ = QPen(platform::toQColor(c), 1); }
    void setBrush(Colour c) { brush_ = QBrush(platform::toQColor(c)); }
    // With no brush, polygon and ellipse draw only their outlines, as Draw uses for Outlined and
    // HollowEllipse.
    void clearBrush() { brush_ = Qt::NoBrush; }
    void moveTo(int x, int y) { current_ = QPoint(x, y); }
    // Draws from the current point up to one step short of the target, so the end pixel stays
    // unlit and a following segment lights it once as its own start. For example, from (20, 20) to
    // (35, 25) the delta is (15, 5) and steps is 15, so the line stops at (20, 20) + (15, 5) ×
    // 14/15 ≈ (34, 24.67).
    void lineTo(int x, int y)
    {
        const QPoint to(x, y);
        // Without this check, a zero-length move would divide by zero steps.
        if (to != current_) {
            QPainter painter(&image_);
            painter.setPen(pen_);
            const QPoint delta = to - current_;
            const int steps = std::max(std::abs(delta.x()), std::abs(delta.y()));
            const QPointF last = QPointF(current_) + QPointF(delta) * (static_cast<double>(steps - 1) / steps);
            painter.drawLine(QPointF(current_), last);
        }
        // The current point moves even when nothing was drawn.
        current_ = to;
    }
    void polygon(const std::vector<CanvasPoint>& points)
    {
        // An empty list draws nothing; a list of one or two points still goes to drawPolygon.
        if (points.empty())
            return;
        QPolygon shape;
        for (const CanvasPoint& p : points)
            shape << QPoint(p.x, p.y);
        // Each call opens its own painter, so pen and brush are set again every time and the
        // painting is finished when the painter is destroyed at the end of the call.
        QPainter painter(&image_);
        painter.setPen(pen_);
        painter.setBrush(brush_);
        painter.drawPolygon(shape);
    }
    // Right and bottom are exclusive, so an empty or inverted box draws nothing.
    void ellipse(int left, int top, int right, int bottom)
    {
        if (right <= left || bottom <= top)
            return;
        QPainter painter(&image_);
        painter.setPen(pen_);
        painter.setBrush(brush_);
        // The canvas's right/bottom become the QRect corner (right − 2, bottom − 2). For example,
        // (10, 10, 31, 30) becomes the QRect from (10, 10) to (29, 28).
        painter.drawEllipse(QRect(QPoint(left, top), QPoint(right - 2, bottom - 2)));
    }
    // A const reference; the test at 239 casts the const away to paint on it directly.
    const QImage& image() const { return image_; }

private:
    QImage image_;
    // Defaults only: Draw always sets the pen, and either sets or clears the brush, before
    // drawing.
    QPen pen_{Qt::black};
    QBrush brush_{Qt::white};
    // (0, 0) until moveTo is called.
    QPoint current_;
};

// The order and the count of five matter: describe prints the numeric value, and the random test
// casts next(5) to a Kind.
enum class Kind { Filled, Outlined, Lines, Ellipse, HollowEllipse };

struct Shape {
    Kind kind;
    std::vector<CanvasPoint> points; // corners, the lines' points, or an ellipse's left, top / right, bottom
    std::string describe() const
    {
        std::ostringstream out;
        out << "kind " << static_cast<int>(kind) << ":";
        for (const CanvasPoint& p : points)
            out << " (" << p.x << "," << p.y << ")";
        return out.str();
    }
};

// Three different colours, so an unpainted, an outlined and a filled pixel can be told apart.
constexpr Colour Background = 0x406080, Pen = 0x0000FF, Brush = 0x00FFFF;

// One routine for both canvases, which offer the same method names. Lines needs at least one
// point, and the two ellipse kinds need two.
template <class C>
void Draw(C& canvas, const Shape& s)
{
    canvas.setPen(Pen);
    if (s.kind == Kind::Outlined || s.kind == Kind::HollowEllipse)
        canvas.clearBrush();
    else
        canvas.setBrush(Brush);
    switch (s.kind) {
    case Kind::Filled:
    case Kind::Outlined: canvas.polygon(s.points); break;
    case Kind::Lines:
        // The first point only moves the pen; each later point draws a segment from the one
        // before.
        canvas.moveTo(s.points[0].x, s.points[0].y);
        for (std::size_t i = 1; i < s.points.size(); ++i)
            canvas.lineTo(s.points[i].x, s.points[i].y);
        break;
    case Kind::Ellipse:
    // points[0] is left, top and points[1] is right, bottom, both passed as they are.
    case Kind::HollowEllipse: canvas.ellipse(s.points[0].x, s.points[0].y, s.points[1].x, s.points[1].y); break;
    }
}

// "" when both ways give the same picture, else the first pixel that differs.
std::string Compare(const Shape& s, int width, int height)
{
    // A fresh pair of canvases for each shape, so no pen position or colour carries over from the
    // shape before.
    ImageCanvas fast(width, height, Background);
    PainterCanvas slow(width, height, Background);
    Draw(fast, s);
    Draw(slow, s);
    // Scans row by row and reports only the first differing pixel, with both values in hex.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (fast.image().pixel(x, y) != slow.image().pixel(x, y)) {
                std::ostringstream out;
                out << s.describe() << " on " << width << "x" << height << ": pixel (" << x << "," << y << ") is "
                    << std::hex << fast.image().pixel(x, y) << ", QPainter gives " << slow.image().pixel(x, y);
                return out.str();
            }
    return "";
}

} // namespace

TEST(SpanFill, ShapesMatchThePainter)
{
    // All drawn on a 60×50 canvas, so negative coordinates and those beyond 60 or 50 test the
    // clipping.
    const std::vector<Shape> shapes = {
        // Triangles and quadrilaterals of a bird and its shadow, every way round.
        {Kind::Filled, {{10, 10}, {30, 14}, {12, 25}}},
        {Kind::Filled, {{12, 25}, {30, 14}, {10, 10}}},
        {Kind::Filled, {{20, 5}, {35, 30}, {5, 30}}},
        {Kind::Filled, {{20, 30}, {35, 5}, {5, 5}}},
        {Kind::Filled, {{5, 20}, {25, 18}, {40, 21}, {24, 23}}},
        {Kind::Filled, {{3, 3}, {9, 3}, {9, 9}, {3, 9}}},
        // The flat arrow: five points, first and last the same, crossing itself.
        {Kind::Filled, {{20, 20}, {8, 28}, {14, 14}, {30, 9}, {20, 20}}},
        {Kind::Filled, {{20, 20}, {30, 28}, {14, 14}, {8, 9}, {20, 20}}},
        // Thin, flat, steep and degenerate.
        {Kind::Filled, {{2, 2}, {40, 3}, {2, 4}}},
        {Kind::Filled, {{2, 2}, {3, 40}, {4, 2}}},
        {Kind::Filled, {{5, 5}, {25, 5}, {15, 5}}},
        {Kind::Filled, {{5, 5}, {25, 25}, {15, 15}}},
        {Kind::Filled, {{7, 7}, {7, 7}, {7, 7}}},
        {Kind::Filled, {{7, 7}, {12, 9}}},
        {Kind::Filled, {{7, 7}}},
        {Kind::Outlined, {{10, 10}, {30, 14}, {12, 25}}},
        {Kind::Outlined, {{20, 20}, {8, 28}, {14, 14}, {30, 9}, {20, 20}}},
        {Kind::Outlined, {{3, 3}, {9, 3}, {9, 9}, {3, 9}}},
        {Kind::Outlined, {{3, 3}, {4, 4}, {3, 5}, {2, 4}}},
        // Cut by each edge and corner of the canvas, and wholly outside.
        {Kind::Filled, {{-10, 10}, {12, 14}, {-4, 30}}},
        {Kind::Filled, {{50, 10}, {70, 20}, {45, 30}}},
        {Kind::Filled, {{10, -12}, {30, 8}, {20, 3}}},
        {Kind::Filled, {{10, 45}, {30, 60}, {20, 38}}},
        {Kind::Filled, {{-5, -5}, {10, -2}, {3, 12}}},
        {Kind::Filled, {{55, 35}, {70, 60}, {48, 47}}},
        {Kind::Filled, {{-30, -20}, {90, 10}, {20, 80}}},
        {Kind::Filled, {{-30, -20}, {-10, -10}, {-20, -2}}},
        {Kind::Filled, {{70, 60}, {90, 70}, {80, 90}}},
        {Kind::Outlined, {{-10, 10}, {12, 14}, {-4, 30}}},
        {Kind::Outlined, {{55, 35}, {70, 60}, {48, 47}}},
        {Kind::Outlined, {{-30, -20}, {90, 10}, {20, 80}}},
        // Lines in every direction, one step long, and through the edges.
        {Kind::Lines, {{20, 20}, {35, 25}, {30, 40}, {10, 35}, {5, 18}, {20, 20}}},
        {Kind::Lines, {{20, 20}, {21, 20}, {21, 21}, {20, 22}, {20, 22}, {25, 22}}},
        {Kind::Lines, {{20, 20}, {20, 40}, {40, 40}, {40, 20}, {20, 20}}},
        {Kind::Lines, {{20, 20}, {30, 30}, {40, 20}, {30, 10}, {20, 20}}},
        {Kind::Lines, {{-10, 5}, {70, 45}, {30, -20}, {30, 70}, {-5, -5}}},
        {Kind::Lines, {{0, 0}, {59, 0}, {59, 49}, {0, 49}, {0, 0}}},
        // Ellipses even and odd, tiny, cut by the edges, without inside.
        {Kind::Ellipse, {{10, 10}, {31, 30}}},
        {Kind::Ellipse, {{10, 10}, {32, 31}}},
        {Kind::Ellipse, {{20, 10}, {41, 47}}},
        {Kind::Ellipse, {{5, 5}, {7, 7}}},
        {Kind::Ellipse, {{5, 5}, {8, 8}}},
        {Kind::Ellipse, {{5, 5}, {9, 20}}},
        {Kind::Ellipse, {{5, 5}, {30, 8}}},
        {Kind::Ellipse, {{5, 5}, {6, 20}}},
        {Kind::Ellipse, {{-10, -8}, {15, 20}}},
        {Kind::Ellipse, {{45, 30}, {75, 70}}},
        {Kind::Ellipse, {{-20, -20}, {80, 70}}},
        {Kind::Ellipse, {{20, 10}, {41, 111}}},
        {Kind::HollowEllipse, {{10, 10}, {31, 30}}},
        {Kind::HollowEllipse, {{-10, -8}, {15, 20}}},
    };
    for (const Shape& s : shapes)
        EXPECT_EQ(Compare(s, 60, 50), "");
}

// Many small random shapes, as the birds, shadows and lines of a flight draw
// them, anywhere on and around a small canvas.
TEST(SpanFill, RandomShapesMatchThePainter)
{
    // A fixed seed, so every run draws the same 4000 shapes.
    platform::Random random(2024);
    // Taking next(n) as 0..n−1, which the cast to Kind at 209 relies on, this gives −15..size+14:
    // on the canvas and up to 15 pixels beyond each edge.
    const auto coordinate = [&](int size) { return random.next(size + 30) - 15; };
    int failures = 0;
    // Stops after five failures, so at most five differences are reported.
    for (int i = 0; i < 4000 && failures < 5; ++i) {
        Shape s{static_cast<Kind>(random.next(5)), {}};
        const int width = 30 + random.next(40), height = 30 + random.next(40);
        if (s.kind == Kind::Ellipse || s.kind == Kind::HollowEllipse) {
            const int left = coordinate(width), top = coordinate(height);
            // Right and bottom are always at least one more than left and top, and at most 25
            // more.
            s.points = {{left, top}, {left + 1 + random.next(25), top + 1 + random.next(25)}};
        } else {
            // Lines get 2 to 5 points; polygons get 3 to 6.
            const int count = (s.kind == Kind::Lines ? 2 : 3) + random.next(4);
            const CanvasPoint centre{coordinate(width), coordinate(height)};
            // Half the time the points stay within 6 of the centre, otherwise within 25, giving
            // both small and larger shapes.
            const int reach = 1 + random.next(random.next(2) == 0 ? 6 : 25);
            for (int k = 0; k < count; ++k)
                s.points.push_back(
                    {centre.x + random.next(2 * reach + 1) - reach, centre.y + random.next(2 * reach + 1) - reach});
        }
        const std::string difference = Compare(s, width, height);
        EXPECT_EQ(difference, "");
        failures += !difference.empty();
    }
}

// A wider pen and far-off corners still go through the painter.
TEST(SpanFill, WhatTheFillerLeavesIsStillPainted)
{
    // The filler is given a three-pixel pen and corners millions of pixels away. The painter side
    // draws the same shapes with QPainter directly, because PainterCanvas only has one-pixel pens.
    ImageCanvas fast(40, 40, Background);
    PainterCanvas slow(40, 40, Background);
    fast.setPen(Pen, 3);
    fast.setBrush(Brush);
    fast.polygon({{5, 5}, {30, 8}, {10, 30}});
    // Matched at 243 by the QRect from (20, 20) to (36, 28), the same minus-2 mapping as in
    // PainterCanvas::ellipse.
    fast.ellipse(20, 20, 38, 30);
    fast.setPen(Pen);
    fast.polygon({{-5000000, 20}, {5000000, 22}, {0, 5000000}});
    QPainter painter(const_cast<QImage*>(&slow.image()));
    painter.setPen(QPen(platform::toQColor(Pen), 3));
    painter.setBrush(platform::toQColor(Brush));
    painter.drawPolygon(QPolygon({QPoint(5, 5), QPoint(30, 8), QPoint(10, 30)}));
    painter.drawEllipse(QRect(QPoint(20, 20), QPoint(36, 28)));
    painter.setPen(QPen(platform::toQColor(Pen), 1));
    painter.drawPolygon(QPolygon({QPoint(-5000000, 20), QPoint(5000000, 22), QPoint(0, 5000000)}));
    // The painter must be ended before its picture is compared.
    painter.end();
    EXPECT_EQ(fast.image(), slow.image());
    // (14, 14) lies inside the triangle (5, 5), (30, 8), (10, 30), so the fill itself must be
    // present, not only matching outlines.
    EXPECT_EQ(fast.pixel(14, 14), Brush);
}
