#pragma once

// A live plot of a world's counts: a dock under the window's picture that the
// user can hide (its title bar's close button, or the window's "Plot" toggle)
// and that stays as it was left while the program runs. The history is a
// fixed-memory min/max record, so a run of any length plots in the same
// memory: each bucket is drawn from its lowest to its highest value, at the
// generation it starts with. A right click offers to save the plot as a PNG
// picture or its history as CSV. Windows sample at display time, so a plot
// costs its world nothing between two pictures.

#include "platform/minmax_history.h"
#include "platform/services.h"

#include <QColor>
#include <QDockWidget>
#include <QString>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class QAbstractAxis;
class QAction;
class QChart;
class QChartView;
class QLineSeries;
class QPushButton;
class QValueAxis;

namespace platform {

class PlotPanel : public QDockWidget {
    Q_OBJECT
public:
    enum class Scale { Linear, Logarithmic };

    PlotPanel(Services services, const QString& title, const std::vector<QString>& series, QWidget* parent,
              Scale scale = Scale::Linear);
    ~PlotPanel() override;

    // A new run: the history is forgotten.
    void Clear();
    // One sample, taken at generation (or frame) `at`: one value a series. A
    // sample at the generation of the one before is not taken again.
    void Append(int64_t at, std::span<const int64_t> values);
    // Redraws the chart from the history (at display time).
    void Refresh();

    const MinMaxHistory& History() const { return history_; }
    // The generation of sample bucket `bucket` starts with, and ends with.
    int64_t FirstGeneration(std::size_t bucket) const { return generations_.At(bucket, 0).low; }
    int64_t LastGeneration(std::size_t bucket) const { return generations_.At(bucket, 0).high; }
    int64_t LastGeneration() const { return generations_.Last(0); }
    // "first,last,NAME low,NAME high,..." and one row a bucket (first and last
    // are the generations it covers), C locale.
    std::string Csv() const;
    bool SaveCsv(const std::string& path, std::string& error) const;
    bool SavePng(const std::string& path, std::string& error);

    // The logarithmic axis's base: 10 while a label a decade fits in
    // `plotHeight` pixels between 1 and `top`, else 100, 1000, ... up to 10^6
    static double LogBase(double top, double plotHeight, int labelHeight);

    // The chart's height (the panel's title bar comes on top).
    void SetChartHeight(int height);
    int TitleHeight() const;
    // The colours of the series' lines, in order.
    void SetColours(const std::vector<QColor>& colours);

    // A checkable "Plot" button (objectName "PlotBtn") that shows and hides
    // the panel and follows it when its own close button hides it.
    QPushButton* MakeToggleButton(QWidget* parent);

    // The same as a checkable menu entry "Plot" (objectName "Plot1").
    QAction* MakeToggleAction(QObject* parent);

    // Keeps whether the panel is shown in bit `bit` of `flags`, a settings
    // word that outlives the panel: the panel is shown or hidden as the word
    // says now, and every later show or hide by the user is written there.
    // With `shownWhenClear` a clear bit means shown (a plot shown by default).
    void RememberShown(int32_t& flags, int32_t bit, bool shownWhenClear);

signals:
    void shownChanged(bool shown);

private:
    void ContextMenu(const QPoint& at);
    void Shown();

    Services services_;
    std::vector<QString> names_;
    Scale scale_;
    MinMaxHistory history_;
    MinMaxHistory generations_; // the same buckets: the generations each covers
    QChartView* view_ = nullptr;
    std::vector<QLineSeries*> lines_;
    QValueAxis* xAxis_ = nullptr;
    QAbstractAxis* yAxis_ = nullptr;
    int64_t drawnSamples_ = -1;
    bool wasShown_ = false;
    int32_t* flags_ = nullptr;
    int32_t bit_ = 0;
    bool shownWhenClear_ = false;
};

} // namespace platform
