#include "flock3d/bird_file.h"
#include "flock3d/flight_state.h"
#include "flock3d/windows/bird_form.h"
#include "flock3d/windows/frenzy_form.h"
#include "platform/random.h"
#include "scene/gl/viewer.h"
#include "support/cli_run.h"
#include "support/fakes.h"
#include "support/film_decode.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace flock3d;
namespace fs = std::filesystem;

namespace {

class FlockWindows : public testing_support::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        fakes.random = &random;
        folder = dir.string() + "/";
        context = std::make_unique<app::AppContext>(folder, fakes.services());
    }
    void TearDown() override
    {
        bird.reset();
        frenzy.reset();
        context.reset();
        TempFolderTest::TearDown();
    }
    void CopyAsset(const char* name)
    {
        fs::copy_file(fs::path(VYRE_ASSETS) / "birds" / name, dir / name, fs::copy_options::overwrite_existing);
    }
    void MakeBird(bool show = true)
    {
        bird = std::make_unique<TAAABirdForm>(*context,
                                              platform::FormSpec{"Birds 3D", nullptr, nullptr, 8000, "Plumex.hlp"});
        if (show) {
            bird->show();
            QApplication::processEvents();
        }
    }
    void MakeFrenzy()
    {
        frenzy =
            std::make_unique<TFrenzyForm>(*context, platform::FormSpec{"Frenzy", nullptr, nullptr, 8100, "Plumex.hlp"});
    }
    template <class T>
    T* find(QWidget* window, const char* name) const
    {
        T* widget = window->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void click(QWidget* window, const char* name) { find<QPushButton>(window, name)->click(); }
    QString panel(int i) { return find<QLabel>(bird.get(), ("StatusPanel" + std::to_string(i)).c_str())->text(); }
    // Lets the flight run until `frames` frames have been stepped (or 20 s pass).
    void FlyFrames(long frames)
    {
        QElapsedTimer clock;
        clock.start();
        while (bird->FramesRun() < frames && clock.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    void WriteBird(const std::string& name, int birds, double speed = 0.35, double hover = 0.25)
    {
        BirdParams p;
        p.Name = name;
        p.BirdCount = birds;
        BirdFileRecord r = ToBirdFileRecord(p);
        r.Speed = speed;
        r.MinVelocity = hover;
        ASSERT_TRUE(WriteBirdFile(folder + name, r));
    }
    std::string ReadText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    platform::Random random{31};
    testing_support::FakeServices fakes;
    std::unique_ptr<app::AppContext> context;
    std::unique_ptr<TAAABirdForm> bird;
    std::unique_ptr<TFrenzyForm> frenzy;
    std::string folder;
};

} // namespace

TEST_F(FlockWindows, WithoutTheBirdModelTheWindowSaysSoAndTheProgramGoesOn)
{
    MakeBird();
    const auto texts = fakes.dialogs.messageTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "Plumex.3ds file is missing");
    EXPECT_EQ(bird->Engine().Flocks.size(), 1u);
    click(bird.get(), "FlyBirdsBtn");
    FlyFrames(3);
    EXPECT_GE(bird->FramesRun(), 3);
}

TEST_F(FlockWindows, DefaultFlockFliesFreezesAndShowsItsCounts)
{
    CopyAsset("Plumex.3ds");
    MakeBird();
    EXPECT_TRUE(fakes.dialogs.messageTexts().empty());
    EXPECT_EQ(find<QLineEdit>(bird.get(), "BirdsEdit")->text(), "20");
    EXPECT_EQ(find<QLabel>(bird.get(), "FeedLabel")->text(), "Feed 0.38 ");
    EXPECT_EQ(find<QSlider>(bird.get(), "dBirdsViewTB")->value(), 270);
    EXPECT_EQ(find<QLabel>(bird.get(), "dBirdsFlockLabel")->text(), "0.000000");

    click(bird.get(), "FlyBirdsBtn");
    EXPECT_FALSE(find<QPushButton>(bird.get(), "FlyBirdsBtn")->isEnabled());
    FlyFrames(10);
    EXPECT_GE(bird->FramesRun(), 10);
    EXPECT_TRUE(panel(1).startsWith("Hungry: "));
    EXPECT_EQ(panel(2), "Dead: 0 Feeding: 0 Flying: 20");

    click(bird.get(), "CancelFlightBtn");
    const long frozen = bird->FramesRun();
    QTest::qWait(100);
    EXPECT_EQ(bird->FramesRun(), frozen);
    EXPECT_TRUE(bird->Stopped());
    EXPECT_EQ(bird->windowTitle(), "Birds 3D");

    if (const char* out = std::getenv("VYRE_FLOCK3D_SCREENSHOT"))
        bird->grab().save(out);
}

// Zoom is the camera's distance, the frame ticker's -1 flies without a pause,
// and the hunter's catches end the flight with every bird caught.
TEST_F(FlockWindows, ZoomTickerAttackAndTheEndOfTheFlight)
{
    CopyAsset("Plumex.3ds");
    MakeBird();
    find<QSlider>(bird.get(), "DistanceBar")->setValue(150);
    EXPECT_NEAR(bird->Viewer()->GetCamera().DistanceToTarget(), 150, 1e-9);
    find<QSlider>(bird.get(), "DistanceBar")->setValue(1);
    EXPECT_NEAR(bird->Viewer()->GetCamera().DistanceToTarget(), 1, 1e-9);
    find<QSlider>(bird.get(), "DistanceBar")->setValue(150);
    find<QSlider>(bird.get(), "CadencerTB")->setValue(-1);
    find<QLineEdit>(bird.get(), "BirdsEdit")->setText("3");
    click(bird.get(), "BirdsBtn");
    click(bird.get(), "FlyBirdsBtn");
    FlyFrames(5);
    EXPECT_GE(bird->FramesRun(), 5);
    click(bird.get(), "AttackBtn");
    EXPECT_EQ(panel(0), "0: 2");
    QElapsedTimer clock;
    clock.start();
    while (!bird->Stopped() && clock.elapsed() < 20000) {
        if (!bird->Engine().HunterActive)
            click(bird.get(), "AttackBtn");
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_TRUE(bird->Stopped());
    EXPECT_EQ(panel(1).left(12), "All kkkilled");
    if (const char* out = std::getenv("VYRE_FLOCK3D_SCREENSHOT2"))
        bird->grab().save(out);
}

// Frames per second of the window with many birds, for the notes (not a
// check): VYRE_FLOCK3D_FPS=1000 (or 10000, or 1000,10000/1) measures for ten
// seconds each, frames stepped and frames drawn; "/D" sets the flying area
// bar to D first (1: the widest box).
TEST_F(FlockWindows, ThousandBirdsFrameRate)
{
    const char* counts = std::getenv("VYRE_FLOCK3D_FPS");
    if (!counts)
        GTEST_SKIP() << "set VYRE_FLOCK3D_FPS to measure";
    CopyAsset("Plumex.3ds");
    std::string list = counts;
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        const std::string item = list.substr(at, comma - at);
        const int birds = std::max(std::atoi(item.c_str()), 1);
        const std::size_t slash = item.find('/');
        const int divisor = slash == std::string::npos ? 10 : std::atoi(item.c_str() + slash + 1);
        at = comma + 1;
        MakeBird();
        find<QSlider>(bird.get(), "CadencerTB")->setValue(0);
        find<QSlider>(bird.get(), "FlyingAreaSizeTB")->setValue(divisor);
        find<QLineEdit>(bird.get(), "BirdsEdit")->setText(QString::number(birds));
        click(bird.get(), "BirdsBtn");
        click(bird.get(), "FlyBirdsBtn");
        const long drawnBefore = bird->FramesDrawn();
        const long steppedBefore = bird->FramesRun();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        const long drawn = bird->FramesDrawn() - drawnBefore;
        const double seconds = clock.elapsed() / 1000.0;
        std::printf("%d birds, flying area %d: %.1f frames stepped, %.1f frames drawn per second\n", birds, divisor,
                    (bird->FramesRun() - steppedBefore) / seconds, drawn / seconds);
        bird.reset();
    }
}

// A frame of a big tight flock takes longer than the window may keep its
// events waiting: it is made in slices with the events between them, the
// picture and the texts show whole frames only, and Freeze answers in the
// middle of a frame.
TEST_F(FlockWindows, ALongFrameIsMadeInSlicesAndFreezeAnswersWithinIt)
{
    CopyAsset("Plumex.3ds");
    MakeBird();
    find<QSlider>(bird.get(), "CadencerTB")->setValue(0);
    find<QLineEdit>(bird.get(), "BirdsEdit")->setText("4000");
    click(bird.get(), "BirdsBtn");
    click(bird.get(), "FlyBirdsBtn");
    bool sawPart = false;
    QElapsedTimer clock;
    clock.start();
    while (bird->FramesRun() < 2 && clock.elapsed() < 60000) {
        QApplication::processEvents();
        sawPart = sawPart || bird->Engine().FrameGoing();
    }
    ASSERT_GE(bird->FramesRun(), 2);
    EXPECT_TRUE(sawPart);
    EXPECT_GE(bird->FramesDrawn(), 1);
    EXPECT_EQ(panel(2), "Dead: 0 Feeding: 0 Flying: 4000");

    // Freeze while a frame is begun: at once, and no frame more.
    while (!bird->Engine().FrameGoing() && clock.elapsed() < 60000)
        QApplication::processEvents();
    ASSERT_TRUE(bird->Engine().FrameGoing());
    const long frames = bird->FramesRun();
    click(bird.get(), "CancelFlightBtn");
    EXPECT_TRUE(bird->Stopped());
    EXPECT_FALSE(bird->Engine().FrameGoing());
    QTest::qWait(50);
    EXPECT_EQ(bird->FramesRun(), frames);

    // The next flight starts with a whole frame of its own.
    click(bird.get(), "FlyBirdsBtn");
    FlyFrames(frames + 1);
    EXPECT_GE(bird->FramesRun(), frames + 1);
    click(bird.get(), "CancelFlightBtn");
}

TEST_F(FlockWindows, BirdCountBoxAndTheCoupledBars)
{
    CopyAsset("Plumex.3ds");
    MakeBird();
    auto* count = find<QLineEdit>(bird.get(), "BirdsEdit");
    count->setText("abc");
    click(bird.get(), "BirdsBtn");
    ASSERT_EQ(fakes.dataErrors.reports.size(), 1u);
    EXPECT_EQ(fakes.dataErrors.reports[0].position, 1);
    EXPECT_EQ(bird->Engine().Flocks[0].Birds.size(), 20u);
    count->setText("0");
    click(bird.get(), "BirdsBtn");
    EXPECT_EQ(count->text(), "1");
    EXPECT_EQ(bird->Engine().Flocks[0].Birds.size(), 1u);

    auto* speed = find<QSlider>(bird.get(), "BirdsSpeedTB");
    auto* hover = find<QSlider>(bird.get(), "dBirdsMinVTB");
    hover->setValue(speed->value());
    EXPECT_EQ(hover->value(), speed->value() - 1);
    EXPECT_DOUBLE_EQ(bird->Engine().Flocks[0].Params.MinVelocity, (speed->value() - 1) / 100.0);
    speed->setValue(hover->value());
    EXPECT_EQ(speed->value(), hover->value() + 1);

    find<QSlider>(bird.get(), "RVisualTB")->setValue(20);
    EXPECT_EQ(find<QSlider>(bird.get(), "RVisualTB")->value(), 34);
    EXPECT_EQ(bird->Engine().Flocks[0].Params.VisualRadius, 34);
}

TEST_F(FlockWindows, LoadingAFlockKeepsItsValuesAndFlocksAndFollowerWrap)
{
    CopyAsset("Plumex.3ds");
    WriteBird("Odd.brd", 20, 0.30, 0.40); // hover above speed in the file
    MakeBird();
    // One flock: up and down stay at 0.
    click(bird.get(), "FlockUpBtn");
    EXPECT_EQ(bird->Engine().CurrentFlock, 0);
    click(bird.get(), "FlockDownBtn");
    EXPECT_EQ(bird->Engine().CurrentFlock, 0);

    fakes.dialogs.openAnswers.push_back(folder + "Odd.brd");
    click(bird.get(), "BirdFileBtn");
    ASSERT_EQ(bird->Engine().Flocks.size(), 2u);
    EXPECT_EQ(bird->Engine().CurrentFlock, 1);
    EXPECT_EQ(find<QLineEdit>(bird.get(), "FlockEdit")->text(), "1");
    const BirdParams& loaded = bird->Engine().Flocks[1].Params;
    EXPECT_DOUBLE_EQ(loaded.Speed, 0.30);
    EXPECT_DOUBLE_EQ(loaded.MinVelocity, 0.29); // lowered once, below the speed
    EXPECT_EQ(find<QSlider>(bird.get(), "BirdsSpeedTB")->value(), 30);
    click(bird.get(), "FlockUpBtn");
    EXPECT_EQ(bird->Engine().CurrentFlock, 0);
    EXPECT_DOUBLE_EQ(bird->Engine().Flocks[1].Params.MinVelocity, 0.29);

    // A wrong file: "file not a .brd", nothing added.
    fakes.dialogs.openAnswers.push_back(folder + "missing.brd");
    click(bird.get(), "BirdFileBtn");
    EXPECT_EQ(fakes.dialogs.messageTexts().back(), "file not a .brd");
    EXPECT_EQ(bird->Engine().Flocks.size(), 2u);

    auto* follower = find<QCheckBox>(bird.get(), "BirdFollowerCB");
    follower->click();
    click(bird.get(), "BirdFollowerDownBtn");
    EXPECT_EQ(find<QLineEdit>(bird.get(), "BirdFollowerEdit")->text(), "19");
    click(bird.get(), "BirdFollowerUpBtn");
    EXPECT_EQ(find<QLineEdit>(bird.get(), "BirdFollowerEdit")->text(), "0");

    // A save with another extension says so and writes nothing.
    fakes.dialogs.saveAnswers.push_back(folder + "Odd.txt");
    click(bird.get(), "BirdsSaveBtn");
    EXPECT_NE(fakes.dialogs.messageTexts().back().find("not a .brd"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "Odd.txt"));
}

// A bird file that ends early adds no flock and says where it ends, once;
// Print says where the report is when no program shows it; the demo button
// reads as the program names it.
TEST_F(FlockWindows, ShortBirdFilePrintWithoutAViewerAndTheDemoButton)
{
    CopyAsset("Plumex.3ds");
    WriteBird("Whole.brd", 20);
    const std::string whole = ReadText(folder + "Whole.brd");
    std::size_t at = 0;
    for (int line = 0; line < 15; ++line)
        at = whole.find("\r\n", at) + 2;
    std::ofstream(folder + "Short.brd", std::ios::binary) << whole.substr(0, at);
    MakeBird();
    fakes.dialogs.openAnswers.push_back(folder + "Short.brd");
    click(bird.get(), "BirdFileBtn");
    ASSERT_EQ(fakes.dialogs.messageTexts().size(), 1u);
    EXPECT_NE(fakes.dialogs.messageTexts()[0].find("Short.brd ends after line 15"), std::string::npos)
        << fakes.dialogs.messageTexts()[0];
    EXPECT_TRUE(fakes.dataErrors.reports.empty());
    EXPECT_EQ(bird->Engine().Flocks.size(), 1u);

    fakes.shell.opens = false;
    click(bird.get(), "PrintitBtn");
    ASSERT_EQ(fakes.shell.calls.size(), 1u);
    EXPECT_TRUE(fs::exists(dir / "BIRDDATA.TXT"));
    ASSERT_EQ(fakes.dialogs.messageTexts().size(), 2u);
    EXPECT_NE(fakes.dialogs.messageTexts()[1].find(folder + "BIRDDATA.TXT"), std::string::npos);
    fakes.shell.opens = true;
    click(bird.get(), "PrintitBtn");
    EXPECT_EQ(fakes.dialogs.messageTexts().size(), 2u);

    EXPECT_EQ(find<QPushButton>(bird.get(), "DisplayDemoBtn")->text(), "Display Demo");
}

TEST_F(FlockWindows, AFrenzyListJoinsTheDefaultFlockWhenTheFlightStarts)
{
    CopyAsset("Plumex.3ds");
    WriteBird("Blue.brd", 20);
    WriteBird("Green.brd", 20);
    MakeBird();
    MakeFrenzy();
    context->flocks.birdFiles = {"Blue.brd", "Green.brd"};
    context->flocks.ready = true;
    click(bird.get(), "FlyBirdsBtn");
    EXPECT_EQ(bird->Engine().Flocks.size(), 3u);
    EXPECT_EQ(bird->Engine().CurrentFlock, 2);
    EXPECT_EQ(bird->windowTitle(), "There are now 60 birds in the pi");
    click(bird.get(), "CancelFlightBtn");
    click(bird.get(), "FlyBirdsBtn");
    EXPECT_EQ(bird->Engine().Flocks.size(), 5u);
    click(bird.get(), "ClearBtn");
    EXPECT_EQ(bird->Engine().Flocks.size(), 1u);
    EXPECT_FALSE(context->flocks.ready);
}

TEST_F(FlockWindows, FrenzyWindowEditsSavesAndLoadsTheList)
{
    WriteBird("Blue.brd", 20);
    MakeFrenzy();
    auto* files = find<QListWidget>(frenzy.get(), "FileListBox1");
    auto* list = find<QListWidget>(frenzy.get(), "FrenzyLB");
    ASSERT_EQ(files->count(), 1);
    click(frenzy.get(), "FrenzyAddBtn");
    EXPECT_EQ(fakes.dialogs.messageTexts().back(), "Select a file first");

    // An empty list: the message, and no save dialog at all.
    click(frenzy.get(), "FrenzySaveBtn");
    EXPECT_EQ(fakes.dialogs.messageTexts().back(), "Select a file first");
    EXPECT_TRUE(fakes.dialogs.saveRequests.empty());

    files->setCurrentRow(0);
    click(frenzy.get(), "FrenzyAddBtn");
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(context->flocks.birdFiles, std::vector<std::string>{"Blue.brd"});
    EXPECT_TRUE(context->flocks.ready);

    fakes.dialogs.saveAnswers.push_back(folder + "Two.fnz");
    click(frenzy.get(), "FrenzySaveBtn");
    EXPECT_EQ(ReadText(folder + "Two.fnz"), "Blue.brd\r\n");

    list->setCurrentRow(0);
    click(frenzy.get(), "FrenzyDeletebirdBtn");
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(context->flocks.ready);

    for (int i = 0; i < 2; ++i) {
        fakes.dialogs.openAnswers.push_back(folder + "Two.fnz");
        click(frenzy.get(), "FrenzyLoadBtn");
    }
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(find<QLineEdit>(frenzy.get(), "FrenzyNameEdit")->text(), "Two.fnz");
    EXPECT_TRUE(context->flocks.ready);
    click(frenzy.get(), "ClearBtn");
    EXPECT_TRUE(context->flocks.birdFiles.empty());
    EXPECT_FALSE(context->flocks.ready);
}

TEST_F(FlockWindows, HunterSaveWritesTheControlsAndTheyStartFromTheFile)
{
    MakeFrenzy();
    click(frenzy.get(), "HunterBtn");
    EXPECT_EQ(ReadText(folder + "hunter.hk"), "8421504\r\n128\r\n60\r\n123\r\nHunter.bmp\r\n");

    frenzy.reset();
    std::ofstream(folder + "hunter.hk", std::ios::binary) << "8421504\r\n255\r\n90\r\n40\r\nOwn.bmp\r\n";
    MakeFrenzy();
    EXPECT_EQ(find<QSlider>(frenzy.get(), "BirdsSizeTB")->value(), 90);
    EXPECT_EQ(find<QLabel>(frenzy.get(), "SpeedLabel")->text(), "Speed 40 ");
    click(frenzy.get(), "HunterBtn");
    EXPECT_EQ(ReadText(folder + "hunter.hk"), "8421504\r\n255\r\n90\r\n40\r\nOwn.bmp\r\n");
}

// A flock button held down stops the frames; letting it go anywhere, even
// outside the button, starts them again. A bad hunter.hk is reported.
TEST_F(FlockWindows, HeldFlockButtonsNeverStallTheFlightAndABadHunterFileIsReported)
{
    CopyAsset("Plumex.3ds");
    std::ofstream(folder + "hunter.hk", std::ios::binary) << "abc\r\n128\r\n";
    MakeBird();
    const auto texts = fakes.dialogs.messageTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("hunter.hk line 1"), std::string::npos);
    EXPECT_EQ(bird->Engine().TheHunter.Settings.WingColor, 128u);
    EXPECT_EQ(bird->Engine().TheHunter.Settings.Size, 60);

    click(bird.get(), "FlyBirdsBtn");
    FlyFrames(2);
    for (const char* name : {"FlockUpBtn", "BirdFollowerUpBtn"}) {
        auto* button = find<QPushButton>(bird.get(), name);
        QTest::mousePress(button, Qt::LeftButton);
        const long held = bird->FramesRun();
        QTest::qWait(60);
        EXPECT_EQ(bird->FramesRun(), held) << name;
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-50, -50));
        FlyFrames(held + 3);
        EXPECT_GE(bird->FramesRun(), held + 3) << name;
    }
}

// One sample a frame: the last holds the flight's own counts (alive birds,
// feeding, hungry as the status line says) and its birds' mean speed; a new
// flight starts a new plot.
TEST_F(FlockWindows, ThePlotFollowsTheFlightsCountsFrameByFrame)
{
    CopyAsset("Plumex.3ds");
    MakeBird();
    click(bird.get(), "PlotBtn");
    auto* plot = find<platform::PlotPanel>(bird.get(), "PlotDock");
    ASSERT_TRUE(plot->isVisible());
    EXPECT_NE(context->options.settings.PlotsShown() & app::PlotBits::Birds3D, 0);
    for (int flight = 0; flight < 2; ++flight) {
        SCOPED_TRACE(flight);
        const long before = bird->FramesRun();
        click(bird.get(), "FlyBirdsBtn");
        FlyFrames(before + 12);
        click(bird.get(), "CancelFlightBtn");
        const platform::MinMaxHistory& history = plot->History();
        const long frames = bird->FramesRun() - before;
        ASSERT_EQ(history.Samples(), frames);
        EXPECT_EQ(plot->FirstGeneration(0), 1);
        EXPECT_EQ(plot->LastGeneration(), frames);
        int64_t alive = 0, feeding = 0;
        double speeds = 0;
        for (const Flock& flock : bird->Engine().Flocks)
            for (const Bird& b : flock.Birds)
                if (b.Alive) {
                    ++alive;
                    feeding += b.Feeding;
                    speeds += std::sqrt(b.Vx * b.Vx + b.Vy * b.Vy + b.Vz * b.Vz);
                }
        EXPECT_EQ(history.Last(0), alive);
        EXPECT_EQ(history.Last(1), feeding);
        EXPECT_EQ(panel(1), QString("Hungry: %1").arg(history.Last(2)));
        EXPECT_EQ(history.Last(3), std::llround(100 * speeds / double(alive)));
        EXPECT_GT(history.Last(3), 0);
    }
}

// The body and wing panels: a colour chosen is the flock's at once and is
// what Save writes; a dialog left without a choice changes nothing.
TEST_F(FlockWindows, ColourPanelsChooseKeepAndSave)
{
    MakeBird();
    const uint32_t wing = bird->Engine().Flocks[0].Params.WingColor;
    fakes.dialogs.colourAnswers = {0x00C080u, std::nullopt};
    click(bird.get(), "BirdsColorPanel");
    click(bird.get(), "WingColorPanel");
    EXPECT_EQ(bird->Engine().Flocks[0].Params.BodyColor, 0x00C080u);
    EXPECT_EQ(bird->Engine().Flocks[0].Params.WingColor, wing);
    EXPECT_EQ(find<QPushButton>(bird.get(), "BirdsColorPanel")->property("colour").toUInt(), 0x00C080u);
    EXPECT_EQ(find<QPushButton>(bird.get(), "WingColorPanel")->property("colour").toUInt(), wing);

    fakes.dialogs.saveAnswers.push_back(folder + "Coloured.brd");
    click(bird.get(), "BirdsSaveBtn");
    BirdFileRead read;
    ASSERT_TRUE(ReadBirdFile(folder + "Coloured.brd", read, nullptr));
    EXPECT_EQ(read.Record.BodyColor, 0x00C080);
    EXPECT_EQ(read.Record.WingColor, static_cast<int32_t>(wing));
}

// The seed box: a typed seed starts every flight the same way and is shown as
// the last flight's; an empty box takes a seed from the clock and shows it; a
// box that holds no seed starts nothing.
TEST_F(FlockWindows, TheSeedBoxStartsEachFlightTheSameWay)
{
    MakeBird();
    auto* seed = find<QLineEdit>(bird.get(), "SeedEdit");
    auto* last = find<QLabel>(bird.get(), "LastSeedLabel");
    auto flyFromStart = [&] {
        click(bird.get(), "FlyBirdsBtn"); // no frame has run when the click returns
        const std::string start = FormatFlightState(bird->Engine());
        click(bird.get(), "CancelFlightBtn");
        return start;
    };
    seed->setText("7");
    const std::string first = flyFromStart();
    EXPECT_TRUE(last->text().contains("7")) << last->text().toStdString();
    FlyFrames(bird->FramesRun() + 3); // nothing: the flight is frozen
    EXPECT_EQ(flyFromStart(), first);

    seed->setText("");
    EXPECT_NE(flyFromStart(), first);
    EXPECT_TRUE(last->text().contains(QString::number(random.startSeed()))) << last->text().toStdString();

    seed->setText("seven");
    const std::size_t shown = fakes.dialogs.messages.size();
    click(bird.get(), "FlyBirdsBtn");
    EXPECT_TRUE(bird->Stopped());
    EXPECT_TRUE(find<QPushButton>(bird.get(), "FlyBirdsBtn")->isEnabled());
    EXPECT_EQ(fakes.dialogs.messages.size(), shown + 1);
}

// Save state while the birds fly writes the state with the flocks and the
// hunter beside it and names the command that flies on from it; that command
// makes the same frames as the window after the save, and the window's own
// Load state flies on from the file the same way too.
TEST_F(FlockWindows, ASavedStateFliesOnTheSameInTheWindowAndOnTheCommandLine)
{
    MakeBird();
    find<QLineEdit>(bird.get(), "BirdsEdit")->setText("12");
    click(bird.get(), "BirdsBtn");
    find<QCheckBox>(bird.get(), "DisplayObstaclesCB")->setChecked(true);
    find<QLineEdit>(bird.get(), "SeedEdit")->setText("7");
    click(bird.get(), "FlyBirdsBtn");
    FlyFrames(5);

    const fs::path saved = dir / "saved flight.txt";
    fakes.dialogs.saveAnswers.push_back(saved.string());
    const std::size_t shown = fakes.dialogs.messages.size();
    const long atSave = bird->FramesRun();
    click(bird.get(), "SaveStateBtn");
    ASSERT_EQ(fakes.dialogs.messages.size(), shown + 1);
    const std::string message = fakes.dialogs.messages.back().text;
    EXPECT_NE(message.find("Saved frame "), std::string::npos) << message;
    EXPECT_TRUE(fs::exists(dir / "saved flight.flock0.brd"));
    EXPECT_TRUE(fs::exists(dir / "saved flight.hk"));
    const std::size_t at = message.find("vyre-cli flock3d ");
    ASSERT_NE(at, std::string::npos) << message;
    std::string command = message.substr(at + 9, message.find('\n', at) - at - 9);
    ASSERT_TRUE(command.ends_with(" --frames N")) << command;
    EXPECT_NE(command.find(" --obstacles"), std::string::npos) << command;
    command.resize(command.size() - 1);

    // The command line flies on for as many frames as the window did.
    auto flyOnTheCommandLine = [&](long frames, const char* out) {
        const auto run = testing_support::RunCli(
            VYRE_CLI, command + std::to_string(frames) + " --state-out " + (dir / out).string(), dir, "", 120);
        EXPECT_EQ(run.status, 0) << (run.err.empty() ? "" : run.err.front());
        return testing_support::ReadFile(dir / out);
    };
    FlyFrames(atSave + 12);
    click(bird.get(), "CancelFlightBtn");
    const long afterSave = bird->FramesRun() - atSave;
    ASSERT_GT(afterSave, 0);
    const std::string windowEnd = FormatFlightState(bird->Engine());
    EXPECT_EQ(flyOnTheCommandLine(afterSave, "cli-end.txt"), windowEnd);

    // Load state replaces the flight (a different one flies now) and flies on from the file.
    click(bird.get(), "ClearBtn");
    fakes.dialogs.openAnswers.push_back(saved.string());
    click(bird.get(), "LoadStateBtn");
    EXPECT_FALSE(bird->Stopped());
    const long loadedAt = bird->FramesRun();
    FlyFrames(loadedAt + 8);
    click(bird.get(), "CancelFlightBtn");
    const long afterLoad = bird->FramesRun() - loadedAt;
    EXPECT_EQ(FormatFlightState(bird->Engine()), flyOnTheCommandLine(afterLoad, "cli-loaded.txt"));
}

// A state that does not fit the flight is refused with its reason and the
// flight is left as it was.
TEST_F(FlockWindows, AStateThatDoesNotFitChangesNothing)
{
    MakeBird();
    const std::string before = FormatFlightState(bird->Engine());
    const struct {
        const char* name;
        std::string text;
        const char* says;
    } cases[] = {
        {"empty.txt", "", "line 1: missing"},
        {"cut-short.txt", "flock3d-state 1\nextent 44 44 44\nfeed 0 0 0\n", "line 4"},
        {"garbage.txt", "not a state\n", "line 1"},
    };
    for (const auto& c : cases) {
        std::ofstream(dir / c.name, std::ios::binary) << c.text;
        fakes.dialogs.openAnswers.push_back((dir / c.name).string());
        click(bird.get(), "LoadStateBtn");
        ASSERT_FALSE(fakes.dialogs.messages.empty());
        EXPECT_NE(fakes.dialogs.messages.back().text.find(c.says), std::string::npos)
            << c.name << ": " << fakes.dialogs.messages.back().text;
        EXPECT_EQ(FormatFlightState(bird->Engine()), before) << c.name;
        EXPECT_TRUE(bird->Stopped()) << c.name;
    }
    fakes.dialogs.openAnswers.push_back((dir / "missing.txt").string());
    click(bird.get(), "LoadStateBtn");
    EXPECT_NE(fakes.dialogs.messages.back().text.find("Cannot load"), std::string::npos);
}

// Record films what the viewer shows, a picture every frame here, and
// freezing the flight closes the film so that it plays.
TEST_F(FlockWindows, RecordFilmsTheViewerAndFreezeClosesTheFilm)
{
    CopyAsset("Plumex.3ds");
    MakeBird();
    if (!bird->Viewer()->GlError().empty())
        GTEST_SKIP() << bird->Viewer()->GlError();
    find<QSpinBox>(bird.get(), "RecordEveryEdit")->setValue(1);
    const fs::path film = dir / "flight.mp4";
    fakes.dialogs.saveAnswers.push_back(film.string());
    click(bird.get(), "RecordBtn");
    EXPECT_TRUE(find<QPushButton>(bird.get(), "RecordBtn")->isChecked());
    click(bird.get(), "FlyBirdsBtn");
    FlyFrames(6);
    click(bird.get(), "CancelFlightBtn");
    EXPECT_FALSE(find<QPushButton>(bird.get(), "RecordBtn")->isChecked());
    const testing_support::DecodedFilm decoded = testing_support::DecodeFilm(film.string());
    ASSERT_TRUE(decoded.opened);
    EXPECT_GE(decoded.frames, 7); // the start and every frame flown
    const QImage shown = bird->Viewer()->Screenshot();
    EXPECT_EQ(decoded.width, shown.width() + shown.width() % 2);
    EXPECT_EQ(decoded.height, shown.height() + shown.height() % 2);
}
