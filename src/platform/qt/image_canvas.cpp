#include "platform/qt/image_canvas.h"

#include "platform/qt/qt_services.h"

#include <QPolygon>

namespace platform {

ImageCanvas::ImageCanvas(int width, int height, Colour background)
    : image_(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32),
      pen_(Qt::black),
      brush_(Qt::white)
{
    image_.fill(toQColor(background));
}

void ImageCanvas::setPen(Colour colour, int width) { pen_ = QPen(toQColor(colour), width); }

void ImageCanvas::setBrush(Colour colour) { brush_ = QBrush(toQColor(colour)); }

void ImageCanvas::clearBrush() { brush_ = Qt::NoBrush; }

void ImageCanvas::fillRect(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top || brush_.style() == Qt::NoBrush)
        return;
    QPainter painter(&image_);
    painter.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), brush_);
}

void ImageCanvas::moveTo(int x, int y) { current_ = QPoint(x, y); }

void ImageCanvas::lineTo(int x, int y)
{
    const QPoint to(x, y);
    if (to != current_) {
        QPainter painter(&image_);
        painter.setPen(pen_);
        // Draw up to, not including, the end point: one step short of it.
        const QPoint delta = to - current_;
        const int steps = std::max(std::abs(delta.x()), std::abs(delta.y()));
        const QPointF last = QPointF(current_) + QPointF(delta) * (static_cast<double>(steps - 1) / steps);
        painter.drawLine(QPointF(current_), last);
    }
    current_ = to;
}

void ImageCanvas::polygon(const std::vector<CanvasPoint>& points)
{
    if (points.empty())
        return;
    QPolygon shape;
    for (const CanvasPoint& p : points)
        shape << QPoint(p.x, p.y);
    QPainter painter(&image_);
    painter.setPen(pen_);
    painter.setBrush(brush_);
    painter.drawPolygon(shape);
}

void ImageCanvas::ellipse(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return;
    QPainter painter(&image_);
    painter.setPen(pen_);
    painter.setBrush(brush_);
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
