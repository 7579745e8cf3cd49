#include "platform/qt/image_canvas.h"

#include "platform/qt/qt_services.h"

#include <QPolygon>

namespace platform {

namespace {

// The word a Format_RGB32 picture holds for an opaque colour.
uint32_t WordOf(Colour colour)
{
    return 0xFF000000u | (uint32_t{redOf(colour)} << 16) | (uint32_t{greenOf(colour)} << 8) | blueOf(colour);
}

} // namespace

ImageCanvas::ImageCanvas(int width, int height, Colour background)
    : image_(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32)
{
    image_.fill(toQColor(background));
}

void ImageCanvas::setPen(Colour colour, int width)
{
    penColour_ = colour;
    penWidth_ = width;
}

void ImageCanvas::setBrush(Colour colour) { brush_ = colour; }

void ImageCanvas::clearBrush() { brush_.reset(); }

PixelWords ImageCanvas::words()
{
    if (image_.isNull())
        return {};
    // bits() first: it gives the picture its own memory if it was shared.
    auto* first = reinterpret_cast<uint32_t*>(image_.bits());
    return {first, image_.width(), image_.height(), static_cast<int>(image_.bytesPerLine() / 4)};
}

uint32_t ImageCanvas::penWord() const { return WordOf(penColour_); }

QPen ImageCanvas::pen() const { return QPen(toQColor(penColour_), penWidth_); }

QBrush ImageCanvas::brush() const { return brush_ ? QBrush(toQColor(*brush_)) : QBrush(Qt::NoBrush); }

void ImageCanvas::fillRect(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top || !brush_)
        return;
    // Large areas (the clear of a whole picture) are QPainter's at memory
    // speed already.
    QPainter painter(&image_);
    painter.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), brush());
}

void ImageCanvas::moveTo(int x, int y) { current_ = QPoint(x, y); }

void ImageCanvas::lineTo(int x, int y)
{
    const QPoint to(x, y);
    if (to != current_) {
        // Draw up to, not including, the end point: one step short of it.
        const QPoint delta = to - current_;
        const int steps = std::max(std::abs(delta.x()), std::abs(delta.y()));
        const QPointF last = QPointF(current_) + QPointF(delta) * (static_cast<double>(steps - 1) / steps);
        if (penWidth_ != 1 || !LineWords(words(), current_.x(), current_.y(), last.x(), last.y(), penWord())) {
            QPainter painter(&image_);
            painter.setPen(pen());
            painter.drawLine(QPointF(current_), last);
        }
    }
    current_ = to;
}

void ImageCanvas::polygon(const std::vector<CanvasPoint>& points)
{
    if (points.empty())
        return;
    const int count = static_cast<int>(points.size());
    if (penWidth_ == 1) {
        const PixelWords picture = words();
        // Inside first, then the outline over it, as the painter does.
        if (!brush_ || FillPolygonWords(picture, points.data(), count, WordOf(*brush_)))
            if (OutlinePolygonWords(picture, points.data(), count, penWord()))
                return;
    }
    QPolygon shape;
    for (const CanvasPoint& p : points)
        shape << QPoint(p.x, p.y);
    QPainter painter(&image_);
    painter.setPen(pen());
    painter.setBrush(brush());
    painter.drawPolygon(shape);
}

void ImageCanvas::ellipse(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return;
    // The painter's box runs from (left, top) to (right - 2, bottom - 2).
    if (penWidth_ == 1 && EllipseWords(words(), left, top, right - left - 1, bottom - top - 1, penWord(),
                                       brush_ ? std::optional<uint32_t>(WordOf(*brush_)) : std::nullopt))
        return;
    QPainter painter(&image_);
    painter.setPen(pen());
    painter.setBrush(brush());
    painter.drawEllipse(QRect(QPoint(left, top), QPoint(right - 2, bottom - 2)));
}

Colour ImageCanvas::pixel(int x, int y) const
{
    if (!image_.valid(x, y))
        return 0;
    return fromQColor(QColor::fromRgb(image_.pixel(x, y)));
}

void ImageCanvas::setPixel(int x, int y, Colour colour)
{
    if (image_.valid(x, y))
        image_.setPixel(x, y, toQColor(colour).rgb());
}

void ImageCanvas::setImage(const QImage& image) { image_ = image.convertToFormat(QImage::Format_RGB32); }

} // namespace platform
