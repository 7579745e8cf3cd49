#pragma once

// Filling small shapes straight into a picture's 32-bit words, one span of a
// row at a time. Each routine lights the same pixels as the raster painter of
// our toolkit does for the same call without antialiasing (a one-pixel solid
// pen with square caps, odd-even polygon fill), so a canvas may switch
// between the two and the picture stays the same to the pixel. Everything is
// clipped to the picture. A routine that returns false drew nothing and leaves
// the shape to the painter: its coordinates lie too far out for the exact
// fixed-point walk (about a million pixels; 16 000 for ellipses), or the
// ellipse's box has no area.

#include "platform/canvas.h"

#include <cstdint>
#include <optional>

namespace platform {

// Row y of the picture starts at words + y * stride.
struct PixelWords {
    uint32_t* words = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// The inside of the closed polygon through `points` (odd-even rule): the
// pixels whose centres lie inside, an edge's pixels going to the shape on its
// right and below.
bool FillPolygonWords(const PixelWords& picture, const CanvasPoint* points, int count, uint32_t word);

// The one-pixel outline of the closed polygon through `points`, corners drawn
// once.
bool OutlinePolygonWords(const PixelWords& picture, const CanvasPoint* points, int count, uint32_t word);

// A one-pixel line from (x1, y1) to (x2, y2) with square ends (it reaches half
// a pixel past both points); equal points light the pixel they round to.
bool LineWords(const PixelWords& picture, double x1, double y1, double x2, double y2, uint32_t word);

// The ellipse in the box of `width` x `height` pixels whose top left pixel is
// (x, y): its one-pixel outline in `pen` over its inside in `brush` (none: the
// outline only). Boxes without area draw nothing here; callers leave those to
// the painter.
bool EllipseWords(const PixelWords& picture, int x, int y, int width, int height, uint32_t pen,
                  std::optional<uint32_t> brush);

} // namespace platform
