#pragma once

// The grass, rabbit and fox counts over the generations, drawn on a
// logarithmic axis (the three populations differ by orders of magnitude).
// The counts are kept in a fixed-memory history of lowest/highest values per
// stretch of generations, so neither memory nor drawing grows with the run.
// A right click saves the plot as a picture.

#include "platform/colour.h"
#include "platform/minmax_history.h"

#include <QWidget>

#include <array>
#include <cstdint>

namespace creatures {

class PopulationPlot : public QWidget {
    Q_OBJECT
public:
    explicit PopulationPlot(QWidget* parent = nullptr);

    void Clear();
    void Append(int64_t grass, int64_t rabbits, int64_t foxes);
    // The colours of the three lines, as in the world picture.
    void SetColours(platform::Colour grass, platform::Colour rabbits, platform::Colour foxes);
    // Generations appended since the last Clear; the latest one's counts.
    int64_t Generations() const { return history_.Samples(); }
    std::array<int64_t, 3> Latest() const { return {history_.Last(0), history_.Last(1), history_.Last(2)}; }
    const platform::MinMaxHistory& History() const { return history_; }
    // The plot as a picture of the widget's size.
    QImage Picture();

signals:
    void rightReleased();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    platform::MinMaxHistory history_{3};
    std::array<platform::Colour, 3> colours_{};
};

} // namespace creatures
