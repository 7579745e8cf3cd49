/*
 * A widget that holds a QImage, takes its size, paints it one to one and turns left and right
 * button releases into signals. Free functions around it turn settings colours into RGB32 pixels,
 * blow a row-major array of cell values up into a picture, and save a picture chosen through a
 * file dialog, encoding it fully in memory before writing anything to disk.
 */
#include "creatures/windows/picture_box.h"

#include "platform/atomic_file.h"

#include <QBuffer>
#include <QImageWriter>
#include <QMouseEvent>
#include <QPainter>

namespace creatures {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent)
{
    setObjectName("Image1");
    // paintEvent covers the whole widget, since its size is the image's, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::setImage(QImage image)
{
    image_ = std::move(image);
    setFixedSize(image_.size());
    update();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    // Other buttons are ignored.
    if (event->button() == Qt::LeftButton)
        emit leftReleased();
    else if (event->button() == Qt::RightButton)
        emit rightReleased();
}

uint32_t PixelOf(platform::Colour colour)
{
    // qRgb sets alpha to 0xFF, matching Format_RGB32.
    return qRgb(platform::redOf(colour), platform::greenOf(colour), platform::blueOf(colour));
}

void DrawCells(QImage& picture, const std::vector<uint32_t>& cells, int width, int height, int cellPixels)
{
    // Converted so each scanline can be written as 32-bit pixels.
    if (picture.format() != QImage::Format_RGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    // A cellPixels below 1 is taken as 1.
    const int k = cellPixels < 1 ? 1 : cellPixels;
    // Only cells that fit are drawn: a 401-pixel-wide picture with k = 4 takes at most 100
    // columns; further cells are skipped and leftover pixels keep their colour.
    const int rows = std::min(height, picture.height() / k);
    const int columns = std::min(width, picture.width() / k);
    for (int y = 0; y < rows; ++y) {
        // Each cell row is repeated across k scanlines.
        const uint32_t* source = cells.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int dy = 0; dy < k; ++dy) {
            auto* line = reinterpret_cast<uint32_t*>(picture.scanLine(y * k + dy));
            if (k == 1) {
                std::copy(source, source + columns, line);
                continue;
            }
            for (int x = 0; x < columns; ++x)
                std::fill(line + x * k, line + x * k + k, source[x]);
        }
    }
}

bool SavePicture(platform::Dialogs& dialogs, const QImage& image, bool offerPng)
{
    platform::FileRequest request;
    request.title = "Save Picture As";
    request.filter = offerPng ? "Bitmaps (*.bmp)|*.bmp|PNG pictures (*.png)|*.png" : "Bitmaps (*.bmp)|*.bmp";
    request.defaultExtension = "bmp";
    const auto path = dialogs.saveFile(request);
    if (!path)
        return false;
    const QString name = QString::fromStdString(*path);
    // Any other name, including one without an extension, is written as BMP.
    const char* format = name.endsWith(".png", Qt::CaseInsensitive) ? "PNG" : "BMP";

    // Encoding into memory first means the file is touched only once encoding succeeded.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    std::string why;
    if (!writer.write(image)) {
        why = writer.errorString().toStdString();
    } else if (platform::writeFileAtomic(*path,
                                         std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                                  static_cast<std::size_t>(bytes.size())),
                                         &why)) {
        return true;
    }
    // Both failures end here; the reason is appended when one is known.
    dialogs.show(platform::MessageKind::Error,
                 "The picture could not be saved to " + *path + (why.empty() ? "" : ": " + why));
    return false;
}

} // namespace creatures
