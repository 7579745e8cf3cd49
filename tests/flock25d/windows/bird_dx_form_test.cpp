/*
 * Drives the 2.5-D birds window through its named widgets, backed by fake services. Dialogs answer
 * from queued replies, the shell and help record their calls, and the event pump calls back on
 * each pump during a flight. That callback lets a test look at widgets mid-flight, advance the
 * fake clock or click Cancel. Each test gets a fresh context rooted in a temporary folder and a
 * shown form, then checks bars, labels, titles, messages, written files, help topics and the plot
 * against the engine's parameters and counts.
 */
#include "flock25d/dx_files.h"
#include "flock25d/windows/bird_dx_form.h"
#include "support/fakes.h"
#include "support/temp_folder.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

using namespace flock25d;

namespace {

class BirdDX : public testing_support::TempFolderTest {
protected:
    // The fake generator is set before services() is handed to the context. The context root ends
    // in a slash so that names such as BIRDDATA.TXT and Big Red.wav resolve inside dir. The form
    // is shown and events are processed so that visibility and geometry checks see laid-out
    // widgets.
    void SetUp() override
    {
        TempFolderTest::SetUp();
        fakes.random = &random;
        context = std::make_unique<app::AppContext>(dir.string() + "/", fakes.services());
        form = std::make_unique<TBirdDXForm>(*context, platform::FormSpec{"Birds 2.5 D", nullptr, nullptr, 8000});
        form->FramesPerSecond = 0;
        form->resize(589, 460);
        form->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The form is destroyed before the context it was built with.
        form.reset();
        context.reset();
        TempFolderTest::TearDown();
    }
    template <class T>
    T* find(const char* name) const
    {
        // A missing widget is reported with its name as a test failure without stopping the test.
        T* widget = form->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Clicks any button found by object name with the left mouse button, the same way a user
    // would.
    void click(const char* name) { QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton); }
    // Stops the run after `frames` frames.
    void stopAfter(int frames)
    {
        // The pump count is reset so that frames count from this run; Cancel is clicked from
        // inside the flight loop on the chosen pump.
        fakes.pump.calls = 0;
        fakes.pump.onPump = [this, frames](int calls) {
            if (calls == frames)
                click("CancelBitBtn");
        };
    }
    // The scenario radio buttons are named BirdsSizeRG followed by the scenario's index.
    void choose(int scenario)
    {
        find<QRadioButton>(("BirdsSizeRG" + std::to_string(scenario)).c_str())->setChecked(true);
    }

    // Starts the hunt of a four-bird flock, which ends by itself once every
    // bird is caught.
    void huntFourBirds()
    {
        DxBirdParams few;
        few.BirdCount = 4;
        // Writes a four-bird file into dir and lists it by bare name as the shared flock list.
        // Marking the list ready lets scenario 5, the hunt, start from it.
        ASSERT_TRUE(SaveBirdsFile((dir / "few.brd").string(), few));
        context->flocks.birdFiles = {"few.brd"};
        context->flocks.ready = true;
        choose(5);
        // The hunt is expected to end by itself well before this; the cancel only keeps a broken
        // hunt from running forever.
        stopAfter(20000); // a safety net only
        click("BirdsOKBtn");
    }

    platform::Random random{21};
    testing_support::FakeServices fakes;
    std::unique_ptr<app::AppContext> context;
    std::unique_ptr<TBirdDXForm> form;
};

} // namespace

TEST_F(BirdDX, BarsStartAtTheirDefaults)
{
    // Each bar's range and start come from its spec in DxBars, and its label shows BarLabel of the
    // start value.
    for (const DxBarSpec& spec : DxBars()) {
        auto* bar = find<QSlider>(spec.TrackBar);
        EXPECT_EQ(bar->minimum(), spec.Min) << spec.TrackBar;
        EXPECT_EQ(bar->maximum(), spec.Max) << spec.TrackBar;
        EXPECT_EQ(bar->value(), spec.Start) << spec.TrackBar;
        EXPECT_EQ(find<QLabel>(spec.Label)->text().toStdString(), BarLabel(spec.Bar, spec.Start));
    }
    EXPECT_EQ(form->windowTitle(), "Birds 2.5 D");
    EXPECT_EQ(find<QLineEdit>("BirdsEdit")->text(), "20");
}

TEST_F(BirdDX, CountButtonClampsAndNamesTheCount)
{
    struct Case {
        const char* typed;
        const char* shown;
    } cases[] = {{"150", "99"}, {"2", "4"}, {"37", "37"}};
    for (const Case& c : cases) {
        find<QLineEdit>("BirdsEdit")->setText(c.typed);
        click("BirdsBtn");
        EXPECT_EQ(find<QLineEdit>("BirdsEdit")->text(), c.shown);
        EXPECT_EQ(form->windowTitle().toStdString(), std::string("There are now ") + c.shown + " birds in the pi");
    }
    // 0 is refused with one message and leaves the last accepted count, 37, in the engine.
    find<QLineEdit>("BirdsEdit")->setText("0");
    click("BirdsBtn");
    EXPECT_EQ(fakes.dialogs.messages.size(), 1u);
    EXPECT_EQ(form->Engine().Params.BirdCount, 37);
}

TEST_F(BirdDX, RadiusBarsStayAtOrAboveTheSize)
{
    // Asking for 5 on the avoid-radius bar leaves it at 14, and its label and the engine's
    // AvoidRadius follow the corrected value.
    find<QSlider>("RAvoidTB")->setValue(5);
    EXPECT_EQ(find<QSlider>("RAvoidTB")->value(), 14);
    EXPECT_EQ(find<QLabel>("ADistanceLabel")->text(), "Distance 14 ");
    EXPECT_EQ(form->Engine().Params.AvoidRadius, 14);
}

TEST_F(BirdDX, BirdsEyeFliesAndCancelShowsEveryBar)
{
    // Five pumped frames, then Cancel, so the status line reports the last frame's counts.
    stopAfter(5);
    click("BirdsOKBtn");
    EXPECT_EQ(form->FramesRun(), 5);
    EXPECT_EQ(find<QLabel>("StatusPanel2")->text(), "0  birds in the pi 0 grounded 20 flying");
    // Something other than white was drawn.
    const QImage& picture = form->Picture();
    // Samples every second pixel in each direction, masking off the alpha byte, and stops at the
    // first pixel that is not white.
    bool drawn = false;
    for (int y = 0; y < picture.height() && !drawn; y += 2)
        for (int x = 0; x < picture.width() && !drawn; x += 2)
            drawn = (picture.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(find<QToolButton>("BirdsOKBtn")->isEnabled());

    // Scenario 3 with the shared list not ready is refused with one message, and the start button
    // stays usable.
    choose(3);
    context->flocks.ready = false;
    click("BirdsOKBtn");
    EXPECT_EQ(fakes.dialogs.messageTexts(), std::vector<std::string>{"Load a Frenzy file first"});
    EXPECT_TRUE(find<QToolButton>("BirdsOKBtn")->isEnabled());
}

TEST_F(BirdDX, FrenzyFromTheSharedListAndBackToAllBars)
{
    DxBirdParams a;
    a.BirdCount = 6;
    ASSERT_TRUE(SaveBirdsFile((dir / "a.brd").string(), a));
    context->flocks.birdFiles = {"a.brd", "gone.brd"};
    context->flocks.ready = true;
    choose(5);
    // Checks which bars show on the first pump and cancels on the third. isVisibleTo the form
    // judges a bar by its own and its parents' state below the form.
    bool scaleShown = false, sizeHidden = false;
    fakes.pump.calls = 0;
    fakes.pump.onPump = [&](int calls) {
        if (calls == 1) {
            scaleShown = find<QSlider>("BirdsScaleTB")->isVisibleTo(form.get());
            sizeHidden = !find<QSlider>("BirdsTailTB")->isVisibleTo(form.get());
        }
        if (calls == 3)
            click("CancelBitBtn");
    };
    click("BirdsOKBtn");
    EXPECT_TRUE(scaleShown);
    EXPECT_TRUE(sizeHidden);
    EXPECT_EQ(form->FramesRun(), 3);
    // The missing file is reported once, and the run still goes ahead with the file that exists.
    EXPECT_EQ(fakes.dialogs.messageTexts(), std::vector<std::string>{"gone.brd not found"});
    // After Cancel the speed bar still holds the hunter's 123.
    EXPECT_EQ(find<QSlider>("BirdsSpeedTB")->value(), 123); // the hunter's speed
    EXPECT_TRUE(context->flocks.ready);
    // Cancel ran inside the loop: every bar is back.
    for (const DxBarSpec& spec : DxBars())
        EXPECT_TRUE(find<QSlider>(spec.TrackBar)->isVisibleTo(form.get())) << spec.TrackBar;
}

TEST_F(BirdDX, OpenShowsTheBirdNameAndSaveKeepsItAndHiddenValues)
{
    // Size 2 shows as 3 on the tail bar. Texture and Energy have no bar at all, yet they must
    // survive the open and the save.
    DxBirdParams odd;
    odd.Name = "Oddity";
    odd.Feed = 0.29;
    odd.Size = 2;
    odd.TextureFile = "Odd.bmp";
    odd.Energy = 0.11;
    ASSERT_TRUE(SaveBirdsFile((dir / "odd.brd").string(), odd));
    fakes.dialogs.openAnswers.push_back((dir / "odd.brd").string());
    click("BirdFileBtn");
    EXPECT_EQ(find<QSlider>("dBirdsFeedTB")->value(), 29);
    EXPECT_EQ(find<QSlider>("BirdsTailTB")->value(), 3);
    // The name read from the file, not the file's name.
    EXPECT_EQ(find<QLineEdit>("BirdsNameEdit")->text(), "Oddity");

    // A save answer without an extension is written with .brd added; the .txt answer below is
    // refused with one message, and no file is created.
    fakes.dialogs.saveAnswers.push_back((dir / "copy").string());
    click("BirdsSaveBtn");
    DxBirdParams back;
    ASSERT_TRUE(BirdFileOpen((dir / "copy.brd").string(), back, nullptr));
    EXPECT_EQ(back.Name, "Oddity");
    EXPECT_EQ(back.Feed, 0.29);
    EXPECT_EQ(back.Size, 3);
    EXPECT_EQ(back.TextureFile, "Odd.bmp");
    EXPECT_EQ(back.Energy, 0.11);

    fakes.dialogs.saveAnswers.push_back((dir / "copy.txt").string());
    click("BirdsSaveBtn");
    EXPECT_FALSE(std::filesystem::exists(dir / "copy.txt"));
    EXPECT_EQ(fakes.dialogs.messages.size(), 1u);

    // A missing bird file is reported as "file booboo".
    fakes.dialogs.openAnswers.push_back((dir / "missing.brd").string());
    click("BirdFileBtn");
    EXPECT_EQ(fakes.dialogs.messageTexts().back(), "file booboo");
}

// A bird file that ends early changes nothing and says where it ends, once;
// Print says where the report is when no program shows it.
TEST_F(BirdDX, ShortBirdFileChangesNothingAndPrintSaysWhereTheReportIs)
{
    DxBirdParams odd;
    odd.Feed = 0.29;
    // Bird file lines end in CRLF; the loop moves at to just after the fifteenth line end, and the
    // file is written in binary so those line ends are kept.
    const std::string whole = BirdFileText(odd);
    std::size_t at = 0;
    for (int line = 0; line < 15; ++line)
        at = whole.find("\r\n", at) + 2;
    {
        std::ofstream out(dir / "short.brd", std::ios::binary);
        out << whole.substr(0, at);
    }
    fakes.dialogs.openAnswers.push_back((dir / "short.brd").string());
    click("BirdFileBtn");
    ASSERT_EQ(fakes.dialogs.messageTexts().size(), 1u);
    EXPECT_NE(fakes.dialogs.messageTexts()[0].find("short.brd ends after line 15"), std::string::npos)
        << fakes.dialogs.messageTexts()[0];
    EXPECT_TRUE(fakes.dataErrors.reports.empty());
    // 38 and "Big Red.brd" are the values the form showed before the open, and they are left
    // unchanged.
    EXPECT_EQ(find<QSlider>("dBirdsFeedTB")->value(), 38);
    EXPECT_EQ(find<QLineEdit>("BirdsNameEdit")->text(), "Big Red.brd");

    // With the shell unable to open the report, Print tells the user the report's full path
    // instead.
    fakes.shell.opens = false;
    click("PrintitBtn");
    ASSERT_EQ(fakes.dialogs.messageTexts().size(), 2u);
    EXPECT_NE(fakes.dialogs.messageTexts()[1].find((dir / "BIRDDATA.TXT").string()), std::string::npos);
}

TEST_F(BirdDX, SongReportAttackAndEscape)
{
    // The song file is looked for in dir under the bird's default name, and its absence is
    // reported with that full path.
    click("BirdSongPanel");
    ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
    EXPECT_EQ(fakes.dialogs.messageTexts()[0], "BirdSong File Does NOT Exist!\n" + dir.string() + "/Big Red.wav");

    // Print writes BIRDDATA.TXT into dir and asks the shell to open it exactly once.
    click("PrintitBtn");
    ASSERT_EQ(fakes.shell.calls.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(dir / "BIRDDATA.TXT"));

    // In birds-eye mode the attack button keeps its style when clicked.
    const QString before = find<QPushButton>("AttackBtn")->styleSheet();
    click("AttackBtn");
    EXPECT_EQ(find<QPushButton>("AttackBtn")->styleSheet(), before);

    // The help button opens topic 8000 given in FormSpec; F1 on the avoid bar opens that bar's own
    // topic, 8024, and Escape hides the form.
    click("HelpBtn");
    EXPECT_EQ(fakes.help.opened.back().second, 8000);
    // F1 opens the topic of the control in focus.
    form->activateWindow();
    find<QSlider>("RAvoidTB")->setFocus();
    QTest::keyClick(find<QSlider>("RAvoidTB"), Qt::Key_F1);
    EXPECT_EQ(fakes.help.opened.back().second, 8024);
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

// A hunt that ends by itself (every bird caught) leaves the start button
// ready for the next flight.
TEST_F(BirdDX, HuntEndsByItselfAndStartIsReadyAgain)
{
    // The hunt ends well before the safety cancel with every bird caught. Afterwards the status
    // line and title show the four birds.
    huntFourBirds();
    EXPECT_LT(form->FramesRun(), 20000);
    EXPECT_TRUE(form->Engine().AllCaught);
    EXPECT_TRUE(find<QToolButton>("BirdsOKBtn")->isEnabled());
    EXPECT_EQ(find<QLabel>("StatusPanel2")->text().left(19), "4  birds in the pi ");
    EXPECT_EQ(form->windowTitle(), "There are now 4 birds in the pi");
}

// After a hunt that ended by itself (it hides most bars), each scenario's start
// shows exactly the bars it lets the user move.
TEST_F(BirdDX, EveryStartShowsItsOwnBars)
{
    huntFourBirds();
    ASSERT_TRUE(form->Engine().AllCaught);

    // Scenario 0 runs both first and last, so a start that follows other starts is checked as
    // well. On the first pump every bar must be enabled exactly when it is visible and its label
    // must show with it, and more than five bars must be shown.
    for (int scenario : {0, 1, 2, 0}) {
        choose(scenario);
        std::vector<std::string> wrong;
        int shown = 0;
        fakes.pump.calls = 0;
        fakes.pump.onPump = [&](int calls) {
            if (calls != 1)
                return;
            for (const DxBarSpec& spec : DxBars()) {
                auto* bar = find<QSlider>(spec.TrackBar);
                const bool visible = bar->isVisibleTo(form.get());
                shown += visible;
                if (visible != bar->isEnabled() || find<QLabel>(spec.Label)->isVisibleTo(form.get()) != visible)
                    wrong.push_back(spec.TrackBar);
            }
            click("CancelBitBtn");
        };
        click("BirdsOKBtn");
        EXPECT_EQ(wrong, std::vector<std::string>{}) << "scenario " << scenario;
        EXPECT_GT(shown, 5) << "scenario " << scenario;
    }
}

// Value labels and scenario names show their whole text inside the panel,
// whatever value a bar holds.
TEST_F(BirdDX, CaptionsFitTheirTextInsideThePanel)
{
    auto* panel = find<QWidget>("BirdPanel");
    // A caption fits when it is at least as wide as its size hint, lies wholly within the panel,
    // and stays inside its parent's contents rectangle.
    const auto fits = [&](QWidget* w, const std::string& what) {
        EXPECT_GE(w->width(), w->sizeHint().width())
            << what << " '" << w->property("text").toString().toStdString() << "'";
        const QRect inPanel(w->mapTo(panel, QPoint(0, 0)), w->size());
        EXPECT_TRUE(panel->rect().contains(inPanel)) << what;
        const QRect inside = w->parentWidget()->contentsRect();
        EXPECT_GE(w->x(), inside.left()) << what;
        EXPECT_LE(w->geometry().right(), inside.right()) << what;
    };
    // Both extremes are tried, since a label's text length changes with its bar's value.
    for (bool highest : {true, false}) {
        for (const DxBarSpec& spec : DxBars()) {
            auto* bar = find<QSlider>(spec.TrackBar);
            bar->setValue(highest ? bar->maximum() : bar->minimum());
        }
        for (const DxBarSpec& spec : DxBars())
            fits(find<QLabel>(spec.Label), spec.Label);
    }
    for (int i = 0; i < ScenarioCount; ++i)
        fits(find<QRadioButton>(("BirdsSizeRG" + std::to_string(i)).c_str()), "scenario " + std::to_string(i));
}

// Each sample of the plot holds the counts of the frame it names, as the
// engine reported them for that frame on the status line.
TEST_F(BirdDX, ThePlotFollowsTheEnginesCountsFrameByFrame)
{
    click("PlotBtn");
    auto* plot = find<platform::PlotPanel>("PlotDock");
    ASSERT_TRUE(plot->isVisible());
    // Opening the plot sets this window's bit in the shown-plots setting.
    EXPECT_NE(context->options.settings.PlotsShown() & app::PlotBits::Flock25D, 0);
    choose(2);
    std::map<long, std::array<int64_t, 3>> shown;
    fakes.pump.calls = 0;
    fakes.pump.onPump = [&](int calls) {
        // Every pump takes 20 ms: the flock is drawn (and sampled) on the way.
        fakes.clock.now += 20;
        std::array<int64_t, 3> counts{};
        const std::string text = find<QLabel>("StatusPanel2")->text().toStdString();
        long long pie = 0, grounded = 0, flying = 0;
        // Only status texts that parse into all three counts are kept, keyed by the frame shown at
        // that pump.
        if (std::sscanf(text.c_str(), "%lld  birds in the pi %lld grounded %lld flying", &pie, &grounded, &flying) ==
            3) {
            counts = {pie, grounded, flying};
            shown[form->FramesRun()] = counts;
        }
        if (calls == 300)
            click("CancelBitBtn");
    };
    click("BirdsOKBtn");
    const platform::MinMaxHistory& history = plot->History();
    ASSERT_GE(history.Buckets(), 20u);
    // Each bucket covers a range of generations; its recorded low and high must lie within the
    // counts sampled for those frames, and frames that were never sampled are skipped.
    for (std::size_t b = 0; b < history.Buckets(); ++b) {
        // A bucket holds the lowest and highest counts of the frames it covers.
        std::array<int64_t, 3> low{}, high{};
        low.fill(INT64_MAX);
        high.fill(INT64_MIN);
        for (long frame = static_cast<long>(plot->FirstGeneration(b)); frame <= plot->LastGeneration(b); ++frame) {
            if (!shown.count(frame))
                continue; // not sampled
            for (std::size_t s = 0; s < 3; ++s) {
                low[s] = std::min(low[s], shown[frame][s]);
                high[s] = std::max(high[s], shown[frame][s]);
            }
        }
        for (std::size_t s = 0; s < 3; ++s) {
            EXPECT_GE(history.At(b, s).low, low[s]) << "bucket " << b << " series " << s;
            EXPECT_LE(history.At(b, s).high, high[s]) << "bucket " << b << " series " << s;
        }
    }
    // The plot's last generation is the form's final frame count.
    EXPECT_EQ(plot->LastGeneration(), form->FramesRun());
}

// The body and wing panels: a colour chosen is the parameter at once and is
// what Save writes; a dialog left without a choice changes nothing.
TEST_F(BirdDX, ColourPanelsChooseKeepAndSave)
{
    const platform::Colour body = form->Engine().Params.BodyColor;
    // Replies are taken in order: the body dialog gets no choice, so BodyColor stays; the wing
    // dialog gets 0x3020A0, which goes straight into WingColor and the panel's colour property.
    fakes.dialogs.colourAnswers = {std::nullopt, 0x3020A0u};
    click("BirdsColorPanel");
    click("WingColorPanel");
    EXPECT_EQ(form->Engine().Params.BodyColor, body);
    EXPECT_EQ(form->Engine().Params.WingColor, 0x3020A0u);
    EXPECT_EQ(find<QPushButton>("WingColorPanel")->property("colour").toUInt(), 0x3020A0u);

    fakes.dialogs.saveAnswers.push_back((dir / "coloured.brd").string());
    // The saved file carries both the new wing colour and the unchanged body colour.
    click("BirdsSaveBtn");
    DxBirdParams saved;
    ASSERT_TRUE(BirdFileOpen((dir / "coloured.brd").string(), saved, nullptr));
    EXPECT_EQ(saved.WingColor, 0x3020A0u);
    EXPECT_EQ(saved.BodyColor, body);
}
