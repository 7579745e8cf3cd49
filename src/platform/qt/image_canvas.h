#pragma once

#include "platform/canvas.h"
#include "platform/span_fill.h"

#include <QImage>
#include <QPainter>

#include <memory>
#include <optional>

namespace platform {

// The canvas over a QImage: what the windows draw on and show, and what tests
// read back pixel by pixel (it needs no display). Shapes drawn with a one-pixel
// pen go straight into the picture's words through the span filler
// (platform/span_fill.h), which lights exactly the pixels QPainter would;
// wider pens and shapes the filler leaves alone go through QPainter.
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
    PixelWords words();
    uint32_t penWord() const;
    QPen pen() const;
    QBrush brush() const;

    QImage image_;
    Colour penColour_ = 0;
    int penWidth_ = 1;
    std::optional<Colour> brush_ = 0xFFFFFF;
    QPoint current_;
};

} // namespace platform
