#include "app/settings.h"
#include "creatures/windows/grf_form.h"
#include "creatures/windows/gsr_show_form.h"
#include "creatures/windows/picture_box.h"
#include "creatures/windows/population_plot.h"
#include "support/fakes.h"
#include "support/qt/window_rows.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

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
    void stopAtPump(int at)
    {
        fakes.pump.calls = 0;
        fakes.pump.onPump = [this, at](int calls) {
            if (calls == at)
                grf->RequestStop();
        };
    }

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
    EXPECT_EQ(show->Plot().Generations(), 10);
    const auto last = show->Plot().Latest();
    EXPECT_EQ(show->windowTitle(),
              QString("#: 10 Grass: %1 Rabbit: %2 Fox: %3").arg(last[0]).arg(last[1]).arg(last[2]));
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
    EXPECT_EQ(show->Plot().Generations(), 3);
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
    stopAtPump(9);
    clickOK();
    EXPECT_EQ(show->Plot().Generations(), 6);
    // The first generation had no fox; eleven were sown after it.
    const platform::MinMaxHistory& history = show->Plot().History();
    EXPECT_EQ(history.At(0, 2).high, 0);
    EXPECT_GT(history.At(1, 2).high + history.At(2, 2).high, 0);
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
    ASSERT_EQ(show->Plot().Generations(), 1);
    const auto last = show->Plot().Latest();
    EXPECT_EQ(last[2], 0);
    EXPECT_EQ(show->windowTitle(), QString("#: 1 Grass: %1 Rabbit: %2 Fox: 0").arg(last[0]).arg(last[1]));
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
    EXPECT_EQ(show->Plot().Generations(), 4);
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
    EXPECT_EQ(show->Plot().Generations(), 5);
}

TEST_F(GrfWindows, ThePlotAndTheWorldSaveAsPictures)
{
    stopAtPump(8);
    clickOK();
    const std::string plot = (dir / "plot.png").string();
    const std::string world = (dir / "world.bmp").string();
    fakes.dialogs.saveAnswers.push_back(plot);
    fakes.dialogs.saveAnswers.push_back(world);
    QTest::mouseClick(show->findChild<PopulationPlot*>("PopulationPlot"), Qt::RightButton);
    QTest::mouseClick(show->findChild<PictureBox*>("Image1"), Qt::RightButton);
    EXPECT_TRUE(fakes.dialogs.messages.empty());
    QImage savedPlot(QString::fromStdString(plot), "PNG");
    EXPECT_EQ(savedPlot.size(), show->Plot().size());
    QImage savedWorld(QString::fromStdString(world), "BMP");
    EXPECT_EQ(savedWorld.size(), QSize(4 * 98 + 1, 4 * 60 + 1));
}

} // namespace
