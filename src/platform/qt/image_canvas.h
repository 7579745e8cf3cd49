#pragma once

#include "platform/canvas.h"

#include <QImage>
#include <QPainter>

#include <memory>

namespace platform {

// The canvas over a QImage: what the windows draw on and show, and what tests
// read back pixel by pixel (it needs no display).
class ImageCanvas final : public Canvas {
public:
    ImageCanvas(int width, int height, Colour background = 0);

    int width() const override { return image_.width(); }
    int height() const override { return image_.height(); }
    void setPen(Colour colour, int width = 1) override;
    void setBrush(Colour colour) override;
    void clearBrush() override;
    void fillRect(int left, int top, int right, int bottom) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void polygon(const std::vector<CanvasPoint>& points) override;
    void ellipse(int left, int top, int right, int bottom) override;
    Colour pixel(int x, int y) const override;
    void setPixel(int x, int y, Colour colour) override;

    const QImage& image() const { return image_; }
    // Replaces the picture (for example a loaded bitmap), keeping pen and brush.
    void setImage(const QImage& image);

private:
    QImage image_;
    QPen pen_;
    QBrush brush_;
    QPoint current_;
};

} // namespace platform
