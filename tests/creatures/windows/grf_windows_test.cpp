#include "app/settings.h"
#include "creatures/grass_rabbit_fox.h"
#include "creatures/windows/grf_form.h"
#include "creatures/windows/gsr_show_form.h"
#include "creatures/windows/picture_box.h"
#include "platform/qt/plot_panel.h"
#include "support/fakes.h"
#include "support/qt/window_rows.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QtCharts/QChartView>

#include <gtest/gtest.h>

using namespace creatures;

namespace {

class GrfWindows : public testing_support::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        context = std::make_unique<app::AppContext>(dir.string() + "/", fakes.services());
        app::SetDefaults(context->options.settings);
        // The two windows find each other through their table.
        table.Add(testing_support::TestRow<TGRFForm>("TGRFForm", {"Grass Rabbit Fox", nullptr, nullptr, 5000}));
        table.Add(testing_support::TestRow<TGSRShowForm>("TGSRShowForm", {"Grass Rabbit Fox", nullptr, nullptr, 5000}));
        table.CreateAll(*context);
        grf = table.Get<TGRFForm>();
        show = table.Get<TGSRShowForm>();
        grf->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        table.DestroyAll();
        context.reset();
        TempFolderTest::TearDown();
    }
    QLineEdit* box(const char* name) { return grf->findChild<QLineEdit*>(name); }
    void clickOK() { QTest::mouseClick(grf->findChild<QPushButton*>("GRFOKBtn"), Qt::LeftButton); }
    bool okEnabled() { return grf->findChild<QPushButton*>("GRFOKBtn")->isEnabled(); }
    // With `ticking`, every pump takes 20 ms: the run shows (and samples)
    // some of its generations on the way, not only the last.
    void stopAtPump(int at, bool ticking = false)
    {
        fakes.pump.calls = 0;
        fakes.pump.onPump = [this, at, ticking](int calls) {
            if (ticking)
                fakes.clock.now += 20;
            if (calls == at)
                grf->RequestStop();
        };
    }
    int64_t shownGeneration() { return show->Plot().LastGeneration(); }
    int64_t last(std::size_t series) { return show->Plot().History().Last(series); }

    testing_support::FakeServices fakes;
    std::unique_ptr<app::AppContext> context;
    app::WindowTable table;
    TGRFForm* grf = nullptr;
    TGSRShowForm* show = nullptr;
};

TEST_F(GrfWindows, OKCapsTheDefaultsRunsAndShowsTheCountsInTheCaptionAndThePlot)
{
    EXPECT_EQ(show->windowTitle(), "Grass Rabbit Fox");
    stopAtPump(13);
    clickOK();
    EXPECT_EQ(box("GrassNEdit")->text(), "2940");
    EXPECT_EQ(box("RabbitNEdit")->text(), "294");
    EXPECT_EQ(box("FoxNEdit")->text(), "50");
    EXPECT_TRUE(show->isVisible());
    // Three pumps before the first generation, one after each.
    EXPECT_EQ(shownGeneration(), 10);
    EXPECT_EQ(show->windowTitle(),
              QString("#: 10 Grass: %1 Rabbit: %2 Fox: %3").arg(last(0)).arg(last(1)).arg(last(2)));
    EXPECT_FALSE(okEnabled()) << "OK waits for Close or a left click on the world";
    const QImage picture = show->findChild<PictureBox*>("Image1")->image();
    EXPECT_EQ(picture.size(), QSize(4 * 98 + 1, 4 * 60 + 1));

    // A left click on the world closes it and gives OK back.
    QTest::mouseClick(show->findChild<PictureBox*>("Image1"), Qt::LeftButton);
    EXPECT_FALSE(show->isVisible());
    EXPECT_TRUE(okEnabled());

    // A new world starts counting generations again.
    stopAtPump(6);
    clickOK();
    EXPECT_TRUE(show->windowTitle().startsWith("#: 3 "));
    EXPECT_EQ(shownGeneration(), 3);
    EXPECT_EQ(show->Plot().FirstGeneration(0), 0) << "the plot starts again too";
}

TEST_F(GrfWindows, RefusesUnusableNumbersNamingTheBox)
{
    struct Case {
        const char* box;
        const char* text;
        const char* message; // empty: a data error only
    };
    const Case cases[] = {
        {"GrassMPEdit", "0", "Grass Max % must be a number above 0"},
        {"RabbitMPEdit", "-2.5", "Rabbits Max % must be a number above 0"},
        {"FoxNEdit", "-1", "Foxes Number must not be negative"},
        {"RabbitEEdit", "x", ""},
        {"FoxMPEdit", "1,5", ""},
    };
    for (const Case& c : cases) {
        fakes.dialogs.messages.clear();
        fakes.dataErrors.reports.clear();
        fakes.pump.calls = 0;
        const QString before = box(c.box)->text();
        box(c.box)->setText(c.text);
        clickOK();
        if (c.message[0] != '\0') {
            EXPECT_EQ(fakes.dialogs.messageTexts(), std::vector<std::string>{c.message});
            EXPECT_TRUE(fakes.dataErrors.reports.empty());
        } else {
            EXPECT_TRUE(fakes.dialogs.messages.empty()) << c.text;
            ASSERT_EQ(fakes.dataErrors.reports.size(), 1u);
            EXPECT_EQ(fakes.dataErrors.reports[0].text, c.text);
        }
        EXPECT_EQ(fakes.pump.calls, 0) << c.text;
        EXPECT_TRUE(okEnabled());
        box(c.box)->setText(before);
    }
}

TEST_F(GrfWindows, AFullWorldPlacesWhatFitsAndTheRunEndsWhenFoxesAreMissing)
{
    // Grass and rabbits take the whole world: no fox finds a cell.
    box("GrassMPEdit")->setText("50");
    box("RabbitNEdit")->setText("5000");
    box("RabbitMPEdit")->setText("50");
    box("FoxMPEdit")->setText("250");
    fakes.pump.calls = 0;
    clickOK();
    EXPECT_EQ(box("GrassNEdit")->text(), "2940");
    EXPECT_EQ(box("RabbitNEdit")->text(), "2940");
    EXPECT_EQ(box("FoxNEdit")->text(), "0");
    EXPECT_TRUE(show->windowTitle().startsWith("#: 1 ")) << show->windowTitle().toStdString();
    EXPECT_TRUE(show->windowTitle().endsWith(" Fox: 0"));
}

TEST_F(GrfWindows, ReincarnationKeepsTheRunGoingUntilStopped)
{
    box("FoxNEdit")->setText("0");
    grf->findChild<QCheckBox*>("GRFCheckBox")->setChecked(true);
    stopAtPump(9, true);
    clickOK();
    EXPECT_EQ(shownGeneration(), 6);
    // The world started without a fox; foxes were sown after the first generation.
    const platform::PlotPanel& plot = show->Plot();
    ASSERT_GE(plot.History().Buckets(), 3u);
    EXPECT_EQ(plot.FirstGeneration(0), 0);
    EXPECT_EQ(plot.History().At(0, 2).high, 0);
    EXPECT_EQ(plot.FirstGeneration(1), 1);
    EXPECT_EQ(plot.History().At(1, 2).high, 0);
    EXPECT_GT(last(2), 0);
}

// The caption shows the generation the plot ends with, counted before an
// extinct population is sown again: here no fox lived in generation 1, and the
// eleven sown after it do not count until generation 2.
TEST_F(GrfWindows, TheCaptionAndThePlotShowTheSameGeneration)
{
    box("FoxNEdit")->setText("0");
    grf->findChild<QCheckBox*>("GRFCheckBox")->setChecked(true);
    stopAtPump(4);
    clickOK();
    ASSERT_EQ(shownGeneration(), 1);
    EXPECT_EQ(last(2), 0);
    EXPECT_EQ(show->windowTitle(), QString("#: 1 Grass: %1 Rabbit: %2 Fox: 0").arg(last(0)).arg(last(1)));
}

TEST_F(GrfWindows, TheWorldWindowStopsTheRunWhenClosed)
{
    fakes.pump.calls = 0;
    fakes.pump.onPump = [this](int calls) {
        if (calls == 7)
            show->close();
    };
    clickOK();
    EXPECT_FALSE(grf->Running());
    EXPECT_EQ(shownGeneration(), 4);
}

TEST_F(GrfWindows, ClickingIntoTheParameterWindowStopsTheRun)
{
    QApplication::setActiveWindow(show);
    fakes.pump.calls = 0;
    fakes.pump.onPump = [this](int calls) {
        if (calls == 8) {
            QApplication::setActiveWindow(grf);
            QApplication::processEvents();
        }
    };
    clickOK();
    EXPECT_FALSE(grf->Running());
    EXPECT_EQ(shownGeneration(), 5);
}

TEST_F(GrfWindows, ThePlotAndTheWorldSaveAsPictures)
{
    stopAtPump(8);
    clickOK();
    const std::string plot = (dir / "plot.png").string();
    const std::string world = (dir / "world.bmp").string();
    fakes.dialogs.saveAnswers.push_back(plot);
    fakes.dialogs.saveAnswers.push_back(world);
    // The plot's menu: its first entry saves the picture.
    auto* view = show->findChild<QChartView*>("PlotView");
    ASSERT_TRUE(view->isVisible()) << "the plot is shown on a first start";
    QTimer::singleShot(0, [] {
        QWidget* menu = QApplication::activePopupWidget();
        ASSERT_NE(menu, nullptr);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(10, 10), view->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(view->viewport(), &menuEvent);
    QTest::mouseClick(show->findChild<PictureBox*>("Image1"), Qt::RightButton);
    EXPECT_TRUE(fakes.dialogs.messages.empty());
    QImage savedPlot(QString::fromStdString(plot), "PNG");
    EXPECT_EQ(savedPlot.size(), view->size());
    QImage savedWorld(QString::fromStdString(world), "BMP");
    EXPECT_EQ(savedWorld.size(), QSize(4 * 98 + 1, 4 * 60 + 1));
}

// Each sample of the plot holds the engine's counts of the generation it
// names: the same seeded world run without a window gives them.
TEST_F(GrfWindows, ThePlotFollowsTheEnginesCountsOfTheSameSeededRun)
{
    stopAtPump(60, true);
    clickOK();
    const platform::PlotPanel& plot = show->Plot();
    const platform::MinMaxHistory& history = plot.History();
    ASSERT_GE(history.Buckets(), 10u);
    ASSERT_EQ(history.SamplesPerBucket(), 1);

    platform::Random random(1);
    GrfWorld world(98, 60);
    const GrfRules rules;
    std::vector<GrfCounts> counts{world.Populate(random, 2940, 294, 50, rules)};
    while (static_cast<int64_t>(counts.size()) <= plot.LastGeneration())
        counts.push_back(world.Generation(random, rules));
    int64_t before = -1;
    for (std::size_t b = 0; b < history.Buckets(); ++b) {
        const int64_t generation = plot.FirstGeneration(b);
        ASSERT_GT(generation, before);
        before = generation;
        const GrfCounts& engine = counts[static_cast<std::size_t>(generation)];
        EXPECT_EQ(history.At(b, 0).low, engine.grass) << "generation " << generation;
        EXPECT_EQ(history.At(b, 1).low, engine.rabbits) << "generation " << generation;
        EXPECT_EQ(history.At(b, 2).low, engine.foxes) << "generation " << generation;
    }
    EXPECT_EQ(plot.LastGeneration(), shownGeneration());
}

// The plot is shown on a first start; hidden with its button, the window
// gives up the plot's height, and the choice is kept in the settings.
TEST_F(GrfWindows, ThePlotButtonHidesThePlotAndTheWindowShrinks)
{
    stopAtPump(5);
    clickOK();
    auto* plot = show->findChild<platform::PlotPanel*>("PlotDock");
    ASSERT_TRUE(plot->isVisible());
    const int withPlot = show->height();
    QTest::mouseClick(show->findChild<QPushButton*>("PlotBtn"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(plot->isVisible());
    EXPECT_LT(show->height(), withPlot - 60);
    EXPECT_NE(context->options.settings.PlotsShown() & app::PlotBits::GrassRabbitFoxHidden, 0);
    QTest::mouseClick(show->findChild<QPushButton*>("PlotBtn"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(show->height(), withPlot);
    EXPECT_EQ(context->options.settings.PlotsShown() & app::PlotBits::GrassRabbitFoxHidden, 0);
}

// The seed box: a typed seed runs the world from it (the same world each
// time), the line beside it names the seed of the last run, and an empty box
// goes back to the window's own stream.
TEST_F(GrfWindows, ASeedTypedInRunsTheSameWorldAgain)
{
    auto run = [this] {
        stopAtPump(6);
        clickOK();
        QTest::mouseClick(show->findChild<PictureBox*>("Image1"), Qt::LeftButton);
        return std::make_pair(grf->findChild<QLabel*>("LastSeedLabel")->text(),
                              show->findChild<PictureBox*>("Image1")->image().copy());
    };
    const auto [ownSeed, own] = run();
    EXPECT_EQ(ownSeed, "1") << "the test's stream is seeded with 1";
    grf->findChild<QLineEdit*>("SeedEdit")->setText("99");
    const auto [seed, world] = run();
    EXPECT_EQ(seed, "99");
    EXPECT_NE(world, own);
    EXPECT_EQ(run().second, world);
    grf->findChild<QLineEdit*>("SeedEdit")->clear();
    EXPECT_EQ(run(), std::make_pair(ownSeed, own));
}

} // namespace
