#include "creatures/windows/population_plot.h"

#include "platform/qt/qt_services.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace creatures {

namespace {

constexpr int LeftMargin = 44;
constexpr int RightMargin = 8;
constexpr int TopMargin = 18;
constexpr int BottomMargin = 18;

double logOf(int64_t count) { return std::log10(1.0 + static_cast<double>(std::max<int64_t>(0, count))); }

} // namespace

PopulationPlot::PopulationPlot(QWidget* parent) : QWidget(parent)
{
    setObjectName("PopulationPlot");
    setMinimumHeight(120);
    setToolTip("Right Save");
}

void PopulationPlot::Clear()
{
    samples_.clear();
    update();
}

void PopulationPlot::Append(int64_t grass, int64_t rabbits, int64_t foxes)
{
    samples_.push_back({grass, rabbits, foxes});
}

void PopulationPlot::SetColours(platform::Colour grass, platform::Colour rabbits, platform::Colour foxes)
{
    colours_ = {grass, rabbits, foxes};
    update();
}

QImage PopulationPlot::Picture()
{
    QImage image(size(), QImage::Format_RGB32);
    render(&image);
    return image;
}

void PopulationPlot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(24, 24, 24));
    const QRect area(LeftMargin, TopMargin, std::max(10, width() - LeftMargin - RightMargin),
                     std::max(10, height() - TopMargin - BottomMargin));

    int64_t highest = 10;
    for (const auto& s : samples_)
        highest = std::max({highest, s[0], s[1], s[2]});
    const double top = std::ceil(logOf(highest));
    const auto yOf = [&](double logValue) {
        return area.bottom() - static_cast<int>(std::lround(logValue / top * area.height()));
    };

    // Decades of the logarithmic axis.
    p.setFont(QFont(font().family(), 7));
    const auto gridLine = [&](int64_t count) {
        const int y = yOf(logOf(count));
        p.setPen(QColor(70, 70, 70));
        p.drawLine(area.left(), y, area.right(), y);
        p.setPen(QColor(190, 190, 190));
        p.drawText(QRect(0, y - 7, LeftMargin - 4, 14), Qt::AlignRight | Qt::AlignVCenter, QString::number(count));
    };
    gridLine(0);
    for (int64_t count = 1; logOf(count) <= top; count *= 10)
        gridLine(count);
    p.setPen(QColor(190, 190, 190));
    p.drawRect(area);
    const std::size_t n = samples_.size();
    p.drawText(QRect(area.left(), area.bottom() + 2, area.width(), BottomMargin - 2), Qt::AlignRight | Qt::AlignTop,
               QString("generation %1").arg(n));

    const char* names[] = {"Grass", "Rabbits", "Foxes"};
    int legendX = area.left() + 4;
    for (int k = 0; k < 3; ++k) {
        const QColor colour = platform::toQColor(colours_[static_cast<std::size_t>(k)]);
        p.fillRect(legendX, 4, 10, 10, colour);
        p.setPen(QColor(220, 220, 220));
        const QString label =
            n ? QString("%1 %2").arg(names[k]).arg(samples_.back()[static_cast<std::size_t>(k)]) : QString(names[k]);
        p.drawText(legendX + 13, 13, label);
        legendX += 14 + p.fontMetrics().horizontalAdvance(label) + 12;
    }
    if (n == 0)
        return;

    // One point a generation while they fit; beyond that each pixel column
    // shows the range of the generations it covers.
    const int columns = area.width();
    for (std::size_t k = 0; k < 3; ++k) {
        p.setPen(QPen(platform::toQColor(colours_[k]), 2));
        if (n <= static_cast<std::size_t>(columns)) {
            QPainterPath path;
            for (std::size_t i = 0; i < n; ++i) {
                const double x = area.left() + (n == 1 ? 0.0 : static_cast<double>(i) * (columns - 1) / (n - 1));
                const QPointF point(x, yOf(logOf(samples_[i][k])));
                if (i == 0)
                    path.moveTo(point);
                else
                    path.lineTo(point);
            }
            p.drawPath(path);
            continue;
        }
        for (int c = 0; c < columns; ++c) {
            const std::size_t from = static_cast<std::size_t>(c) * n / static_cast<std::size_t>(columns);
            const std::size_t to =
                std::max(from + 1, static_cast<std::size_t>(c + 1) * n / static_cast<std::size_t>(columns));
            int64_t low = samples_[from][k];
            int64_t high = low;
            for (std::size_t i = from; i < to; ++i) {
                low = std::min(low, samples_[i][k]);
                high = std::max(high, samples_[i][k]);
            }
            p.drawLine(area.left() + c, yOf(logOf(low)), area.left() + c, yOf(logOf(high)));
        }
    }
}

void PopulationPlot::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        emit rightReleased();
}

} // namespace creatures
