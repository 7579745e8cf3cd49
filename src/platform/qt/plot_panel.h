#pragma once

// A live plot of a world's counts: a dock under the window's picture that the
// user can hide (its title bar's close button, or the window's "Plot" toggle)
// and that stays as it was left while the program runs. The history is a
// fixed-memory min/max record, so a run of any length plots in the same
// memory: each bucket is drawn from its lowest to its highest value. A right
// click offers to save the plot as a PNG picture or its history as CSV.

#include "platform/minmax_history.h"
#include "platform/services.h"

#include <QDockWidget>
#include <QString>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;

namespace platform {

class PlotPanel : public QDockWidget {
    Q_OBJECT
public:
    PlotPanel(Services services, const QString& title, const std::vector<QString>& series, QWidget* parent);
    ~PlotPanel() override;

    // A new run: the history is forgotten.
    void Clear();
    // One sample: one value a series.
    void Append(std::span<const int64_t> values);
    // Redraws the chart from the history (at display time).
    void Refresh();

    const MinMaxHistory& History() const { return history_; }
    // "first,last,NAME low,NAME high,..." and one row a bucket, C locale.
    std::string Csv() const;
    bool SaveCsv(const std::string& path, std::string& error) const;
    bool SavePng(const std::string& path, std::string& error);

private:
    void ContextMenu(const QPoint& at);

    Services services_;
    std::vector<QString> names_;
    MinMaxHistory history_;
    QChartView* view_ = nullptr;
    std::vector<QLineSeries*> lines_;
    QValueAxis* xAxis_ = nullptr;
    QValueAxis* yAxis_ = nullptr;
    int64_t drawnSamples_ = -1;
};

} // namespace platform
