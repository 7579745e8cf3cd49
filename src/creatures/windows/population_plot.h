#pragma once

// The grass, rabbit and fox counts over the generations, drawn on a
// logarithmic axis (the three populations differ by orders of magnitude).
// A right click saves the plot as a picture.

#include "platform/colour.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

namespace creatures {

class PopulationPlot : public QWidget {
    Q_OBJECT
public:
    explicit PopulationPlot(QWidget* parent = nullptr);

    void Clear();
    void Append(int64_t grass, int64_t rabbits, int64_t foxes);
    // The colours of the three lines, as in the world picture.
    void SetColours(platform::Colour grass, platform::Colour rabbits, platform::Colour foxes);
    std::size_t Generations() const { return samples_.size(); }
    const std::array<int64_t, 3>& Sample(std::size_t i) const { return samples_[i]; }
    // The plot as a picture of the widget's size.
    QImage Picture();

signals:
    void rightReleased();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::vector<std::array<int64_t, 3>> samples_;
    std::array<platform::Colour, 3> colours_{};
};

} // namespace creatures
