#include "app/settings.h"
#include "creatures/windows/ants_form.h"
#include "creatures/windows/picture_box.h"
#include "creatures/windows/termites_form.h"
#include "support/cli_run.h"
#include "support/fakes.h"
#include "support/film_decode.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

using namespace creatures;

namespace {

template <class Form>
class FarmWindow : public testing_support::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        context = std::make_unique<app::AppContext>(dir.string() + "/", fakes.services());
        app::SetDefaults(context->options.settings);
        form = std::make_unique<Form>(*context, platform::FormSpec{"Farm", nullptr, nullptr, 6000});
        form->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        form.reset();
        context.reset();
        TempFolderTest::TearDown();
    }
    template <class T>
    T* find(const char* name) const
    {
        T* widget = form->template findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void click(const char* name) { QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton); }
    void setText(const char* box, const char* text) { find<QLineEdit>(box)->setText(text); }
    QString text(const char* box) { return find<QLineEdit>(box)->text(); }
    PictureBox* picture() { return find<PictureBox>("Image1"); }
    // Runs `action` at the pump call `at` of the next run (calls counted from now).
    void atPump(int at, std::function<void()> action)
    {
        fakes.pump.calls = 0;
        fakes.pump.onPump = [at, action](int calls) {
            if (calls == at)
                action();
        };
    }
    std::set<QRgb> coloursOf(const QImage& image)
    {
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y) | 0xFF000000u);
        return colours;
    }
    QRgb pixelOf(platform::Colour c) { return PixelOf(c) | 0xFF000000u; }

    // Runs one sweep a step and, at the pump after sweep `at`, clicks Save
    // state (answering `path`) and then, with `thenStop`, Stop.
    struct SaveAt {
        int64_t at;
        std::filesystem::path path;
        bool thenStop;
    };
    void runSaving(const char* go, std::vector<SaveAt> saves)
    {
        form->Session().SetPace(1000000);
        std::size_t next = 0;
        fakes.pump.onPump = [this, saves, next](int) mutable {
            if (next >= saves.size() || form->SweepCount() != saves[next].at)
                return;
            const SaveAt save = saves[next++];
            fakes.dialogs.saveAnswers.push_back(save.path.string());
            click("SaveStateBtn");
            if (save.thenStop)
                click("CancelBtn");
        };
        click(go);
        EXPECT_FALSE(form->Running());
        form->Session().SetPace(0);
    }
    // The command line of a save made during a run, as its message gives it,
    // run for `sweeps` more and saved to `end`.
    testing_support::CliOutcome continueOnTheCommandLine(const std::string& message, int64_t sweeps,
                                                         const std::filesystem::path& end)
    {
        const std::size_t at = message.find("vyre-cli ");
        const std::size_t lineEnd = message.find('\n', at);
        EXPECT_NE(at, std::string::npos) << message;
        std::string line = message.substr(at + 9, lineEnd - at - 9);
        EXPECT_TRUE(line.ends_with(" --generations N")) << line;
        line.resize(line.size() - 1);
        return testing_support::RunCli(VYRE_CLI, line + std::to_string(sweeps) + " --save-end " + end.string(), dir);
    }
    // Save state during a seeded run holds the sweep the window made (the
    // command line's run with that seed gives the same file); the run goes
    // on, and the command its message names, given the file, makes the same
    // sweeps as the window did; so does the window's own Load state with the
    // seed of that message typed in.
    void expectASavedStateContinuesOnTheCommandLine(const char* go, const std::string& startCommand)
    {
        constexpr int64_t At = 5;
        constexpr int64_t More = 20;
        // The largest seed a window takes: the command line takes it too.
        find<QLineEdit>("SeedEdit")->setText("18446744073709551615");
        EXPECT_FALSE(find<QPushButton>("SaveStateBtn")->isEnabled()) << "no world yet";
        runSaving(go, {{At, dir / "saved.txt", false}, {At + More, dir / "window-end.txt", true}});
        ASSERT_EQ(fakes.dialogs.messages.size(), 2u);
        const std::string message = fakes.dialogs.messages[0].text;
        EXPECT_NE(message.find("Saved sweep 5 to " + (dir / "saved.txt").string()), std::string::npos) << message;

        const auto start =
            testing_support::RunCli(VYRE_CLI,
                                    startCommand + " --seed 18446744073709551615 --generations 5 --save-end " +
                                        (dir / "cli-start.txt").string(),
                                    dir);
        ASSERT_EQ(start.status, 0);
        EXPECT_EQ(testing_support::ReadFile(dir / "cli-start.txt"), testing_support::ReadFile(dir / "saved.txt"));

        const auto goesOn = continueOnTheCommandLine(message, More, dir / "cli-end.txt");
        ASSERT_EQ(goesOn.status, 0) << (goesOn.err.empty() ? "" : goesOn.err[0]);
        const std::string end = testing_support::ReadFile(dir / "cli-end.txt");
        ASSERT_FALSE(end.empty());
        EXPECT_EQ(end, testing_support::ReadFile(dir / "window-end.txt"));

        // The window loads the file and, with the message's seed, runs the same sweeps.
        std::string seed;
        if (const std::size_t seedAt = message.find("--seed "); seedAt != std::string::npos)
            for (std::size_t i = seedAt + 7; i < message.size() && std::isdigit(static_cast<unsigned char>(message[i]));
                 ++i)
                seed += message[i];
        find<QLineEdit>("SeedEdit")->setText(QString::fromStdString(seed));
        fakes.dialogs.openAnswers.push_back((dir / "saved.txt").string());
        click("LoadStateBtn");
        EXPECT_TRUE(find<QPushButton>("SaveStateBtn")->isEnabled());
        runSaving(go, {{More, dir / "loaded-end.txt", true}});
        EXPECT_EQ(testing_support::ReadFile(dir / "loaded-end.txt"), end);
    }

    testing_support::FakeServices fakes;
    std::unique_ptr<app::AppContext> context;
    std::unique_ptr<Form> form;
};

using TermitesWindow = FarmWindow<TTermitesForm>;
using AntsWindow = FarmWindow<TAntsForm>;

TEST_F(TermitesWindow, GoCapsTheCountRunsUntilStopAndWritesItBack)
{
    EXPECT_EQ(text("TermitesEdit"), "2001");
    EXPECT_EQ(text("TermChipPerEdit"), "30");
    find<QRadioButton>("TermiteSizeRG2")->setChecked(true);
    setText("TermitesEdit", "100000");
    setText("TermitesPerEdit", "50");
    atPump(4, [this] { click("CancelBtn"); });
    click("TermitesOKBtn");
    EXPECT_EQ(text("TermitesEdit"), "7627");
    EXPECT_EQ(text("TermChipEdit"), "30");
    EXPECT_EQ(fakes.pump.calls, 4);
    EXPECT_TRUE(find<QPushButton>("TermitesOKBtn")->isEnabled());
    EXPECT_FALSE(form->Running());
    // 135 x 113 cells of 4 x 4 pixels, plus the picture's last row and column.
    EXPECT_EQ(picture()->image().size(), QSize(4 * 135 + 1, 4 * 113 + 1));
    EXPECT_TRUE(find<QLabel>("StatusLine")->text().startsWith("Sweep "));
    const auto colours = coloursOf(picture()->image());
    EXPECT_TRUE(colours.count(pixelOf(context->options.settings.FullColor)));
    EXPECT_TRUE(colours.count(qRgb(255, 255, 255)));
    EXPECT_EQ(colours.size(), 2u);
}

TEST_F(TermitesWindow, RecordFilmsWhatThePictureShowsAndStopClosesTheFilm)
{
    find<QSpinBox>("RecordEveryEdit")->setValue(1);
    fakes.dialogs.saveAnswers.push_back((dir / "frames").string());
    click("RecordBtn");
    EXPECT_TRUE(find<QPushButton>("RecordBtn")->isChecked());
    atPump(6, [this] { click("CancelBtn"); });
    click("TermitesOKBtn");
    EXPECT_FALSE(find<QPushButton>("RecordBtn")->isChecked());
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "frames"))
        pictures += entry.is_regular_file();
    ASSERT_GE(pictures, 3); // the start, the steps, the end
    // The last picture of the film is the picture the window shows.
    char name[32];
    std::snprintf(name, sizeof name, "frame%06d.png", pictures);
    const auto last = testing_support::DecodeFilm((dir / "frames" / name).string());
    const QImage shown = picture()->image().convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(last.width, shown.width());
    ASSERT_EQ(last.height, shown.height());
    for (int y = 0; y < shown.height(); ++y)
        ASSERT_EQ(0, std::memcmp(last.lastRgb.data() + std::size_t(y * shown.width() * 3), shown.constScanLine(y),
                                 std::size_t(shown.width() * 3)))
            << "row " << y;
}

TEST_F(TermitesWindow, ThePlotFollowsTheCountsOfTheWorldShown)
{
    click("PlotBtn");
    auto* plot = find<platform::PlotPanel>("PlotDock");
    EXPECT_TRUE(plot->isVisible());
    setText("TermitesEdit", "300");
    atPump(8, [this] { click("CancelBtn"); });
    click("TermitesOKBtn");
    const platform::MinMaxHistory& history = plot->History();
    ASSERT_GE(history.Samples(), 2);
    // Carried: the status line's last count.
    const QString status = find<QLabel>("StatusLine")->text();
    EXPECT_EQ(QString::number(history.Last(0)), status.section("Carried ", 1).trimmed());
    // In piles: chips of the picture (one pixel a cell) with a chip among their eight neighbours.
    const QImage image = picture()->image();
    const QRgb chip = pixelOf(context->options.settings.FullColor);
    auto isChip = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < image.width() && y < image.height() && (image.pixel(x, y) | 0xFF000000u) == chip;
    };
    int64_t inPiles = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            bool neighbour = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    neighbour = neighbour || ((dx || dy) && isChip(x + dx, y + dy));
            inPiles += isChip(x, y) && neighbour;
        }
    EXPECT_EQ(history.Last(1), inPiles);
    EXPECT_NE(plot->Csv().find("first,last,chips carried low,chips carried high"), std::string::npos);
    click("PlotBtn");
    EXPECT_FALSE(plot->isVisible());
}

TEST_F(AntsWindow, ThePlotFollowsBothFoodCounts)
{
    click("PlotBtn");
    atPump(6, [this] { click("CancelBtn"); });
    click("AntsOkBtn");
    const platform::MinMaxHistory& history = find<platform::PlotPanel>("PlotDock")->History();
    const QString status = find<QLabel>("StatusLine")->text();
    EXPECT_EQ(QString::number(history.Last(0)), status.section("Food 1: ", 1).section(" ", 0, 0));
    EXPECT_EQ(QString::number(history.Last(1)), status.section("Food 2: ", 1).trimmed());
}

// Leaves each window's plot shown or hidden, writes the options file as the
// program does at exit and starts again from it: each plot comes back as it
// was left, whatever the other window's plot does.
TEST_F(TermitesWindow, EachPlotIsShownOrHiddenAfterARestartAsItWasLeft)
{
    struct Case {
        bool termites;
        bool ants;
    };
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << "termites " << c.termites << " ants " << c.ants);
        auto termites = std::make_unique<TTermitesForm>(*context, platform::FormSpec{"T", nullptr, nullptr, 6000});
        auto ants = std::make_unique<TAntsForm>(*context, platform::FormSpec{"A", nullptr, nullptr, 6000});
        termites->show();
        ants->show();
        QApplication::processEvents();
        for (auto [window, wanted] : {std::pair<QWidget*, bool>{termites.get(), c.termites}, {ants.get(), c.ants}}) {
            auto* button = window->findChild<QPushButton*>("PlotBtn");
            if (button->isChecked() != wanted)
                QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_EQ(window->findChild<platform::PlotPanel*>("PlotDock")->isVisible(), wanted);
        }
        // Closing the windows hides their plots with them, which changes nothing.
        termites->close();
        ants->close();
        QApplication::processEvents();
        termites.reset();
        ants.reset();
        ASSERT_TRUE(app::SaveOptions(context->options, fakes.dialogs));

        context = std::make_unique<app::AppContext>(dir.string() + "/", fakes.services());
        ASSERT_EQ(app::LoadOptions(context->options, fakes.dialogs), app::LoadResult::Loaded);
        termites = std::make_unique<TTermitesForm>(*context, platform::FormSpec{"T", nullptr, nullptr, 6000});
        ants = std::make_unique<TAntsForm>(*context, platform::FormSpec{"A", nullptr, nullptr, 6000});
        termites->show();
        ants->show();
        QApplication::processEvents();
        EXPECT_EQ(termites->findChild<platform::PlotPanel*>("PlotDock")->isVisible(), c.termites);
        EXPECT_EQ(termites->findChild<QPushButton*>("PlotBtn")->isChecked(), c.termites);
        EXPECT_EQ(ants->findChild<platform::PlotPanel*>("PlotDock")->isVisible(), c.ants);
        EXPECT_EQ(ants->findChild<QPushButton*>("PlotBtn")->isChecked(), c.ants);
    }
}

TEST_F(TermitesWindow, ThePlotsCloseButtonHidesItAndIsRemembered)
{
    click("PlotBtn");
    auto* plot = find<platform::PlotPanel>("PlotDock");
    ASSERT_TRUE(plot->isVisible());
    EXPECT_NE(context->options.settings.PlotsShown() & app::PlotBits::Termites, 0);
    plot->close();
    QApplication::processEvents();
    EXPECT_FALSE(find<QPushButton>("PlotBtn")->isChecked());
    EXPECT_EQ(context->options.settings.PlotsShown() & app::PlotBits::Termites, 0);
}

// Runs from the clock take a new seed each; the seed a run shows, typed back
// in, runs it again picture for picture; a box that holds no seed stops Go.
TEST_F(TermitesWindow, ASeedTypedInRepeatsTheRunItWasShownFor)
{
    platform::Random clock = platform::Random::FromClock();
    fakes.random = &clock;
    form.reset();
    context = std::make_unique<app::AppContext>(dir.string() + "/", fakes.services());
    app::SetDefaults(context->options.settings);
    form = std::make_unique<TTermitesForm>(*context, platform::FormSpec{"Farm", nullptr, nullptr, 6000});
    form->show();
    QApplication::processEvents();
    auto run = [this] {
        atPump(6, [this] { click("CancelBtn"); });
        click("TermitesOKBtn");
        return std::make_pair(find<QLabel>("LastSeedLabel")->text(), picture()->image().copy());
    };
    const auto [firstSeed, first] = run();
    ASSERT_FALSE(firstSeed.isEmpty());
    const auto [secondSeed, second] = run();
    EXPECT_NE(secondSeed, firstSeed);
    EXPECT_NE(second, first);

    find<QLineEdit>("SeedEdit")->setText(firstSeed);
    const auto [again, picture] = run();
    EXPECT_EQ(again, firstSeed);
    EXPECT_EQ(picture, first);
    // The box keeps the seed: every Go repeats it until the box is emptied.
    EXPECT_EQ(run().second, first);
    find<QLineEdit>("SeedEdit")->clear();
    EXPECT_NE(run().first, firstSeed);

    for (const char* bad : {"-1", "12x", "18446744073709551616", " 1 2"}) {
        SCOPED_TRACE(bad);
        fakes.dialogs.messages.clear();
        find<QLineEdit>("SeedEdit")->setText(bad);
        const int pumps = fakes.pump.calls;
        click("TermitesOKBtn");
        EXPECT_EQ(fakes.pump.calls, pumps) << "no run";
        ASSERT_EQ(fakes.dialogs.messageTexts().size(), 1u);
        EXPECT_NE(fakes.dialogs.messageTexts()[0].find("is not a whole number"), std::string::npos);
    }
    // The window draws from `clock`: it goes first.
    form.reset();
    context.reset();
}

TEST_F(TermitesWindow, BadBoxesAreReportedAndNothingRuns)
{
    struct Case {
        const char* box;
        const char* text;
        int position;
    };
    const Case cases[] = {{"TermitesEdit", "12a", 3},
                          {"TermChipEdit", "", 1},
                          {"TermitesPerEdit", "-20", 1},
                          {"TermChipPerEdit", " -1", 2}};
    for (const Case& c : cases) {
        fakes.dialogs.messages.clear();
        fakes.dataErrors.reports.clear();
        fakes.pump.calls = 0;
        const QString before = text(c.box);
        setText(c.box, c.text);
        click("TermitesOKBtn");
        ASSERT_EQ(fakes.dataErrors.reports.size(), 1u) << c.text;
        EXPECT_EQ(fakes.dataErrors.reports[0].text, c.text);
        EXPECT_EQ(fakes.dataErrors.reports[0].position, c.position) << c.text;
        EXPECT_EQ(fakes.dialogs.messageTexts(), std::vector<std::string>{"Input parameters dry rotted"});
        EXPECT_EQ(fakes.pump.calls, 0) << "no run";
        setText(c.box, before.toUtf8().constData());
    }
}

TEST_F(TermitesWindow, ALeftClickStopsAndAGoDuringTheLastSweepWaitsForIt)
{
    // Stop, then Go while the first run is still on the stack: the second run
    // starts only once the first has returned, with the boxes read again.
    bool clicked = false;
    fakes.pump.onPump = [&](int calls) {
        if (calls != 3 || clicked)
            return;
        clicked = true;
        QTest::mouseClick(picture(), Qt::LeftButton);
        setText("TermitesEdit", "0");
        click("TermitesOKBtn");
        EXPECT_TRUE(form->Running());
        EXPECT_EQ(text("TermitesEdit"), "0");
    };
    click("TermitesOKBtn");
    EXPECT_FALSE(form->Running());
    atPump(3, [this] { click("CancelBtn"); });
    QApplication::processEvents();
    EXPECT_EQ(fakes.pump.calls, 3) << "the deferred run ran";
    EXPECT_EQ(text("TermitesEdit"), "1");
    EXPECT_FALSE(form->Running());
}

TEST_F(TermitesWindow, RightClickSavesThePictureAndReportsAFailedSave)
{
    // Before any run: the blank picture.
    const std::string path = (dir / "blank.bmp").string();
    fakes.dialogs.saveAnswers.push_back(path);
    QTest::mouseClick(picture(), Qt::RightButton);
    ASSERT_EQ(fakes.dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(fakes.dialogs.saveRequests[0].defaultExtension, "bmp");
    QImage saved(QString::fromStdString(path), "BMP");
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(148, 228));
    EXPECT_EQ(saved.pixel(10, 10) | 0xFF000000u, qRgb(255, 255, 255));

    // A folder in the way: the save fails, is reported, and the folder stays.
    std::filesystem::create_directory(dir / "taken.bmp");
    fakes.dialogs.saveAnswers.push_back((dir / "taken.bmp").string());
    QTest::mouseClick(picture(), Qt::RightButton);
    ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
    EXPECT_NE(fakes.dialogs.messages[0].text.find("could not be saved"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "taken.bmp"));

    // Cancelled: nothing written, nothing said.
    fakes.dialogs.saveAnswers.push_back(std::nullopt);
    QTest::mouseClick(picture(), Qt::RightButton);
    EXPECT_EQ(fakes.dialogs.messages.size(), 1u);
}

TEST_F(TermitesWindow, ClosingStopsTheRunEvenWhileItIsBeingLaidOut)
{
    // Pump 1 follows the layout, pump 2 the new world, pump 3 the first sweeps.
    for (int at : {1, 2, 3}) {
        form->show();
        atPump(at, [this] { form->close(); });
        click("TermitesOKBtn");
        EXPECT_FALSE(form->Running()) << at;
        EXPECT_FALSE(form->isVisible()) << at;
        EXPECT_EQ(fakes.pump.calls, std::max(at, 2)) << at;
        EXPECT_TRUE(find<QPushButton>("TermitesOKBtn")->isEnabled()) << at;
    }
}

TEST_F(TermitesWindow, HelpButtonOpensTheWindowsTopic)
{
    click("HelpBtn");
    ASSERT_EQ(fakes.help.opened.size(), 1u);
    EXPECT_EQ(fakes.help.opened[0].second, 6000);
}

TEST_F(AntsWindow, AntsShowOnlyWhileTheBoxIsTicked)
{
    EXPECT_TRUE(find<QCheckBox>("AntsCB")->isChecked());
    EXPECT_EQ(text("AntsEdit"), "20");
    const QRgb ant = pixelOf(context->options.settings.OverpopulatedColor);
    for (bool ticked : {true, false}) {
        find<QCheckBox>("AntsCB")->setChecked(ticked);
        atPump(3, [this] { click("CancelBtn"); });
        click("AntsOkBtn");
        EXPECT_EQ(coloursOf(picture()->image()).count(ant), ticked ? 1u : 0u) << ticked;
    }
    const auto colours = coloursOf(picture()->image());
    EXPECT_TRUE(colours.count(pixelOf(context->options.settings.FullColor)));
    EXPECT_TRUE(colours.count(pixelOf(context->options.settings.GrowingColor)));
    EXPECT_TRUE(colours.count(qRgb(0, 0, 255)));
    EXPECT_TRUE(find<QLabel>("StatusLine")->text().contains("Food 1:"));
}

TEST_F(TermitesWindow, ASavedStateContinuesOnTheCommandLineAsInTheWindow)
{
    find<QCheckBox>("MajiciansCB")->setChecked(true);
    expectASavedStateContinuesOnTheCommandLine("TermitesOKBtn", "termites --majicians");
}

TEST_F(AntsWindow, ASavedStateContinuesOnTheCommandLineAsInTheWindow)
{
    expectASavedStateContinuesOnTheCommandLine("AntsOkBtn", "ants");
}

// A file that is not a termite state is refused with a message naming the
// file and the line; the window keeps its world, and Go still runs the boxes.
TEST_F(TermitesWindow, ABadStateFileIsRefusedNamingItsLineAndChangesNothing)
{
    atPump(4, [this] { click("CancelBtn"); });
    click("TermitesOKBtn");
    const QImage before = picture()->image().copy();
    fakes.dialogs.saveAnswers.push_back((dir / "before.txt").string());
    click("SaveStateBtn");
    const std::string world = testing_support::ReadFile(dir / "before.txt");
    ASSERT_TRUE(world.starts_with("termites 148 228 2001\n"));

    struct Case {
        const char* name;
        const char* text; // nullptr: no such file
        const char* says;
    };
    const Case cases[] = {
        {"ants.txt", "ants 2 2 0\n..\n..\n", "line 1: expected \"termites W H N\""},
        {"short-row.txt", "termites 3 2 0\n...\n..\n", "line 3: a row must have 3 cells, not 2"},
        {"outside.txt", "termites 2 2 1\n..\n.o\n2 0 1 1\n", "line 4: the position lies outside the world"},
        {"missing.txt", nullptr, "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes.dialogs.messages.clear();
        const std::filesystem::path path = dir / c.name;
        if (c.text)
            std::ofstream(path) << c.text;
        fakes.dialogs.openAnswers.push_back(path.string());
        click("LoadStateBtn");
        ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
        const std::string& said = fakes.dialogs.messages[0].text;
        EXPECT_NE(said.find(path.string()), std::string::npos) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_EQ(picture()->image(), before);
    }
    fakes.dialogs.saveAnswers.push_back((dir / "after.txt").string());
    click("SaveStateBtn");
    EXPECT_EQ(testing_support::ReadFile(dir / "after.txt"), world);
    // Cancelled dialogs do nothing either.
    fakes.dialogs.messages.clear();
    fakes.dialogs.openAnswers.push_back(std::nullopt);
    click("LoadStateBtn");
    fakes.dialogs.saveAnswers.push_back(std::nullopt);
    click("SaveStateBtn");
    EXPECT_TRUE(fakes.dialogs.messages.empty());
    // Go builds a new world from the boxes.
    setText("TermitesEdit", "7");
    atPump(4, [this] { click("CancelBtn"); });
    click("TermitesOKBtn");
    fakes.dialogs.saveAnswers.push_back((dir / "new.txt").string());
    click("SaveStateBtn");
    EXPECT_TRUE(testing_support::ReadFile(dir / "new.txt").starts_with("termites 148 228 7\n"));
}

// Loading during a run stops the run; the world is taken once the run has
// returned (a bad file changes nothing and the run goes on). A world of its
// own size is shown at four pixels a cell where the window offers that size.
TEST_F(AntsWindow, LoadingDuringARunStopsItAndShowsTheWorldForGo)
{
    std::ofstream(dir / "bad.txt") << "ants 4 2 0\n....\n";
    std::ofstream(dir / "small.txt") << "ants 3 2 1\n.1.\n2..\n0 0 1 0\n";
    bool loaded = false;
    fakes.pump.onPump = [&](int calls) {
        if (calls == 4) {
            fakes.dialogs.openAnswers.push_back((dir / "bad.txt").string());
            click("LoadStateBtn");
            EXPECT_TRUE(form->Running()) << "a bad file leaves the run going";
            EXPECT_FALSE(form->StopRequested());
        } else if (calls == 6 && !loaded) {
            loaded = true;
            fakes.dialogs.openAnswers.push_back((dir / "small.txt").string());
            click("LoadStateBtn");
            EXPECT_TRUE(form->StopRequested());
        }
    };
    click("AntsOkBtn");
    EXPECT_FALSE(form->Running());
    ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
    EXPECT_NE(fakes.dialogs.messages[0].text.find("line 3"), std::string::npos);
    QApplication::processEvents(); // the load waits in the event queue
    EXPECT_EQ(picture()->image().size(), QSize(3, 2));
    const QRgb food = pixelOf(context->options.settings.FullColor);
    EXPECT_EQ(picture()->image().pixel(1, 0) | 0xFF000000u, food);
    EXPECT_EQ(picture()->image().pixel(0, 1) | 0xFF000000u, food);
    EXPECT_EQ(find<QLabel>("StatusLine")->text(), "Sweep 0   Food 1: 1   Food 2: 1");

    // Go runs the loaded farm: one ant heading east from (0, 0).
    fakes.pump.calls = 0;
    runSaving("AntsOkBtn", {{2, dir / "two.txt", true}});
    // It turned north-east on the first kind at (1, 0), then wrapped to (2, 1).
    EXPECT_EQ(testing_support::ReadFile(dir / "two.txt"), "ants 3 2 1\n.2.\n2..\n2 1 1 -1\n");
}

TEST_F(AntsWindow, NegativeFoodIsDryRot)
{
    setText("AntChipEdit", "-3");
    click("AntsOkBtn");
    EXPECT_EQ(fakes.dialogs.messageTexts(), std::vector<std::string>{"Input parameters dry rotted"});
    EXPECT_EQ(fakes.pump.calls, 0);
}

} // namespace

// Going from one grid size to another, the window takes the size it has when
// it only ever ran the new grid, on the first Go: the small "148x228" at the
// window's stored place, the others at the screen's top left.
namespace {

template <class Form>
void ExpectEveryGoSizesAndPlacesTheWindow(app::AppContext& context, testing_support::FakeServices& fakes,
                                          const char* goName, const char* sizeGroup)
{
    int32_t left = 300;
    int32_t top = 200;
    const auto runOnce = [&](Form& window, int grid) {
        window.template findChild<QRadioButton*>(QString("%1%2").arg(sizeGroup).arg(grid))->setChecked(true);
        fakes.pump.calls = 0;
        fakes.pump.onPump = [&window](int calls) {
            if (calls == 3)
                QTest::mouseClick(window.template findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
        };
        QTest::mouseClick(window.template findChild<QPushButton*>(goName), Qt::LeftButton);
    };
    // What each grid looks like in a window that ran nothing else.
    std::map<int, QSize> alone;
    for (int grid = 0; grid < 4; ++grid) {
        Form fresh(context, platform::FormSpec{"Farm", &left, &top, 6000});
        fresh.show();
        runOnce(fresh, grid);
        alone[grid] = fresh.size();
        // Nothing is squeezed: the picture and the column, the run bar under
        // them and the status line all have their room.
        QWidget* bar = fresh.template findChild<QWidget*>("RunBar");
        ASSERT_NE(bar, nullptr);
        EXPECT_GE(fresh.centralWidget()->height(), fresh.centralWidget()->minimumHeight()) << grid;
        EXPECT_EQ(bar->height(), bar->sizeHint().height()) << grid;
        EXPECT_EQ(fresh.statusBar()->geometry().bottom(), fresh.height() - 1) << grid;
    }
    EXPECT_LT(alone[0].width(), alone[1].width());
    EXPECT_LT(alone[0].height(), alone[1].height());

    const std::vector<std::vector<int>> sequences{{1, 0, 1}, {0, 1, 0}, {2, 0, 3}, {3, 2, 1, 0}, {1, 2, 0}};
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const auto& sequence : sequences) {
        Form window(context, platform::FormSpec{"Farm", &left, &top, 6000});
        window.show();
        for (std::size_t step = 0; step < sequence.size(); ++step) {
            const int grid = sequence[step];
            SCOPED_TRACE(testing::Message()
                         << "step " << step << " of a sequence starting " << sequence[0] << ", grid " << grid);
            runOnce(window, grid);
            EXPECT_EQ(window.size(), alone[grid]);
            EXPECT_EQ(window.FramePosition(), grid == 0 ? QPoint(left, top) : screen.topLeft());
        }
    }
}

} // namespace

TEST_F(TermitesWindow, EveryGoSizesAndPlacesTheWindowForItsGrid)
{
    ExpectEveryGoSizesAndPlacesTheWindow<TTermitesForm>(*context, fakes, "TermitesOKBtn", "TermiteSizeRG");
}

TEST_F(AntsWindow, EveryGoSizesAndPlacesTheWindowForItsGrid)
{
    ExpectEveryGoSizesAndPlacesTheWindow<TAntsForm>(*context, fakes, "AntsOkBtn", "AntsizeRG");
}
