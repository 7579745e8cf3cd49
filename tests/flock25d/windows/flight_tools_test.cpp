// The seed, the flight states and the film of the 2.5-D window, tried through
// its controls.

#include "flock25d/dx_files.h"
#include "flock25d/dx_state.h"
#include "flock25d/windows/bird_dx_form.h"
#include "support/fakes.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace flock25d;

namespace {

class FlightTools : public testing_support::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        fakes.random = &random;
        context = std::make_unique<app::AppContext>(dir.string() + "/", fakes.services());
        form = std::make_unique<TBirdDXForm>(*context, platform::FormSpec{"Birds 2.5 D", nullptr, nullptr, 8000});
        form->FramesPerSecond = 0;
        form->resize(589, 460);
        form->show();
        // The canvas follows the window's size: let the window reach the
        // screen at its size before a flight, so no late resize changes the
        // canvas in the middle of one.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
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
        T* widget = form->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void click(const char* name) { QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton); }
    void choose(int scenario)
    {
        find<QRadioButton>(("BirdsSizeRG" + std::to_string(scenario)).c_str())->setChecked(true);
    }
    // The frenzies fly the flocks of this list.
    void frenzyList()
    {
        DxBirdParams a, b;
        a.BirdCount = 6;
        b.BirdCount = 4;
        b.Size = 25;
        ASSERT_TRUE(SaveBirdsFile((dir / "a.brd").string(), a));
        ASSERT_TRUE(SaveBirdsFile((dir / "b.brd").string(), b));
        context->flocks.birdFiles = {"a.brd", "b.brd"};
        context->flocks.ready = true;
    }
    // Flies the chosen scenario: `atFrame` runs after each frame (with the
    // frame's number), and the run is cancelled after frame `last`.
    void fly(int last, const std::function<void(int)>& atFrame = {}, const char* start = "BirdsOKBtn")
    {
        fakes.pump.calls = 0;
        fakes.pump.onPump = [this, last, atFrame](int calls) {
            // Cancel pumps events itself: those calls follow the last frame.
            if (atFrame && calls <= last)
                atFrame(calls);
            if (calls == last)
                click("CancelBitBtn");
        };
        click(start);
        fakes.pump.onPump = nullptr;
    }
    std::string lastSeed() const { return find<QLabel>("LastSeedLabel")->text().toStdString(); }
    // The birds after each frame, as the engine dumps them.
    static std::string Shot(const DxEngine& e) { return e.CrashText() + "\n" + e.Dump(); }

    platform::Random random = platform::Random::FromClock();
    testing_support::FakeServices fakes;
    std::unique_ptr<app::AppContext> context;
    std::unique_ptr<TBirdDXForm> form;
};

// The engine's continuation of a state, frame by frame, as the command line
// flies it.
std::vector<std::string> Continue(const DxState& state, int frames)
{
    platform::Random random(12345);
    random.next(10);
    DxEngine engine(random);
    RestoreDxState(state, engine, random);
    std::vector<std::string> shots;
    for (int i = 0; i < frames && !engine.Ended(); ++i) {
        engine.Frame();
        shots.push_back(engine.CrashText() + "\n" + engine.Dump());
    }
    return shots;
}

} // namespace

// Empty: every flight takes a new seed from the clock and shows it. Typed
// in, that seed flies the shown flight again to the last bit; a seed that is
// no number starts nothing.
TEST_F(FlightTools, ATypedSeedRepeatsTheFlightItNames)
{
    for (int scenario : {1, 2}) {
        choose(scenario);
        std::vector<std::string> first, again, other;
        fly(15, [&](int) { first.push_back(Shot(form->Engine())); });
        const std::string seed = lastSeed();
        ASSERT_FALSE(seed.empty());
        fly(15, [&](int) { other.push_back(Shot(form->Engine())); });
        EXPECT_NE(lastSeed(), seed) << "scenario " << scenario;
        EXPECT_NE(other, first) << "scenario " << scenario;

        find<QLineEdit>("SeedEdit")->setText(QString::fromStdString(seed));
        fly(15, [&](int) { again.push_back(Shot(form->Engine())); });
        EXPECT_EQ(lastSeed(), seed);
        ASSERT_EQ(again.size(), 15u);
        EXPECT_EQ(again, first) << "scenario " << scenario;
        find<QLineEdit>("SeedEdit")->clear();
    }

    find<QLineEdit>("SeedEdit")->setText("12x");
    const long frames = form->FramesRun();
    click("BirdsOKBtn");
    EXPECT_EQ(form->FramesRun(), frames);
    ASSERT_EQ(fakes.dialogs.messageTexts().size(), 1u);
    EXPECT_NE(fakes.dialogs.messageTexts()[0].find("Seed \"12x\""), std::string::npos);
    EXPECT_TRUE(find<QToolButton>("BirdsOKBtn")->isEnabled());
}

// A state saved half way through a flight in the window goes on, read by the
// engine as the command line reads it, exactly as the window went on.
TEST_F(FlightTools, AStateSavedInTheWindowContinuesAsTheWindowDid)
{
    frenzyList();
    for (int scenario = 0; scenario < ScenarioCount; ++scenario) {
        SCOPED_TRACE(ScenarioText(static_cast<Scenario>(scenario)));
        choose(scenario);
        context->flocks.ready = true;
        const std::string path = (dir / ("s" + std::to_string(scenario) + ".dxstate")).string();
        fakes.dialogs.saveAnswers.push_back(path);
        std::vector<std::string> window;
        fly(50, [&](int frame) {
            if (frame == 20)
                click("SaveStateBtn");
            else if (frame > 20)
                window.push_back(Shot(form->Engine()));
        });
        std::string error;
        const auto state = LoadDxState(path, error);
        ASSERT_TRUE(state) << error;
        EXPECT_EQ(state->Frame, 20);
        EXPECT_EQ(state->Running, static_cast<Scenario>(scenario));
        ASSERT_FALSE(window.empty());
        EXPECT_EQ(Continue(*state, static_cast<int>(window.size())), window);
    }
    EXPECT_TRUE(fakes.dialogs.messageTexts().empty());
}

// A state kept elsewhere (another canvas, another scenario) flies on in the
// window as the engine flies it on, on the canvas it was kept with, and the
// seed line shows the seed of its flight.
TEST_F(FlightTools, ALoadedStateFliesOnAsTheCommandLineFliesIt)
{
    platform::Random other(31337);
    DxEngine engine(other);
    engine.CanvasWidth = 300;
    engine.CanvasHeight = 240;
    engine.Params.BirdCount = 12;
    engine.CentersinnStartup();
    for (int i = 0; i < 7; ++i)
        engine.Frame();
    const DxState state = *CaptureDxState(engine, other, 7);
    const std::string path = (dir / "kept.dxstate").string();
    std::string error;
    ASSERT_TRUE(SaveDxState(path, state, error)) << error;

    fakes.dialogs.openAnswers.push_back(path);
    std::vector<std::string> window;
    int width = 0;
    fly(
        30,
        [&](int) {
            window.push_back(Shot(form->Engine()));
            width = form->Engine().CanvasWidth;
        },
        "LoadStateBtn");
    EXPECT_EQ(width, 300);
    EXPECT_EQ(form->Picture().width(), 300);
    EXPECT_EQ(form->FramesRun(), 37);
    EXPECT_EQ(lastSeed(), "31337");
    EXPECT_TRUE(find<QRadioButton>("BirdsSizeRG2")->isChecked());
    EXPECT_EQ(window, Continue(state, 30));

    // The next start flies on the window's own canvas again.
    choose(0);
    fly(2);
    EXPECT_EQ(form->Engine().CanvasWidth, find<QWidget>("DXDraw")->width());
}

// A file that is not a state is refused with its reason while the flight
// goes on untouched; Save without a flight asks for no file.
TEST_F(FlightTools, ABadStateFileLosesNothing)
{
    click("SaveStateBtn");
    ASSERT_EQ(fakes.dialogs.messageTexts().size(), 1u);
    EXPECT_EQ(fakes.dialogs.messageTexts()[0], "No flight to save: start one first (\"Fly birdy fly\")");
    EXPECT_TRUE(fakes.dialogs.saveRequests.empty());

    DxBirdParams params;
    ASSERT_TRUE(SaveBirdsFile((dir / "bird.brd").string(), params));
    fakes.dialogs.openAnswers.push_back((dir / "bird.brd").string());
    long framesAtLoad = 0;
    fly(12, [&](int frame) {
        if (frame == 5) {
            click("LoadStateBtn");
            framesAtLoad = form->FramesRun();
        }
    });
    EXPECT_EQ(framesAtLoad, 5);
    EXPECT_EQ(form->FramesRun(), 12);
    ASSERT_EQ(fakes.dialogs.messageTexts().size(), 2u);
    EXPECT_EQ(fakes.dialogs.messageTexts()[1],
              "Cannot load the state: " + (dir / "bird.brd").string() +
                  ": line 1: not a 2.5-D flight state (its first line is \"flock25d-state 1\")");
    EXPECT_EQ(find<QLabel>("StatusPanel2")->text(), "0  birds in the pi 0 grounded 20 flying");
}

// Record films the canvas: every N frames it takes the frame the window
// shows, and stopping the flight closes the film with its last frame.
TEST_F(FlightTools, ARecordedFlightLeavesItsFramesInAPictureFolder)
{
    struct Case {
        int every;
        int frames;
        int pictures;
    } cases[] = {{1, 10, 10}, {3, 10, 4}};
    for (const Case& c : cases) {
        const std::string folder = (dir / ("film" + std::to_string(c.every))).string();
        find<QSpinBox>("RecordEveryEdit")->setValue(c.every);
        fakes.dialogs.saveAnswers.push_back(folder);
        click("RecordBtn");
        ASSERT_TRUE(find<QPushButton>("RecordBtn")->isChecked());
        fly(c.frames);
        EXPECT_FALSE(find<QPushButton>("RecordBtn")->isChecked()) << "the film is closed";
        int pictures = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            pictures += entry.path().extension() == ".png";
        EXPECT_EQ(pictures, c.pictures) << "every " << c.every;
        const QImage last(QString::fromStdString(
            folder + "/frame" + QString("%1").arg(c.pictures, 6, 10, QChar('0')).toStdString() + ".png"));
        ASSERT_FALSE(last.isNull());
        EXPECT_EQ(last.size(), form->Picture().size());
        EXPECT_EQ(last.convertToFormat(QImage::Format_RGB32), form->Picture().convertToFormat(QImage::Format_RGB32));
    }
    EXPECT_TRUE(fakes.dialogs.messageTexts().empty()) << fakes.dialogs.messageTexts()[0];
}
