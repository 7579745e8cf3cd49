/*
 * Implements the plot dock. Append feeds samples into two bucketed min/max histories that are
 * filled in the same calls: one holds the counts, the other the generations each bucket covers.
 * Refresh turns them into one chart line per series, but only while the dock is visible and new
 * samples have arrived. drawnSamples_ records what was last drawn; Clear and SavePng set it to -1
 * to force a rebuild. Every show or hide, from the title bar, the toggle button or action, or
 * RememberShown, goes through Shown, which updates the settings bit, emits shownChanged and
 * redraws.
 */
#include "platform/qt/plot_panel.h"

#include "platform/atomic_file.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QBuffer>
#include <QFontMetrics>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// A logarithmic axis has no 0: counts below 1 are drawn on its floor.
constexpr double LogFloor = 1.0;

} // namespace

double PlotPanel::LogBase(double top, double plotHeight, int labelHeight)
{
    // A label a decade while the labels fit one above the other; with more
    // decades than fit (a count past 10 000 in a short plot), a label every
    // second decade or more, or every label would be cut to dots.
    if (!(plotHeight > 0))
        return 10; // not laid out yet
    // Both ends count as labels. For example, with top 100000, plotHeight 60 and labelHeight 12:
    // decades = 5 + 1 = 6, room = 60 / 14 ≈ 4.3, step = ceil(6 / 4.3) = 2, so the base is 100.
    const double decades = std::log10(std::max(top, 10.0)) + 1;
    // Each label takes its height plus two pixels. The outer max keeps room at least 1, so a tiny
    // plot cannot divide by less than one label.
    const double room = std::max(1.0, plotHeight / std::max(1, labelHeight + 2));
    const double step = std::max(1.0, std::ceil(decades / room));
    // The step is capped at 6, so the widest base is 10^6.
    return std::pow(10.0, std::min(step, 6.0));
}

PlotPanel::PlotPanel(Services services, const QString& title, const std::vector<QString>& series, QWidget* parent,
                     Scale scale)
    : QDockWidget(title, parent),
      services_(services),
      names_(series),
      scale_(scale),
      history_(series.size()),
      generations_(1)
{
    setObjectName("PlotDock");
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(2, 2, 2, 2));
    xAxis_ = new QValueAxis;
    xAxis_->setLabelFormat("%d");
    // For the logarithmic axis, a minor tick count of -1 asks for automatic minor ticks.
    if (scale_ == Scale::Logarithmic) {
        auto* axis = new QLogValueAxis;
        axis->setBase(10.0);
        axis->setLabelFormat("%g");
        axis->setMinorTickCount(-1);
        yAxis_ = axis;
    } else {
        auto* axis = new QValueAxis;
        axis->setLabelFormat("%d");
        yAxis_ = axis;
    }
    chart->addAxis(xAxis_, Qt::AlignBottom);
    chart->addAxis(yAxis_, Qt::AlignLeft);
    // There is one line per name, in order, so lines_[s] matches column s of history_.
    for (const QString& name : names_) {
        auto* line = new QLineSeries;
        line->setName(name);
        chart->addSeries(line);
        line->attachAxis(xAxis_);
        line->attachAxis(yAxis_);
        lines_.push_back(line);
    }
    view_ = new QChartView(chart, this);
    view_->setObjectName("PlotView");
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setMinimumHeight(160);
    // Narrower, the axis labels and the legend are cut to dots.
    view_->setMinimumWidth(300);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, this, &PlotPanel::ContextMenu);
    setWidget(view_);
    // Visibility changes from any source, including the title bar's close button, reach Shown.
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool) { Shown(); });
}

PlotPanel::~PlotPanel()
{
    // The dock reports being hidden while it is destroyed, after this part of
    // it is gone: nothing of it may be reached, nor the remembered bit changed.
    disconnect(this, &QDockWidget::visibilityChanged, this, nullptr);
}

void PlotPanel::Clear()
{
    history_.Clear();
    generations_.Clear();
    // -1 never equals a sample count, so the next visible Refresh rebuilds the lines, here as
    // empty ones.
    drawnSamples_ = -1;
    Refresh();
}

void PlotPanel::Append(int64_t at, std::span<const int64_t> values)
{
    // Only the newest sample is compared, and only when there is one. Generation 7 arriving twice
    // in a row is dropped, but 7, 8, 7 keeps all three.
    if (history_.Samples() > 0 && generations_.Last(0) == at)
        return;
    history_.Append(values);
    // The generation is stored as a one-value sample. With rising generations, its bucket's low
    // and high are the first and last generation the bucket covers.
    const int64_t generation[1] = {at};
    generations_.Append(generation);
}

void PlotPanel::Refresh()
{
    // Nothing new or a hidden dock skips the rebuild; Shown calls Refresh again when the dock is
    // shown. An empty history still clears the lines on this path.
    if (drawnSamples_ == history_.Samples() || !isVisible()) {
        if (history_.Samples() == 0)
            for (QLineSeries* line : lines_)
                line->clear();
        return;
    }
    drawnSamples_ = history_.Samples();
    const bool logarithmic = scale_ == Scale::Logarithmic;
    // On the logarithmic scale, zero and negative counts are drawn on the floor of 1.
    auto y = [logarithmic](int64_t value) {
        const double v = static_cast<double>(value);
        return logarithmic ? std::max(LogFloor, v) : v;
    };
    // Starting at 0 and 1 keeps 0 inside the linear range and makes that range at least one unit
    // tall.
    int64_t low = 0, high = 1;
    for (std::size_t s = 0; s < lines_.size(); ++s) {
        QList<QPointF> points;
        points.reserve(static_cast<qsizetype>(history_.Buckets() * 2));
        // Each bucket gives one point, or two at the same x when low and high differ, drawing a
        // vertical stroke. For example, a bucket at generation 40 covering 3..7 gives (40,3) and
        // (40,7).
        for (std::size_t b = 0; b < history_.Buckets(); ++b) {
            const auto range = history_.At(b, s);
            const double x = static_cast<double>(FirstGeneration(b));
            points.append(QPointF(x, y(range.low)));
            if (range.high != range.low)
                points.append(QPointF(x, y(range.high)));
            low = std::min(low, range.low);
            high = std::max(high, range.high);
        }
        lines_[s]->replace(points);
    }
    const int64_t first = history_.Samples() > 0 ? FirstGeneration(0) : 0;
    const int64_t last = history_.Samples() > 0 ? LastGeneration() : 0;
    // The x range is at least one generation wide: a single sample at generation 5 gives 5..6.
    xAxis_->setRange(static_cast<double>(first), static_cast<double>(std::max(first + 1, last)));
    if (logarithmic) {
        // This leaves headroom above the highest count, with 10 as the smallest top. A high of 300
        // gives a top of 600.
        const double top = std::max(10.0, static_cast<double>(high) * 2.0);
        yAxis_->setRange(LogFloor, top);
        auto* axis = static_cast<QLogValueAxis*>(yAxis_);
        // Before layout the plot area's height can be 0, and LogBase then answers 10.
        const double base =
            LogBase(top, view_->chart()->plotArea().height(), QFontMetrics(axis->labelsFont()).height());
        // The axis is touched only when the base changes, so unchanged redraws do not re-lay out
        // its ticks.
        if (axis->base() != base) {
            // Automatic minor ticks are base - 2 lines a label: fine for 10, far
            // too many (and slow to lay out) for a wider base, which gets none.
            axis->setMinorTickCount(base == 10 ? -1 : 0);
            axis->setBase(base);
        }
    } else
        yAxis_->setRange(static_cast<double>(low), static_cast<double>(high) * 1.05);
}

std::string PlotPanel::Csv() const
{
    std::string text = "first,last";
    for (const QString& name : names_) {
        const std::string series = name.toStdString();
        for (const char* end : {" low", " high"}) {
            text += ',';
            text += series;
            text += end;
        }
    }
    text += '\n';
    auto number = [&text](int64_t value) { text += std::to_string(value); };
    // There is one row per bucket: its generation span, then a low,high pair for each series in
    // name order.
    for (std::size_t b = 0; b < history_.Buckets(); ++b) {
        number(FirstGeneration(b));
        text += ',';
        number(LastGeneration(b));
        for (std::size_t s = 0; s < names_.size(); ++s) {
            const auto range = history_.At(b, s);
            text += ',';
            number(range.low);
            text += ',';
            number(range.high);
        }
        text += '\n';
    }
    return text;
}

bool PlotPanel::SaveCsv(const std::string& path, std::string& error) const
{
    return writeFileAtomic(path, Csv(), &error);
}

bool PlotPanel::SavePng(const std::string& path, std::string& error)
{
    // Forgetting what was drawn makes a visible chart rebuild from the whole history before it is
    // grabbed.
    drawnSamples_ = -1;
    Refresh();
    const QPixmap picture = view_->grab();
    // The PNG is encoded in memory first, so a failed encode writes no file and the file is
    // written in one atomic step.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (picture.isNull() || !picture.save(&buffer, "PNG")) {
        error = "the plot could not be drawn";
        return false;
    }
    return writeFileAtomic(path, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())), &error);
}

void PlotPanel::SetChartHeight(int height)
{
    // The 160-pixel minimum is dropped first, or it would hold up a smaller fixed height.
    view_->setMinimumHeight(0);
    view_->setFixedHeight(height);
}

// The title bar's height is the dock's preferred height minus the chart view's; it never goes
// below 0.
int PlotPanel::TitleHeight() const { return std::max(0, sizeHint().height() - view_->sizeHint().height()); }

void PlotPanel::SetColours(const std::vector<QColor>& colours)
{
    // Only as many lines as there are colours are changed; the pen is copied so that its width and
    // style stay.
    for (std::size_t s = 0; s < lines_.size() && s < colours.size(); ++s) {
        QPen pen = lines_[s]->pen();
        pen.setColor(colours[s]);
        lines_[s]->setPen(pen);
    }
}

QPushButton* PlotPanel::MakeToggleButton(QWidget* parent)
{
    auto* button = new QPushButton("Plot", parent);
    button->setObjectName("PlotBtn");
    button->setCheckable(true);
    // isHidden, unlike isVisible, stays false for a dock inside a window that is not shown yet.
    // The button therefore starts checked for such a dock.
    button->setChecked(!isHidden());
    button->setToolTip("Show or hide the plot of the counts");
    connect(button, &QPushButton::toggled, this, [this](bool on) {
        setVisible(on);
        // Shown runs here too: it records the settings bit and tells the other toggles.
        Shown();
    });
    connect(this, &PlotPanel::shownChanged, button, [button](bool shown) {
        // Signals are blocked so that following the dock does not fire toggled and call setVisible
        // again.
        const QSignalBlocker quiet(button);
        button->setChecked(shown);
    });
    return button;
}

QAction* PlotPanel::MakeToggleAction(QObject* parent)
{
    auto* action = new QAction("Plot", parent);
    action->setObjectName("Plot1");
    action->setCheckable(true);
    action->setChecked(!isHidden());
    action->setToolTip("Show or hide the plot of the counts");
    connect(action, &QAction::toggled, this, [this](bool on) {
        setVisible(on);
        Shown();
    });
    // This follows the dock quietly, as the button does, so the menu entry and button stay in step
    // without feeding back.
    connect(this, &PlotPanel::shownChanged, action, [action](bool shown) {
        const QSignalBlocker quiet(action);
        action->setChecked(shown);
    });
    return action;
}

void PlotPanel::RememberShown(int32_t& flags, int32_t bit, bool shownWhenClear)
{
    // The word is held by pointer and written on every later Shown, so it must outlive the panel.
    flags_ = &flags;
    bit_ = bit;
    shownWhenClear_ = shownWhenClear;
    const bool set = (flags & bit) != 0;
    // With shownWhenClear true, a clear bit gives set = false, and false != true shows the panel;
    // a set bit hides it.
    setVisible(set != shownWhenClear);
    Shown();
}

void PlotPanel::Shown()
{
    // Hidden by the user (or the program), not merely inside a hidden window.
    const bool shown = !isHidden();
    if (flags_) {
        // The bit is set only when the state differs from the default. With shownWhenClear true,
        // hiding the plot sets the bit and showing it clears the bit.
        if (shown != shownWhenClear_)
            *flags_ |= bit_;
        else
            *flags_ &= ~bit_;
    }
    // wasShown_ starts false, so the first Shown that finds the dock shown emits true.
    if (shown != wasShown_) {
        wasShown_ = shown;
        emit shownChanged(shown);
    }
    Refresh();
}

void PlotPanel::ContextMenu(const QPoint& at)
{
    QMenu menu(this);
    QAction* png = menu.addAction("Save Plot as PNG...");
    png->setObjectName("SavePlotPng");
    QAction* csv = menu.addAction("Save Plot Data as CSV...");
    csv->setObjectName("SavePlotCsv");
    // This blocks until the menu closes; a null action means it was dismissed.
    QAction* chosen = menu.exec(view_->mapToGlobal(at));
    if (!chosen)
        return;
    FileRequest request;
    request.title = chosen == png ? "Save Plot As" : "Save Plot Data As";
    // The filter uses the "Description|pattern" form that the dialogs convert.
    request.filter = chosen == png ? "PNG pictures (*.png)|*.png" : "CSV files (*.csv)|*.csv";
    request.defaultExtension = chosen == png ? "png" : "csv";
    const auto path = services_.dialogs.saveFile(request);
    if (!path)
        return;
    std::string error;
    const bool saved = chosen == png ? SavePng(*path, error) : SaveCsv(*path, error);
    if (!saved)
        services_.dialogs.show(MessageKind::Error, "Cannot save " + *path + (error.empty() ? "" : ": " + error));
}

} // namespace platform
