#pragma once

// A drawing surface for the windows that paint their worlds cell by cell
// (grids, termites, ants, the 2.5-D flock). Rectangles and ellipses take their
// bounding box as left, top, right, bottom with the right and bottom edges
// excluded, so fillRect(0, 0, 10, 10) paints exactly 10 x 10 pixels.

#include "platform/colour.h"

#include <vector>

namespace platform {

struct CanvasPoint {
    int x;
    int y;
};

class Canvas {
public:
    virtual ~Canvas() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;

    virtual void setPen(Colour colour, int width = 1) = 0;
    virtual void setBrush(Colour colour) = 0;
    // Shapes after this are outlined only.
    virtual void clearBrush() = 0;

    // Fills with the brush; no outline.
    virtual void fillRect(int left, int top, int right, int bottom) = 0;
    virtual void moveTo(int x, int y) = 0;
    // A line with the pen from the current point to (x, y), which becomes the
    // current point. The end point itself is not drawn.
    virtual void lineTo(int x, int y) = 0;
    // Outlined with the pen and filled with the brush.
    virtual void polygon(const std::vector<CanvasPoint>& points) = 0;
    virtual void ellipse(int left, int top, int right, int bottom) = 0;

    // Outside the surface a pixel reads as 0 (black) and a write does nothing.
    virtual Colour pixel(int x, int y) const = 0;
    virtual void setPixel(int x, int y, Colour colour) = 0;
};

} // namespace platform
