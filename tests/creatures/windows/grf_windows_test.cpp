#include "app/settings.h"
#include "creatures/grass_rabbit_fox.h"
#include "creatures/windows/grf_form.h"
#include "creatures/windows/gsr_show_form.h"
#include "creatures/windows/picture_box.h"
#include "platform/qt/plot_panel.h"
#include "support/cli_run.h"
#include "support/fakes.h"
#include "support/film_decode.h"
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
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QtCharts/QChartView>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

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
    void click(const char* name) { QTest::mouseClick(grf->findChild<QPushButton*>(name), Qt::LeftButton); }
    // Runs OK and, at the pump after generation `at` of each entry, clicks
    // Save state (answering its path) and then, with `thenStop`, stops.
    struct SaveAt {
        int64_t at;
        std::filesystem::path path;
        bool thenStop;
    };
    void runSaving(std::vector<SaveAt> saves)
    {
        std::size_t next = 0;
        fakes.pump.onPump = [this, saves, next](int) mutable {
            if (next >= saves.size() || !grf->Running() || grf->GenerationCount() != saves[next].at)
                return;
            const SaveAt save = saves[next++];
            fakes.dialogs.saveAnswers.push_back(save.path.string());
            click("SaveStateBtn");
            if (save.thenStop)
                grf->RequestStop();
        };
        clickOK();
        EXPECT_FALSE(grf->Running());
    }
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

// Save state during a seeded run holds the generation the window made (the
// command line's run with that seed writes the same file); the run goes on
// with the seed its message names, and the command line the message gives,
// run from the file, makes the same generations; so does the window's own
// Load state with that seed typed in.
TEST_F(GrfWindows, ASavedStateContinuesOnTheCommandLineAsInTheWindow)
{
    constexpr int64_t At = 5;
    constexpr int64_t More = 15;
    EXPECT_FALSE(grf->findChild<QPushButton*>("SaveStateBtn")->isEnabled()) << "no world yet";
    box("FoxMPEdit")->setText("2");                                // a start count: not an option of a loaded world
    box("RabbitEMEdit")->setText("3");                             // a rule: an option of the continued run
    grf->findChild<QLineEdit*>("SeedEdit")->setText("4294967295"); // a clock seed beyond 2^31
    runSaving({{At, dir / "saved.txt", false}, {At + More, dir / "window-end.txt", true}});
    ASSERT_EQ(fakes.dialogs.messages.size(), 2u);
    const std::string message = fakes.dialogs.messages[0].text;
    EXPECT_NE(message.find("Saved generation 5 to " + (dir / "saved.txt").string()), std::string::npos) << message;

    const auto start = testing_support::RunCli(
        VYRE_CLI,
        "grf --fox-max-percent 2 --rabbit-move-cost 3 --seed 4294967295 --generations 5 --save-end " +
            (dir / "cli-start.txt").string(),
        dir);
    ASSERT_EQ(start.status, 0);
    EXPECT_EQ(testing_support::ReadFile(dir / "cli-start.txt"), testing_support::ReadFile(dir / "saved.txt"));

    const std::size_t at = message.find("vyre-cli grf --rabbit-move-cost 3 --load ");
    ASSERT_NE(at, std::string::npos) << message;
    std::string line = message.substr(at + 9, message.find('\n', at) - at - 9);
    ASSERT_TRUE(line.ends_with(" --generations N")) << line;
    line.resize(line.size() - 1);
    const auto goesOn = testing_support::RunCli(
        VYRE_CLI, line + std::to_string(More) + " --save-end " + (dir / "cli-end.txt").string(), dir);
    ASSERT_EQ(goesOn.status, 0) << (goesOn.err.empty() ? "" : goesOn.err[0]);
    const std::string end = testing_support::ReadFile(dir / "cli-end.txt");
    ASSERT_FALSE(end.empty());
    EXPECT_EQ(end, testing_support::ReadFile(dir / "window-end.txt"));

    // The window loads the file (shown in the world window) and, with the
    // message's seed, makes the same generations.
    std::string seed;
    for (std::size_t i = message.find("--seed ") + 7;
         i < message.size() && std::isdigit(static_cast<unsigned char>(message[i])); ++i)
        seed += message[i];
    grf->findChild<QLineEdit*>("SeedEdit")->setText(QString::fromStdString(seed));
    box("FoxNEdit")->setText("-1"); // not read for a loaded world
    fakes.dialogs.openAnswers.push_back((dir / "saved.txt").string());
    click("LoadStateBtn");
    EXPECT_TRUE(show->windowTitle().startsWith("#: 0 Grass: "));
    EXPECT_TRUE(okEnabled());
    runSaving({{More, dir / "loaded-end.txt", true}});
    EXPECT_EQ(box("FoxNEdit")->text(), "-1");
    EXPECT_EQ(testing_support::ReadFile(dir / "loaded-end.txt"), end);
}

// A file that is not a grf state is refused, naming the file and the line;
// the world shown and the next OK stay as they were.
TEST_F(GrfWindows, ABadStateFileIsRefusedAndChangesNothing)
{
    stopAtPump(6);
    clickOK();
    const QImage before = show->findChild<PictureBox*>("Image1")->image().copy();
    const std::filesystem::path bad = dir / "bad.txt";
    std::ofstream(bad) << "grf 3 3\n...\n.g.\n...\n0 0 0\n0 x 0\n0 0 0\n";
    fakes.dialogs.openAnswers.push_back(bad.string());
    click("LoadStateBtn");
    ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
    EXPECT_EQ(fakes.dialogs.messages[0].text, bad.string() + ": line 6: energy 2 is not a 32-bit whole number");
    EXPECT_EQ(show->findChild<PictureBox*>("Image1")->image(), before);
    // OK builds a new world from the boxes.
    QTest::mouseClick(show->findChild<PictureBox*>("Image1"), Qt::LeftButton);
    stopAtPump(6);
    clickOK();
    EXPECT_EQ(box("GrassNEdit")->text(), "2940");
}

// Record in the world window films the world it shows, one picture a
// generation with "every 1": the start and each generation, into a folder.
TEST_F(GrfWindows, RecordFilmsTheWorldIntoAFolderOfPictures)
{
    show->ShowForm();
    show->findChild<QSpinBox*>("RecordEveryEdit")->setValue(1);
    fakes.dialogs.saveAnswers.push_back((dir / "frames").string());
    QTest::mouseClick(show->findChild<QPushButton*>("RecordBtn"), Qt::LeftButton);
    ASSERT_TRUE(show->Recorder().Armed());
    stopAtPump(13);
    clickOK();
    EXPECT_FALSE(show->findChild<QPushButton*>("RecordBtn")->isChecked()) << "the run's end closes the film";
    ASSERT_EQ(grf->GenerationCount(), 10);
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "frames"))
        pictures += entry.is_regular_file();
    EXPECT_EQ(pictures, 11);
    // The last picture is the world the window shows.
    const auto last = testing_support::DecodeFilm((dir / "frames" / "frame000011.png").string());
    const QImage shown = show->findChild<PictureBox*>("Image1")->image().convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(last.width, shown.width());
    ASSERT_EQ(last.height, shown.height());
    for (int y = 0; y < shown.height(); ++y)
        ASSERT_EQ(0, std::memcmp(last.lastRgb.data() + std::size_t(y * shown.width() * 3), shown.constScanLine(y),
                                 std::size_t(shown.width() * 3)))
            << "row " << y;
}

} // namespace
