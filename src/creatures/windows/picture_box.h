#pragma once

// The picture of the creature windows: shows a QImage at its own size, tells
// which mouse button was released over it, and saves it as a picture file.

#include "platform/colour.h"
#include "platform/dialogs.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace creatures {

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    const QImage& image() const { return image_; }
    // Replaces the picture and takes its size.
    void setImage(QImage image);
    QImage& image() { return image_; }
    QSize sizeHint() const override { return image_.size(); }

signals:
    void leftReleased();
    void rightReleased();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage image_;
};

// A colour of the settings (0x00BBGGRR) as a pixel of a QImage::Format_RGB32.
uint32_t PixelOf(platform::Colour colour);

// Draws `cells` (width x height pixel values, row-major) into `picture`: one
// pixel a cell, or a `cellPixels` square from (k*x, k*y) for larger cells.
void DrawCells(QImage& picture, const std::vector<uint32_t>& cells, int width, int height, int cellPixels);

// Asks for a file through `dialogs` and saves `image` there: as PNG for a
// ".png" name, otherwise as BMP. The old file survives a failed save, which
// is reported. Returns true when a file was written.
bool SavePicture(platform::Dialogs& dialogs, const QImage& image, bool offerPng = false);

} // namespace creatures
