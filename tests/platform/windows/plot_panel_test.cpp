#include "platform/qt/plot_panel.h"
#include "support/fakes.h"

#include <QApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <sstream>

namespace {

using platform::PlotPanel;

QChart* ChartOf(PlotPanel* plot) { return plot->findChild<QChartView*>("PlotView")->chart(); }

std::vector<QLineSeries*> LinesOf(PlotPanel* plot)
{
    std::vector<QLineSeries*> lines;
    for (QAbstractSeries* series : ChartOf(plot)->series())
        lines.push_back(qobject_cast<QLineSeries*>(series));
    return lines;
}

class PlotPanelTest : public testing::Test {
protected:
    void SetUp() override
    {
        services = std::make_unique<platform::Services>(fakes.services());
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QWidget);
    }
    PlotPanel* MakePlot(PlotPanel::Scale scale = PlotPanel::Scale::Linear)
    {
        auto* plot = new PlotPanel(*services, "Counts", {"live", "born"}, window.get(), scale);
        window->addDockWidget(Qt::BottomDockWidgetArea, plot);
        return plot;
    }

    testing_support::FakeServices fakes;
    std::unique_ptr<platform::Services> services;
    std::unique_ptr<QMainWindow> window;
};

// Samples are taken at display time, so the generations between them are
// skipped: the plot's x axis and its CSV name generations, not samples.
TEST_F(PlotPanelTest, SamplesAreKeptWithTheGenerationTheyWereTakenAt)
{
    PlotPanel* plot = MakePlot();
    plot->show();
    window->show();
    QApplication::processEvents();
    const std::array<std::array<int64_t, 3>, 4> samples{{{0, 5, 1}, {7, 9, 4}, {7, 99, 99}, {20, 2, 0}}};
    for (const auto& s : samples)
        plot->Append(s[0], std::array<int64_t, 2>{s[1], s[2]});
    // The repeated generation 7 is not a sample of its own.
    EXPECT_EQ(plot->History().Samples(), 3);
    EXPECT_EQ(plot->LastGeneration(), 20);
    EXPECT_EQ(plot->Csv(),
              "first,last,live low,live high,born low,born high\n"
              "0,0,5,5,1,1\n"
              "7,7,9,9,4,4\n"
              "20,20,2,2,0,0\n");
    plot->Refresh();
    const auto lines = LinesOf(plot);
    ASSERT_EQ(lines.size(), 2u);
    for (QLineSeries* line : lines) {
        ASSERT_EQ(line->count(), 3) << line->name().toStdString();
        EXPECT_EQ(line->at(1).x(), 7.0);
        EXPECT_EQ(line->at(2).x(), 20.0);
    }
}

TEST_F(PlotPanelTest, BucketsOfALongRunNameTheGenerationsTheyCover)
{
    PlotPanel* plot = MakePlot();
    // Every third generation sampled, far past the bucket count.
    const int64_t samples = 5000;
    for (int64_t i = 0; i < samples; ++i)
        plot->Append(3 * i, std::array<int64_t, 2>{i, -i});
    const platform::MinMaxHistory& history = plot->History();
    ASSERT_LE(history.Buckets(), platform::MinMaxHistory::DefaultBuckets);
    std::istringstream csv(plot->Csv());
    std::string line;
    std::getline(csv, line);
    int64_t expectedFirst = 0;
    for (std::size_t b = 0; b < history.Buckets(); ++b) {
        ASSERT_TRUE(std::getline(csv, line));
        long long first = 0, last = 0, lowLive = 0, highLive = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lld,%lld,%lld,%lld", &first, &last, &lowLive, &highLive), 4) << line;
        EXPECT_EQ(first, expectedFirst) << "bucket " << b;
        EXPECT_EQ(first, 3 * lowLive);
        EXPECT_EQ(last, 3 * highLive);
        expectedFirst = last + 3;
    }
    EXPECT_EQ(expectedFirst, 3 * samples);
}

TEST_F(PlotPanelTest, ALogarithmicPlotDrawsNoCountBelowItsFloor)
{
    PlotPanel* plot = MakePlot(PlotPanel::Scale::Logarithmic);
    plot->show();
    window->show();
    QApplication::processEvents();
    plot->Append(0, std::array<int64_t, 2>{0, 100000});
    plot->Append(1, std::array<int64_t, 2>{3, 0});
    plot->Refresh();
    auto* axis = qobject_cast<QLogValueAxis*>(ChartOf(plot)->axes(Qt::Vertical).value(0));
    ASSERT_NE(axis, nullptr);
    EXPECT_GE(axis->max(), 100000.0);
    for (QLineSeries* line : LinesOf(plot))
        for (const QPointF& point : line->points())
            EXPECT_GE(point.y(), axis->min()) << line->name().toStdString();
    // The history keeps the counts themselves.
    EXPECT_EQ(plot->History().At(0, 0).low, 0);
}

// The shown state lives in one bit of a settings word: set means shown, or
// (for a plot shown by default) set means hidden. Other bits are left alone.
TEST_F(PlotPanelTest, TheShownStateIsReadFromAndWrittenToItsBit)
{
    struct Case {
        int32_t flags;
        bool shownWhenClear;
        bool shown;
    };
    const int32_t bit = 4;
    for (const Case c : {Case{0, false, false}, Case{bit, false, true}, Case{0, true, true}, Case{bit, true, false},
                         Case{~bit, false, false}, Case{~0, true, false}}) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " shownWhenClear " << c.shownWhenClear);
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QWidget);
        PlotPanel* plot = MakePlot();
        int32_t flags = c.flags;
        plot->RememberShown(flags, bit, c.shownWhenClear);
        QPushButton* button = plot->MakeToggleButton(window.get());
        window->show();
        QApplication::processEvents();
        EXPECT_EQ(plot->isVisible(), c.shown);
        EXPECT_EQ(button->isChecked(), c.shown);
        EXPECT_EQ(flags, c.flags);
        button->click();
        EXPECT_EQ(plot->isVisible(), !c.shown);
        EXPECT_EQ(flags, c.flags ^ bit);
        // A hidden window keeps its plot's state.
        window->hide();
        QApplication::processEvents();
        EXPECT_EQ(flags, c.flags ^ bit);
        window->show();
        QApplication::processEvents();
        button->click();
        EXPECT_EQ(flags, c.flags);
        // The plot writes through to `flags` until it goes: it goes first.
        window.reset();
    }
}

} // namespace

// A logarithmic axis labels every decade while the labels fit in the plot's
// height; past that, every second decade or more, so no label is cut to dots
// (counts past 10 000 in the short plot of a narrow window).
TEST(PlotPanelLogBase, ALabelADecadeWhileTheyFit)
{
    struct Case {
        double top, plotHeight;
        int labelHeight;
        double base;
    } cases[] = {
        {3632, 90, 16, 10},   // 1 to 1000 in a short plot
        {98000, 300, 16, 10}, // five decades in a tall one
        {98000, 75, 16, 100}, // five decades in a short one
        {2e9, 75, 16, 1000},  // ten decades in a short one
        {10, 0, 16, 10},      // a plot not laid out yet
        {1e300, 75, 16, 1e6}, // never an absurd base
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlotPanel::LogBase(c.top, c.plotHeight, c.labelHeight), c.base) << c.top << " in " << c.plotHeight;
}

// A short logarithmic plot of large counts labels every few decades and lays
// out at once: a wide base with automatic minor ticks would draw base - 2 lines
// a label, which took minutes to lay out.
TEST_F(PlotPanelTest, AShortLogarithmicPlotOfLargeCountsLaysOutAtOnce)
{
    PlotPanel* plot = MakePlot(PlotPanel::Scale::Logarithmic);
    plot->SetChartHeight(100);
    plot->show();
    window->show();
    QApplication::processEvents();
    for (int g = 0; g < 5; ++g) {
        plot->Append(g, std::array<int64_t, 2>{int64_t{1} << (10 * g), 3});
        plot->Refresh();
        QApplication::processEvents();
    }
    auto* axis = qobject_cast<QLogValueAxis*>(ChartOf(plot)->axes(Qt::Vertical).value(0));
    ASSERT_NE(axis, nullptr);
    EXPECT_GT(axis->base(), 10.0);
    EXPECT_EQ(axis->minorTickCount(), 0);
}
