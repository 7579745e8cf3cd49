#include "platform/qt/plot_panel.h"

#include "platform/atomic_file.h"
#include "platform/dialogs.h"

#include <QBuffer>
#include <QMenu>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>

namespace platform {

PlotPanel::PlotPanel(Services services, const QString& title, const std::vector<QString>& series, QWidget* parent)
    : QDockWidget(title, parent),
      services_(services),
      names_(series),
      history_(series.size())
{
    setObjectName("PlotDock");
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(2, 2, 2, 2));
    xAxis_ = new QValueAxis;
    xAxis_->setLabelFormat("%d");
    yAxis_ = new QValueAxis;
    yAxis_->setLabelFormat("%d");
    chart->addAxis(xAxis_, Qt::AlignBottom);
    chart->addAxis(yAxis_, Qt::AlignLeft);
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
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, this, &PlotPanel::ContextMenu);
    setWidget(view_);
}

PlotPanel::~PlotPanel() = default;

void PlotPanel::Clear()
{
    history_.Clear();
    drawnSamples_ = -1;
    Refresh();
}

void PlotPanel::Append(std::span<const int64_t> values) { history_.Append(values); }

void PlotPanel::Refresh()
{
    if (drawnSamples_ == history_.Samples() || !isVisible()) {
        if (history_.Samples() == 0)
            for (QLineSeries* line : lines_)
                line->clear();
        return;
    }
    drawnSamples_ = history_.Samples();
    int64_t low = 0, high = 1;
    for (std::size_t s = 0; s < lines_.size(); ++s) {
        QList<QPointF> points;
        points.reserve(static_cast<qsizetype>(history_.Buckets() * 2));
        for (std::size_t b = 0; b < history_.Buckets(); ++b) {
            const auto range = history_.At(b, s);
            const double x = static_cast<double>(history_.FirstSample(b));
            points.append(QPointF(x, static_cast<double>(range.low)));
            if (range.high != range.low)
                points.append(QPointF(x, static_cast<double>(range.high)));
            low = std::min(low, range.low);
            high = std::max(high, range.high);
        }
        lines_[s]->replace(points);
    }
    xAxis_->setRange(0, static_cast<double>(std::max<int64_t>(1, history_.Samples() - 1)));
    yAxis_->setRange(static_cast<double>(low), static_cast<double>(high) * 1.05);
}

std::string PlotPanel::Csv() const
{
    std::string text = "first,last";
    for (const QString& name : names_) {
        text += "," + name.toStdString() + " low";
        text += "," + name.toStdString() + " high";
    }
    text += '\n';
    for (std::size_t b = 0; b < history_.Buckets(); ++b) {
        const int64_t first = history_.FirstSample(b);
        text += std::to_string(first) + "," + std::to_string(first + history_.SamplesIn(b) - 1);
        for (std::size_t s = 0; s < names_.size(); ++s) {
            const auto range = history_.At(b, s);
            text += "," + std::to_string(range.low) + "," + std::to_string(range.high);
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
    drawnSamples_ = -1;
    Refresh();
    const QPixmap picture = view_->grab();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (picture.isNull() || !picture.save(&buffer, "PNG")) {
        error = "the plot could not be drawn";
        return false;
    }
    return writeFileAtomic(path, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())), &error);
}

void PlotPanel::ContextMenu(const QPoint& at)
{
    QMenu menu(this);
    QAction* png = menu.addAction("Save Plot as PNG...");
    png->setObjectName("SavePlotPng");
    QAction* csv = menu.addAction("Save Plot Data as CSV...");
    csv->setObjectName("SavePlotCsv");
    QAction* chosen = menu.exec(view_->mapToGlobal(at));
    if (!chosen)
        return;
    FileRequest request;
    request.title = chosen == png ? "Save Plot As" : "Save Plot Data As";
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
