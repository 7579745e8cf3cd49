/*
 * Plots three population series, grass, rabbits and foxes, on a log10(1 + count) axis from a
 * platform::MinMaxHistory that keeps each series as a fixed number of buckets holding a low and a
 * high count. Append stores a sample without scheduling a repaint, unlike Clear and SetColours,
 * which both repaint. paintEvent draws decade grid lines, a legend with the latest counts and, per
 * series, one vertical range and a joining line a bucket. Picture renders the widget into an
 * image, and a right-button release is passed on as a signal for saving.
 */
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

// Negative counts count as 0, and the 1 added maps 0 to 0: 9 gives 1, 99 gives 2.
double logOf(int64_t count) { return std::log10(1.0 + static_cast<double>(std::max<int64_t>(0, count))); }

} // namespace

PopulationPlot::PopulationPlot(QWidget* parent) : QWidget(parent)
{
    setObjectName("PopulationPlot");
    setToolTip("Right Save");
}

void PopulationPlot::Clear()
{
    history_.Clear();
    update();
}

void PopulationPlot::Append(int64_t grass, int64_t rabbits, int64_t foxes)
{
    const std::array<int64_t, 3> counts{grass, rabbits, foxes};
    history_.Append(counts);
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

    // Starting at 10 keeps top at least 1, so yOf never divides by zero; a highest of 5000 gives
    // log10(5001) ≈ 3.7 and a top of 4.
    int64_t highest = 10;
    for (std::size_t k = 0; k < 3; ++k)
        highest = std::max(highest, history_.Overall(k).high);
    const double top = std::ceil(logOf(highest));
    // Count 0 lands on the area's bottom and the top decade on its top.
    const auto yOf = [&](int64_t count) {
        return area.bottom() - static_cast<int>(std::lround(logOf(count) / top * area.height()));
    };

    // Decades of the logarithmic axis.
    p.setFont(QFont(font().family(), 7));
    const auto gridLine = [&](int64_t count) {
        const int y = yOf(count);
        p.setPen(QColor(70, 70, 70));
        p.drawLine(area.left(), y, area.right(), y);
        p.setPen(QColor(190, 190, 190));
        p.drawText(QRect(0, y - 7, LeftMargin - 4, 14), Qt::AlignRight | Qt::AlignVCenter, QString::number(count));
    };
    // With top 4 lines fall at 0, 1, 10, 100 and 1000; 10000 is left out since log10(10001) just
    // exceeds 4.
    gridLine(0);
    for (int64_t count = 1; logOf(count) <= top; count *= 10)
        gridLine(count);
    p.setPen(QColor(190, 190, 190));
    p.drawRect(area);
    const int64_t n = history_.Samples();
    p.drawText(QRect(area.left(), area.bottom() + 2, area.width(), BottomMargin - 2), Qt::AlignRight | Qt::AlignTop,
               QString("generation %1").arg(n));

    const char* names[] = {"Grass", "Rabbits", "Foxes"};
    // Legend entries run left to right, each advancing by its swatch, label width and a gap.
    int legendX = area.left() + 4;
    for (std::size_t k = 0; k < 3; ++k) {
        const QColor colour = platform::toQColor(colours_[k]);
        p.fillRect(legendX, 4, 10, 10, colour);
        p.setPen(QColor(220, 220, 220));
        // Counts join the names only once there are samples.
        const QString label = n ? QString("%1 %2").arg(names[k]).arg(history_.Last(k)) : QString(names[k]);
        p.drawText(legendX + 13, 13, label);
        legendX += 14 + p.fontMetrics().horizontalAdvance(label) + 12;
    }
    if (n == 0)
        return;

    // Each bucket of the history stands at the x of its middle generation and
    // spans its lowest to highest count; a line joins it to the bucket before,
    // so a bucket of one generation is one point of a plain line. The number of
    // buckets is fixed, so drawing costs the same after any number of
    // generations.
    const double scale = n > 1 ? static_cast<double>(area.width() - 1) / static_cast<double>(n - 1) : 0.0;
    // With one sample the scale is 0, so that sample sits at the area's left edge.
    const std::size_t buckets = history_.Buckets();
    for (std::size_t k = 0; k < 3; ++k) {
        p.setPen(QPen(platform::toQColor(colours_[k]), 2));
        QPointF previous;
        for (std::size_t b = 0; b < buckets; ++b) {
            const platform::MinMaxHistory::Range range = history_.At(b, k);
            // A bucket starting at sample 10 with 4 samples stands at 11.5; with 201 samples
            // across a 401-pixel area the scale is 2, putting it 23 pixels right of the left edge.
            const double middleSample =
                static_cast<double>(history_.FirstSample(b)) + static_cast<double>(history_.SamplesIn(b) - 1) / 2.0;
            const double x = area.left() + middleSample * scale;
            const int low = yOf(range.low);
            const int high = yOf(range.high);
            // A vertical stroke only where the bucket's range spans more than one pixel.
            if (low != high)
                p.drawLine(QPointF(x, low), QPointF(x, high));
            const QPointF middle(x, (low + high) / 2.0);
            // The first bucket has nothing to join to, so a flat one is drawn as a point to stay
            // visible.
            if (b > 0)
                p.drawLine(previous, middle);
            else if (low == high)
                p.drawPoint(middle);
            previous = middle;
        }
    }
}

void PopulationPlot::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the right button is reported.
    if (event->button() == Qt::RightButton)
        emit rightReleased();
}

} // namespace creatures
