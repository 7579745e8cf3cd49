/*
 * Draws into a grid of 32-bit pixel words, addressed row by row through a stride: filled polygons
 * by scanline, one-pixel outlines and lines by a fixed-point walk, and ellipses by a midpoint
 * walk. Each public function first checks its coordinates against a limit and returns false
 * without drawing when they exceed it; otherwise it returns true, even when nothing landed on the
 * picture. Span and Dot clip every write to the picture. A Pen remembers the last pixel and
 * direction of the line it drew, so that consecutive lines of one outline join without doubled or
 * missing corner pixels.
 */
#include "platform/span_fill.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

// Coordinates beyond this many pixels from the origin are left to the painter:
// the fixed-point arithmetic below stays exact only inside it.
constexpr int Far = 1 << 20;
// Ellipse spans keep their ends in 16 bits, as the painter's do.
constexpr int FarEllipse = 1 << 14;

// The bounds are strict, so exactly ±Far is already out of range.
bool Near(int v) { return v > -Far && v < Far; }

// Pixels x0..x1-1 of row y, cut to the picture.
void Span(const PixelWords& p, int y, int x0, int x1, uint32_t word)
{
    // Rows outside the picture are skipped and the column range is cut to 0..width; an empty or
    // reversed range writes nothing.
    if (y < 0 || y >= p.height)
        return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, p.width);
    if (x0 >= x1)
        return;
    // The stride counts words, and the product is taken in ptrdiff_t so that y * stride cannot
    // overflow int on a tall picture.
    uint32_t* row = p.words + static_cast<std::ptrdiff_t>(y) * p.stride;
    std::fill(row + x0, row + x1, word);
}

void Dot(const PixelWords& p, int x, int y, uint32_t word)
{
    if (x >= 0 && x < p.width && y >= 0 && y < p.height)
        p.words[static_cast<std::ptrdiff_t>(y) * p.stride + x] = word;
}

// ------------------------------------------------------------ one-pixel pen
//
// Lines walk their major axis one pixel at a time in 26.6 fixed point along
// it and 16.16 across it. Consecutive lines of an outline share their joint
// pixel once, and a pixel is added where a turn would leave a diagonal gap.

enum Direction { NoDirection = 0, TopToBottom = 1, BottomToTop = 2, LeftToRight = 4, RightToLeft = 8 };
// XOR with a mask turns a direction into its opposite on the same axis (TopToBottom ^ 3 =
// BottomToTop); NoDirection ^ 3 matches no single direction, so a first line is never taken for a
// reversal.
constexpr int VerticalMask = TopToBottom | BottomToTop;
constexpr int HorizontalMask = LeftToRight | RightToLeft;
enum Caps { NoCaps = 0, CapBegin = 1, CapEnd = 2 };

// Truncates toward zero, not to nearest: 1.5 gives 96, -0.5 gives -32.
int To26Dot6(double v) { return static_cast<int>(v * 64.0); }

// Returns x / y in 16.16. Shifting an x above 0x7fff left by 16 would overflow 32 bits, so that
// case divides in 64 bits. Example: x = 64, y = 128 gives 65536 * 64 / 128 = 32768, one half.
int Fixed16Div(int x, int y)
{
    if (std::abs(x) > 0x7fff)
        return static_cast<int>((static_cast<int64_t>(x) << 16) / y);
    return (x << 16) / y;
}

// Exchanges the begin and end bits for a line walked backwards: 1 becomes 2, 2 becomes 1, 3 stays
// 3.
int SwapCaps(int caps) { return ((caps & CapBegin) << 1) | ((caps & CapEnd) >> 1); }

// Square ends: half a pixel more at each capped end.
void CapAdjust(int caps, int& from, int& to, int& across, int step)
{
    // from and to are 26.6, so 32 is half a pixel; the start also moves across half a step back so
    // the walk stays on the line, while the end only grows in length.
    if (caps & CapBegin) {
        from -= 32;
        across -= step >> 1;
    }
    if (caps & CapEnd)
        to += 32;
}

struct PixelAt {
    int x, y;
    bool operator==(const PixelAt&) const = default;
};

// The clip box lies one pixel beyond the picture on each side; last_, lastDir_ and
// lastAxisAligned_ carry one stroke's end into the next stroke's Join.
class Pen {
public:
    Pen(const PixelWords& picture, uint32_t word)
        : p_(picture),
          word_(word),
          xmin_(-1),
          xmax_(picture.width + 1),
          ymin_(-1),
          ymax_(picture.height + 1)
    {}

    // A line on its own: both ends capped.
    void Line(double x1, double y1, double x2, double y2)
    {
        last_ = {INT_MIN, INT_MIN};
        Stroke(x1, y1, x2, y2, CapBegin | CapEnd);
    }

    // Expects at least two points; OutlinePolygonWords checks this.
    void Outline(const CanvasPoint* points, int count)
    {
        last_ = {INT_MIN, INT_MIN};
        // The closing line's last pixel, so that the first line joins it; an
        // outline that repeats its first corner at the end closes with the
        // line into that last corner.
        const CanvasPoint& closing =
            count > 2 && points[count - 1].x == points[0].x && points[count - 1].y == points[0].y ? points[count - 2]
                                                                                                  : points[count - 1];
        // Seeds last_ and lastDir_ as if the closing line had already been drawn, so the first
        // stroke joins it.
        LastPixelOf(closing.x, closing.y, points[0].x, points[0].y);
        double px = points[0].x, py = points[0].y;
        for (int i = 1; i < count; ++i) {
            // A stroke too short to move the pen leaves px, py at the earlier corner, so the next
            // stroke starts from there and the short pieces add up; the first and last strokes
            // always move on.
            const bool moved = Stroke(px, py, points[i].x, points[i].y, NoCaps);
            if (moved || i == 1 || i == count - 1) {
                px = points[i].x;
                py = points[i].y;
            }
        }
        Stroke(px, py, points[0].x, points[0].y, NoCaps);
    }

private:
    // Cuts the line to a pixel beyond the picture; true when nothing is left.
    bool Clip(double& x1, double& y1, double& x2, double& y2)
    {
        // Cuts x first, then y, along the line's own slope. When the end is cut, the remembered
        // pixel is forgotten, so Join makes no joint for this line.
        if (x1 < xmin_) {
            if (x2 <= xmin_)
                return Gone();
            y1 += (y2 - y1) / (x2 - x1) * (xmin_ - x1);
            x1 = xmin_;
        } else if (x1 > xmax_) {
            if (x2 >= xmax_)
                return Gone();
            y1 += (y2 - y1) / (x2 - x1) * (xmax_ - x1);
            x1 = xmax_;
        }
        if (x2 < xmin_) {
            last_.x = INT_MIN;
            y2 += (y2 - y1) / (x2 - x1) * (xmin_ - x2);
            x2 = xmin_;
        } else if (x2 > xmax_) {
            last_.x = INT_MIN;
            y2 += (y2 - y1) / (x2 - x1) * (xmax_ - x2);
            x2 = xmax_;
        }
        if (y1 < ymin_) {
            if (y2 <= ymin_)
                return Gone();
            x1 += (x2 - x1) / (y2 - y1) * (ymin_ - y1);
            y1 = ymin_;
        } else if (y1 > ymax_) {
            if (y2 >= ymax_)
                return Gone();
            x1 += (x2 - x1) / (y2 - y1) * (ymax_ - y1);
            y1 = ymax_;
        }
        if (y2 < ymin_) {
            last_.x = INT_MIN;
            x2 += (x2 - x1) / (y2 - y1) * (ymin_ - y2);
            y2 = ymin_;
        } else if (y2 > ymax_) {
            last_.x = INT_MIN;
            x2 += (x2 - x1) / (y2 - y1) * (ymax_ - y2);
            y2 = ymax_;
        }
        return false;
    }

    // The whole line lies outside the box; forgetting the last pixel keeps a later line from
    // joining a pixel that was never drawn.
    bool Gone()
    {
        last_.x = INT_MIN;
        return true;
    }

    // Works out the direction and last pixel a line would leave, drawing
    // nothing.
    void LastPixelOf(double rx1, double ry1, double rx2, double ry2)
    {
        last_ = {INT_MIN, INT_MIN};
        if (Clip(rx1, ry1, rx2, ry2))
            return;
        // Repeats Stroke's walk without caps or joins, only to find which pixel the walk ends on
        // and which way it goes.
        int x1 = To26Dot6(rx1), y1 = To26Dot6(ry1), x2 = To26Dot6(rx2), y2 = To26Dot6(ry2);
        const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
        if (dx < dy) {
            bool swapped = false;
            if (y1 > y2) {
                swapped = true;
                std::swap(y1, y2);
                std::swap(x1, x2);
            }
            const int xinc = Fixed16Div(x2 - x1, y2 - y1);
            // Multiplying by 1024 turns 26.6 into 16.16.
            int x = x1 * 1024;
            // Rows are the 26.6 ends rounded to the nearest whole: y1 = 160 (2.5) gives (160 + 32)
            // >> 6 = 3. The walk covers rows y to ys - 1.
            const int y = (y1 + 32) >> 6, ys = (y2 + 32) >> 6;
            const int round = xinc > 0 ? 32 : 0;
            if (y != ys) {
                // Moves x along the slope from y1 to row y; the 26.6 distance times the 16.16
                // slope is shifted back by 6.
                x += (((y << 6) + round - y1) * xinc) >> 6;
                if (swapped) {
                    last_ = {x >> 16, y};
                    lastDir_ = BottomToTop;
                } else {
                    last_ = {(x + (ys - y - 1) * xinc) >> 16, ys - 1};
                    lastDir_ = TopToBottom;
                }
                // In 16.16, 1 << 14 is a quarter pixel per step, so the line counts as nearly
                // axis-aligned.
                lastAxisAligned_ = std::abs(xinc) < (1 << 14);
            }
        } else {
            if (dx == 0)
                return;
            bool swapped = false;
            if (x1 > x2) {
                swapped = true;
                std::swap(x1, x2);
                std::swap(y1, y2);
            }
            const int yinc = Fixed16Div(y2 - y1, x2 - x1);
            int y = y1 * 1024;
            const int x = (x1 + 32) >> 6, xs = (x2 + 32) >> 6;
            const int round = yinc > 0 ? 32 : 0;
            if (x != xs) {
                y += (((x << 6) + round - x1) * yinc) >> 6;
                if (swapped) {
                    last_ = {x, y >> 16};
                    lastDir_ = RightToLeft;
                } else {
                    last_ = {xs - 1, (y + (xs - x - 1) * yinc) >> 16};
                    lastDir_ = LeftToRight;
                }
                lastAxisAligned_ = std::abs(yinc) < (1 << 14);
            }
        }
    }

    // Adjusts the walk's ends against the previous line's last pixel: the
    // shared pixel is not drawn twice, a missing corner pixel is added, and a
    // line going on the same way starts half a step across. `lastAcross`
    // follows the walk's last pixel.
    void Join(const PixelAt& first, int dir, bool axisAligned, bool swapped, int& from, int& to, int& across, int step,
              int& lastAcross)
    {
        // After a cut or at the start of a lone line there is nothing to join.
        if (last_.x == INT_MIN)
            return;
        // The joint pixel is already drawn, so one end of the walk drops it. When the walk was
        // reversed, the path's start is the walk's end, so to shrinks instead.
        if (first == last_) {
            if (swapped) {
                --to;
            } else {
                ++from;
                across += step;
            }
        } else if (lastDir_ != dir &&
                   (((axisAligned && lastAxisAligned_) && last_.x != first.x && last_.y != first.y) ||
                    (std::abs(last_.x - first.x) > 1 || std::abs(last_.y - first.y) > 1))) {
            // Taken on a change of direction when the pixels touch only diagonally (both lines
            // nearly axis-aligned) or lie more than one apart; the walk is lengthened by one pixel
            // to fill the gap.
            if (swapped) {
                ++to;
            } else {
                --from;
                across -= step;
            }
        } else if (lastDir_ == dir && std::abs(last_.x - first.x) <= 1 && std::abs(last_.y - first.y) > 1) {
            // Same direction and adjacent across but more than one pixel apart along the axis: the
            // walk shifts half a step across, and the remembered last pixel's cross coordinate
            // follows it.
            across += step >> 1;
            lastAcross = swapped ? across >> 16 : (across + (to - from - 1) * step) >> 16;
        }
    }

    // One line of the pen; false when it was too short to move the pen on.
    bool Stroke(double rx1, double ry1, double rx2, double ry2, int caps)
    {
        // A line at least one pixel long counts as moving the pen even when no pixel of it is
        // drawn.
        bool drew = std::abs(rx2 - rx1) + std::abs(ry2 - ry1) >= 1.0;
        // A line cut away entirely still reports true, so Outline moves its corner on.
        if (Clip(rx1, ry1, rx2, ry2))
            return true;
        int x1 = To26Dot6(rx1), y1 = To26Dot6(ry1), x2 = To26Dot6(rx2), y2 = To26Dot6(ry2);
        const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
        PixelAt last = last_;
        if (dx < dy) {
            // Steep: one pixel a row.
            int dir = TopToBottom;
            bool swapped = false;
            if (y1 > y2) {
                swapped = true;
                std::swap(y1, y2);
                std::swap(x1, x2);
                caps = SwapCaps(caps);
                dir = BottomToTop;
            }
            const int xinc = Fixed16Div(x2 - x1, y2 - y1);
            int x = x1 * 1024;
            // A line that doubles back along the same axis gets a cap at its path start, so that
            // the turn covers the joint.
            if ((lastDir_ ^ VerticalMask) == dir)
                caps |= swapped ? CapEnd : CapBegin;
            CapAdjust(caps, y1, y2, x, xinc);
            int y = (y1 + 32) >> 6, ys = (y2 + 32) >> 6;
            const int round = xinc > 0 ? 32 : 0;
            // A capped start that rounded past the previous line's last
            // pixel goes back to it.
            if ((caps & CapBegin) && last_.y == y + 1)
                ++y;
            if (y != ys) {
                x += (((y << 6) + round - y1) * xinc) >> 6;
                PixelAt first{x >> 16, y};
                last = {(x + (ys - y - 1) * xinc) >> 16, ys - 1};
                if (swapped)
                    std::swap(first, last);
                const bool axisAligned = std::abs(xinc) < (1 << 14);
                // Join may change the walk's ends, its start across, and the last pixel's cross
                // coordinate.
                Join(first, dir, axisAligned, swapped, y, ys, x, xinc, last.x);
                lastDir_ = dir;
                lastAxisAligned_ = axisAligned;
                do {
                    Dot(p_, x >> 16, y, word_);
                    x += xinc;
                } while (++y < ys);
                drew = true;
            }
        } else {
            // Flat: one pixel a column.
            if (dx == 0)
                return true;
            int dir = LeftToRight;
            bool swapped = false;
            if (x1 > x2) {
                swapped = true;
                std::swap(x1, x2);
                std::swap(y1, y2);
                caps = SwapCaps(caps);
                dir = RightToLeft;
            }
            const int yinc = Fixed16Div(y2 - y1, x2 - x1);
            int y = y1 * 1024;
            if ((lastDir_ ^ HorizontalMask) == dir)
                caps |= swapped ? CapEnd : CapBegin;
            CapAdjust(caps, x1, x2, y, yinc);
            int x = (x1 + 32) >> 6, xs = (x2 + 32) >> 6;
            const int round = yinc > 0 ? 32 : 0;
            if ((caps & CapBegin) && last_.x == x + 1)
                ++x;
            if (x != xs) {
                y += (((x << 6) + round - x1) * yinc) >> 6;
                PixelAt first{x, y >> 16};
                last = {xs - 1, (y + (xs - x - 1) * yinc) >> 16};
                if (swapped)
                    std::swap(first, last);
                const bool axisAligned = std::abs(yinc) < (1 << 14);
                Join(first, dir, axisAligned, swapped, x, xs, y, yinc, last.y);
                lastDir_ = dir;
                lastAxisAligned_ = axisAligned;
                do {
                    Dot(p_, x, y >> 16, word_);
                    y += yinc;
                } while (++x < xs);
                drew = true;
            }
        }
        // Holds this line's last pixel in path order, or the previous one unchanged when nothing
        // was walked.
        last_ = last;
        return drew;
    }

    const PixelWords& p_;
    uint32_t word_;
    double xmin_, xmax_, ymin_, ymax_;
    PixelAt last_{INT_MIN, INT_MIN};
    int lastDir_ = NoDirection;
    bool lastAxisAligned_ = false;
};

// ------------------------------------------------------------ ellipse

// One step of the ellipse walk: `length` outline pixels starting at (x, y)
// from the box's middle, mirrored into the four quarters, with the inside of
// the two rows between them.
void EllipseRows(const PixelWords& p, int x, int y, int length, int left, int top, int width, int height, uint32_t pen,
                 std::optional<uint32_t> brush)
{
    // x and y are measured from the box's middle, y upward; leftX mirrors the run, and (width & 1)
    // shifts it by one for odd widths.
    if (length == 0)
        return;
    const int midx = left + (width + 1) / 2;
    const int midy = top + (height + 1) / 2;
    x += midx;
    y = midy - y;
    const int leftX = midx + (midx - x) - (length - 1) - (width & 1);
    const int leftLength = std::min(length, x - leftX);
    const int lowerY = midy + (midy - y) - (height & 1);
    // The brush fills between the left and right runs before the pen draws them, so the outline
    // stays on top.
    if (brush && leftX + leftLength < x) {
        const int from = leftX + leftLength - 1;
        Span(p, y, from, from + std::max(0, x - from), *brush);
        if (y < lowerY)
            Span(p, lowerY, from, from + std::max(0, x - from), *brush);
    }
    Span(p, y, leftX, leftX + leftLength, pen);
    Span(p, y, x, x + length, pen);
    // The mirrored lower row is drawn only when it lies below the upper one, so a middle row is
    // not drawn twice.
    if (y < lowerY) {
        Span(p, lowerY, leftX, leftX + leftLength, pen);
        Span(p, lowerY, x, x + length, pen);
    }
}

} // namespace

bool FillPolygonWords(const PixelWords& picture, const CanvasPoint* points, int count, uint32_t word)
{
    // Any corner beyond Far rejects the whole polygon before anything is drawn.
    for (int i = 0; i < count; ++i)
        if (!Near(points[i].x) || !Near(points[i].y))
            return false;
    if (count < 3 || picture.width <= 0 || picture.height <= 0)
        return true;
    int minY = INT_MAX, maxY = INT_MIN;
    for (int i = 0; i < count; ++i) {
        minY = std::min(minY, points[i].y);
        maxY = std::max(maxY, points[i].y);
    }
    // Rows whose centres lie between the highest and lowest corner.
    const int top = std::max(0, minY), bottom = std::min(picture.height - 1, maxY - 1);
    if (top > bottom)
        return true;

    // Each edge crosses its rows at x (16.16, biased half a pixel right so the
    // whole part is the first pixel whose centre is inside), stepping by slope.
    struct Edge {
        int64_t x, slope;
        int top, bottom;
    };
    // At most count edges exist, so up to 16 fit on the stack and more go to the heap.
    Edge few[16];
    std::vector<Edge> many;
    Edge* edges = few;
    if (count > 16) {
        many.resize(static_cast<std::size_t>(count));
        edges = many.data();
    }
    int edgeCount = 0;
    const int64_t rightEdge = static_cast<int64_t>(picture.width) << 16;
    for (int i = 0; i < count; ++i) {
        CanvasPoint a = points[i], b = points[(i + 1) % count];
        // Horizontal edges cross no row centre. Each remaining edge covers rows a.y to b.y - 1, so
        // a corner shared by two edges is counted once.
        if (a.y == b.y)
            continue;
        if (a.y > b.y)
            std::swap(a, b);
        const int first = std::max(top, a.y), last = std::min(bottom, b.y - 1);
        if (first > last)
            continue;
        const int64_t ax = (int64_t{1} << 15) + (static_cast<int64_t>(a.x) << 16);
        Edge& e = edges[edgeCount++];
        e.top = first;
        e.bottom = last;
        if (a.x == b.x) {
            e.x = ax;
            e.slope = 0;
        } else {
            const double slope = static_cast<double>(b.x - a.x) / static_cast<double>(b.y - a.y);
            e.slope = static_cast<int64_t>(slope * 65536.0);
            // The distance in 16.16 from a.y to the centre of row first. Example: a = (0, 0), b =
            // (4, 8) gives slope 32768 (0.5), rows 32768, and x = 32768 + 16384, whose whole part
            // is column 0.
            const int64_t rows =
                (static_cast<int64_t>(first) << 16) + (int64_t{1} << 15) - (static_cast<int64_t>(a.y) << 16);
            e.x = ax + ((e.slope * rows) >> 16);
        }
    }

    int crossingsFew[16];
    std::vector<int> crossingsMany;
    int* crossings = crossingsFew;
    if (edgeCount > 16) {
        crossingsMany.resize(static_cast<std::size_t>(edgeCount));
        crossings = crossingsMany.data();
    }
    for (int y = top; y <= bottom; ++y) {
        int n = 0;
        for (int i = 0; i < edgeCount; ++i) {
            const Edge& e = edges[i];
            if (y < e.top || y > e.bottom)
                continue;
            // Clamped to 0..width, so a crossing off either side still pairs with its partner.
            const int64_t x = std::clamp(e.x + e.slope * (y - e.top), int64_t{0}, rightEdge);
            const int whole = static_cast<int>(x >> 16);
            // Insertion sort keeps this row's crossings in ascending order as they arrive.
            int j = n++;
            for (; j > 0 && crossings[j - 1] > whole; --j)
                crossings[j] = crossings[j - 1];
            crossings[j] = whole;
        }
        // Fills between crossings taken in pairs, which is the even-odd rule; an odd crossing left
        // over is ignored.
        for (int i = 0; i + 1 < n; i += 2)
            Span(picture, y, crossings[i], crossings[i + 1], word);
    }
    return true;
}

bool OutlinePolygonWords(const PixelWords& picture, const CanvasPoint* points, int count, uint32_t word)
{
    for (int i = 0; i < count; ++i)
        if (!Near(points[i].x) || !Near(points[i].y))
            return false;
    if (count < 2 || picture.width <= 0 || picture.height <= 0)
        return true;
    Pen(picture, word).Outline(points, count);
    return true;
}

bool LineWords(const PixelWords& picture, double x1, double y1, double x2, double y2, uint32_t word)
{
    if (!(std::abs(x1) < Far && std::abs(y1) < Far && std::abs(x2) < Far && std::abs(y2) < Far))
        return false;
    if (picture.width <= 0 || picture.height <= 0)
        return true;
    // Equal ends draw one pixel at the nearest whole coordinates, since the walk would draw
    // nothing.
    if (x1 == x2 && y1 == y2) {
        Dot(picture, static_cast<int>(std::floor(x1 + 0.5)), static_cast<int>(std::floor(y1 + 0.5)), word);
        return true;
    }
    Pen(picture, word).Line(x1, y1, x2, y2);
    return true;
}

bool EllipseWords(const PixelWords& picture, int left, int top, int width, int height, uint32_t pen,
                  std::optional<uint32_t> brush)
{
    if (width <= 0 || height <= 0 || std::abs(left) >= FarEllipse || std::abs(top) >= FarEllipse ||
        width >= FarEllipse || height >= FarEllipse)
        return false;
    if (picture.width <= 0 || picture.height <= 0)
        return true;
    // The midpoint walk over the upper right quarter: first where the
    // outline is flatter than 45 degrees, then where it is steeper.
    const double a = width / 2.0, b = height / 2.0;
    // d is the midpoint decision value for the flatter part; the loop below runs while the
    // outline's slope is under 45 degrees.
    double d = b * b - (a * a * b) + 0.25 * a * a;
    int x = 0;
    // Starts at the top of the upper right quarter: height 5 gives y = 3.
    int y = (height + 1) / 2;
    int startx = x;
    while (a * a * (2 * y - 1) > 2 * b * b * (x + 1)) {
        if (d < 0) {
            d += b * b * (2 * x + 3);
            ++x;
        } else {
            d += b * b * (2 * x + 3) + a * a * (-2 * y + 2);
            // Each time y drops, the run of outline pixels gathered from startx to x is drawn as
            // one horizontal piece.
            EllipseRows(picture, startx, y, x - startx + 1, left, top, width, height, pen, brush);
            startx = ++x;
            --y;
        }
    }
    EllipseRows(picture, startx, y, x - startx + 1, left, top, width, height, pen, brush);
    // Restarts the decision value for the steeper part, at the midpoint below the current pixel.
    d = b * b * (x + 0.5) * (x + 0.5) + a * a * ((y - 1) * (y - 1) - b * b);
    // For odd heights the walk stops one row above the middle.
    const int lowest = height & 1;
    while (y > lowest) {
        if (d < 0) {
            d += b * b * (2 * x + 2) + a * a * (-2 * y + 3);
            ++x;
        } else {
            d += a * a * (-2 * y + 3);
        }
        --y;
        // In the steep part each row gets exactly one outline pixel.
        EllipseRows(picture, x, y, 1, left, top, width, height, pen, brush);
    }
    return true;
}

} // namespace platform
