/*
 * Drives a whole program instance through the ProgramTest fixture, whose start() builds a VyreApp
 * on a temporary program folder with fake dialogs, help and pump. Calling start() again first
 * destroys the previous app, so it acts as a restart on the same folder. A reference returned by
 * an earlier start() must not be used after the next one. The tests check the launcher's buttons
 * and menu entries, the run bars, the window table and the shutdown order, and the splash screen
 * on its own. They also read deruz.pof, where window places sit as little-endian 32-bit words at
 * fixed offsets.
 */
#include "platform/pump.h"
#include "platform/qt/run_bar.h"
#include "shell/windows/program_fixture.h"
#include "shell/windows/splash_screen.h"
#include "shell/windows/vyre_app.h"
#include "shell/windows/vyre_main_form.h"
#include "support/fakes.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

// Adds nothing to ProgramTest; it gives these tests the fixture's temporary folder, fakes, start()
// and optionsPath() under their own suite name.
class LauncherTest : public shell_test::ProgramTest {};

} // namespace

TEST_F(LauncherTest, FirstStartCreatesTheFileAndSecondStartShowsTheBanner)
{
    // The fixture copies the program folder without deruz.pof, so this first start reports the
    // missing file and writes a fresh one.
    shell::VyreApp& first = start();
    EXPECT_EQ(fakes.dialogs.messageTexts(), std::vector<std::string>{"Vyre.pof Does NOT Exist"});
    // Every later read of the options file asserts this same size before it indexes words by
    // offset.
    EXPECT_EQ(fs::file_size(optionsPath()), 1040u);
    EXPECT_EQ(first.Launcher()->pos(), QPoint(10, 10));
    EXPECT_EQ(first.Launcher()->HintText(), "Vyre Hints");
    EXPECT_EQ(first.Launcher()->windowTitle(), "Vyre");
    // start() passes dir.string() + "/" to VyreApp, so the folder comes back with its trailing
    // slash.
    EXPECT_EQ(first.context.options.settings.PatternDir, dir.string() + "/");
    ASSERT_NE(first.context.ruleTable, nullptr);
    // The launcher makes it with 26 entries a row; the 3-D viewer widens it
    // so that every neighbour count 0..26 has its flag.
    EXPECT_EQ(first.context.ruleTable->EntriesPerRow(), 27);

    // With the recorded boxes cleared, an empty list after the second start proves that an
    // existing file raises no message.
    fakes.dialogs.messages.clear();
    // start() has destroyed the first app at this point, so only `second` may be used from here
    // on.
    shell::VyreApp& second = start();
    EXPECT_TRUE(fakes.dialogs.messages.empty());
    EXPECT_EQ(second.Launcher()->HintText().toStdString(), app::FixedBanner);
}

TEST_F(LauncherTest, WindowsReopenWhereTheyWereAfterARestart)
{
    shell::VyreApp& first = start();
    first.windows.Find("TTermitesForm")->ShowForm();
    first.windows.Find("TTermitesForm")->move(210, 150);
    first.windows.Find("TVyreForm")->ShowForm();
    first.windows.Find("TVyreForm")->move(300, 220);
    first.Launcher()->move(40, 30);
    // Closing the launcher also hides the other windows, and the places they had at that moment
    // are what the next start restores.
    first.Launcher()->close();
    EXPECT_FALSE(first.windows.Find("TTermitesForm")->isVisible());

    shell::VyreApp& second = start();
    EXPECT_EQ(second.windows.Find("TTermitesForm")->pos(), QPoint(210, 150));
    EXPECT_EQ(second.windows.Find("TVyreForm")->pos(), QPoint(300, 220));
    EXPECT_EQ(second.Launcher()->pos(), QPoint(40, 30));
}

TEST_F(LauncherTest, EveryButtonAndMenuEntryShowsItsWindow)
{
    shell::VyreApp& vyre = start();
    struct Case {
        const char* control;
        bool isMenu;
        const char* window; // null: does nothing
    } cases[] = {
        {"VyreBtn", false, "Tavyre3dForm"},
        {"VyreEditorBtn", false, "TEditorForm"},
        {"VyreColorChoiceBtn", false, "TColorsForm"},
        {"TermitesBtn", false, "TTermitesForm"},
        {"AntsBtn", false, "TAntsForm"},
        {"GRFBtn", false, "TGRFForm"},
        {"Birds", false, "TAAABirdForm"},
        {"Fish", false, nullptr},
        {"TorsoBtn", false, "TDXTorsoForm"},
        {"ToolsBtn", false, nullptr},
        {"AboutBtn", false, "TAboutBoids"},
        {"Vyre1", true, "TVyreForm"},
        {"Edit1", true, "TEditorForm"},
        {"Colors1", true, "TColorsForm"},
        {"Mite1", true, "TTermitesForm"},
        {"Ant1", true, "TAntsForm"},
        {"GRF1", true, "TGRFForm"},
        {"Bird1", true, "TBirdDXForm"},
        {"Fish1", true, nullptr},
        {"Bod1", true, "TDXTorsoForm"},
        {"Tools1", true, "TATreeForm"},
        {"About1", true, "TAboutBoids"},
    };
    // Every visible form except the launcher is hidden first, so `shown` holds only what this one
    // control opened. Comparing against a one-element list also catches a control that opens two
    // windows.
    for (const Case& c : cases) {
        for (QWidget* w : visibleWindows())
            if (w != vyre.Launcher())
                w->hide();
        if (c.isMenu) {
            // Menu entries are QActions found by object name and triggered directly, while buttons
            // get a real mouse click.
            auto* action = vyre.Launcher()->findChild<QAction*>(c.control);
            ASSERT_NE(action, nullptr) << c.control;
            action->trigger();
        } else {
            auto* button = vyre.Launcher()->findChild<QToolButton*>(c.control);
            ASSERT_NE(button, nullptr) << c.control;
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QStringList shown;
        for (QWidget* w : visibleWindows())
            if (w != vyre.Launcher())
                shown << w->objectName();
        if (c.window)
            EXPECT_EQ(shown, QStringList{c.window}) << c.control;
        else
            EXPECT_TRUE(shown.isEmpty()) << c.control;
    }
    // The help controls are checked after the loop because they open a help topic instead of a
    // window; each opens topic 0 of Deruz.hlp.
    EXPECT_TRUE(fakes.help.opened.empty());
    QTest::mouseClick(vyre.Launcher()->findChild<QToolButton*>("HelpBtn"), Qt::LeftButton);
    vyre.Launcher()->findChild<QAction*>("Help1")->trigger();
    EXPECT_EQ(fakes.help.opened, (std::vector<std::pair<std::string, int>>{{"Deruz.hlp", 0}, {"Deruz.hlp", 0}}));
}

// Every simulation window has the one run bar, at the engine's own speed; the
// grass-rabbit-fox world has it in the window that shows the world. Windows
// that run nothing have none.
TEST_F(LauncherTest, EverySimulationWindowHasARunBarAtUnlimitedSpeed)
{
    shell::VyreApp& vyre = start();
    struct Case {
        const char* window;
        bool hasBar;
    } cases[] = {
        {"TVyreForm", true},    {"Tavyre3dForm", true}, {"TTermitesForm", true}, {"TAntsForm", true},
        {"TGSRShowForm", true}, {"TAAABirdForm", true}, {"TBirdDXForm", true},   {"TDXTorsoForm", true},
        {"TEditorForm", false}, {"TColorsForm", false}, {"TATreeForm", false},   {"TAboutBoids", false},
        {"TGRFForm", false},
    };
    for (const Case& c : cases) {
        platform::Form* form = vyre.windows.Find(c.window);
        ASSERT_NE(form, nullptr) << c.window;
        // findChildren searches recursively, so a bar nested inside panels is still found; exactly
        // one bar is required.
        const auto bars = form->findChildren<platform::RunBar*>();
        if (!c.hasBar) {
            EXPECT_TRUE(bars.isEmpty()) << c.window;
            continue;
        }
        ASSERT_EQ(bars.size(), 1) << c.window;
        EXPECT_EQ(bars[0]->objectName(), "RunBar");
        EXPECT_EQ(bars[0]->findChild<QSlider*>("RunBarSpeed")->value(), platform::RunBar::UnlimitedPosition)
            << c.window;
        for (const char* button : {"RunBarPauseBtn", "RunBarStepBtn"})
            EXPECT_NE(bars[0]->findChild<QToolButton*>(button), nullptr) << c.window << " " << button;
    }
}

TEST_F(LauncherTest, ButtonsHaveTheirPlacesAndHintsReachTheHintBar)
{
    shell::VyreApp& vyre = start();
    // Button x-positions are relative to their parent widget; heights are all 33.
    const std::pair<const char*, int> places[] = {
        {"VyreBtn", 0},       {"VyreEditorBtn", 34}, {"VyreColorChoiceBtn", 66},
        {"TermitesBtn", 100}, {"AntsBtn", 130},      {"GRFBtn", 162},
        {"Birds", 196},       {"Fish", 228},         {"TorsoBtn", 260},
        {"ToolsBtn", 294},    {"HelpBtn", 332},      {"AboutBtn", 364},
        {"ExitBtn", 394}};
    for (auto [name, x] : places) {
        auto* button = vyre.Launcher()->findChild<QToolButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->x(), x) << name;
        EXPECT_EQ(button->height(), 33) << name;
    }
    // ShowHintOf is static and takes the control; the hint then appears in the launcher's hint
    // bar, which HintText reads.
    platform::Form::ShowHintOf(vyre.Launcher()->findChild<QToolButton*>("AntsBtn"));
    EXPECT_EQ(vyre.Launcher()->HintText(), "3D Vants : Langton's Virtual Ants");
    platform::Form::ShowHintOf(vyre.Launcher()->findChild<QToolButton*>("ToolsBtn"));
    EXPECT_EQ(vyre.Launcher()->HintText(), "Object Texture Edit");
}

TEST_F(LauncherTest, ClosingTheLauncherEndsARunningLoopFirst)
{
    shell::VyreApp& vyre = start();
    vyre.windows.Find("TVyreForm")->ShowForm();
    vyre.windows.Find("TVyreForm")->move(333, 222);
    // A generation loop in a handler of the 2-D window, as its runs will be:
    // pump after each generation, stop when asked. The launcher is closed
    // from inside the loop, by an event.
    QTimer::singleShot(0, vyre.Launcher(), [&] { vyre.Launcher()->close(); });
    int generations = 0;
    platform::Pump& pump = fakes.pump;
    // The stop flag is cleared first, so a request left over from earlier cannot end the loop
    // before any event is processed.
    vyre.windows.Find("TVyreForm")->ClearStopRequest();
    // The cap of 100000 keeps a broken stop path from hanging the test; reaching it fails the
    // EXPECT_LT below.
    while (!vyre.windows.Find("TVyreForm")->StopRequested() && generations < 100000) {
        ++generations;
        // The fixture set this pump's onPump to QCoreApplication::processEvents, which is where
        // the queued close runs.
        pump.processPendingEvents();
    }
    EXPECT_TRUE(vyre.windows.Find("TVyreForm")->StopRequested());
    EXPECT_LT(generations, 100000);
    EXPECT_FALSE(vyre.windows.Find("TVyreForm")->isVisible());
    EXPECT_FALSE(vyre.Launcher()->isVisible());

    // The file is read after the close, so it holds what the shutdown wrote.
    std::ifstream in(optionsPath(), std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(bytes.size(), 1040u);
    // Reads a little-endian 32-bit word; for example, the bytes 77, 1, 0, 0 give 77 + 1*256 = 333.
    auto word = [&](int offset) {
        return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | bytes[offset + 3] << 24;
    };
    EXPECT_EQ(word(860), 333); // TVyreForm Left
    EXPECT_EQ(word(992), 222); // TVyreForm Top
}

TEST_F(LauncherTest, ExitButtonStopsEveryRunAndClosesOnce)
{
    shell::VyreApp& vyre = start();
    // Clearing the messages first lets the test show that Exit raises no box.
    fakes.dialogs.messages.clear();
    QTest::mouseClick(vyre.Launcher()->findChild<QToolButton*>("ExitBtn"), Qt::LeftButton);
    // Each listed window must have its stop flag set, even though none of them was shown or
    // running.
    for (const char* name : {"TVyreForm", "TGRFForm", "TBirdDXForm", "TTermitesForm", "TAntsForm", "TAAABirdForm"})
        EXPECT_TRUE(vyre.windows.Find(name)->StopRequested()) << name;
    EXPECT_FALSE(vyre.Launcher()->isVisible());
    EXPECT_TRUE(fakes.dialogs.messages.empty());
}

TEST_F(LauncherTest, ClosedWindowIsTheSameWindowWhenShownAgain)
{
    shell::VyreApp& vyre = start();
    // A QPointer turns null if its form is deleted, so checking it shows that a plain close only
    // hides the window.
    QPointer<platform::Form> termites = vyre.windows.Find("TTermitesForm");
    vyre.windows.Find("TTermitesForm")->ShowForm();
    vyre.windows.Find("TTermitesForm")->close();
    // Processes any deferred delete that the close posted, so the null check below is meaningful.
    QCoreApplication::processEvents();
    ASSERT_FALSE(termites.isNull());
    EXPECT_FALSE(termites->isVisible());
    QTest::mouseClick(vyre.Launcher()->findChild<QToolButton*>("TermitesBtn"), Qt::LeftButton);
    EXPECT_TRUE(termites->isVisible());
    // F1 opens the window's own help topic.
    QTest::keyClick(termites.data(), Qt::Key_F1);
    EXPECT_EQ(fakes.help.opened.back(), std::make_pair(std::string("Deruz.hlp"), 6000));

    // With AppClosing set, closing destroys the window; the program forgets it
    // and ends without deleting it a second time.
    vyre.context.options.settings.AppClosing = true;
    vyre.windows.Find("TAntsForm")->ShowForm();
    vyre.windows.Find("TAntsForm")->close();
    // Runs the pending deleteLater deletions now; afterwards Find must return null, which shows
    // the table dropped its pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(vyre.windows.Find("TAntsForm"), nullptr);
    // Destroying the program here runs its shutdown with TAntsForm already gone, so a second
    // delete would crash inside this test.
    app.reset();
}

// Records the order in which windows receive their close event.
class CloseRecorder : public QObject {
public:
    // Returns false so the close event still reaches the window; the recorder only watches.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            closed.push_back(watched->objectName().toStdString());
        return false;
    }
    std::vector<std::string> closed;
};

TEST_F(LauncherTest, TheTableCreatesEveryWindowOnceAndShutdownClosesThemInItsOrder)
{
    shell::VyreApp& vyre = start();
    const std::vector<app::WindowRow>& rows = vyre.windows.Rows();
    ASSERT_EQ(rows.size(), 19u);
    // Holds form pointers, so if two rows shared one form, the set would end up smaller than
    // rows.size().
    std::set<platform::Form*> distinct;
    for (const app::WindowRow& row : rows) {
        platform::Form* form = vyre.windows.Find(row.name);
        ASSERT_NE(form, nullptr) << row.name;
        distinct.insert(form);
        EXPECT_EQ(form->objectName().toStdString(), row.name);
        EXPECT_EQ(form->windowTitle(), row.caption) << row.name;
        // Right after start, only the launcher is visible.
        EXPECT_EQ(form->isVisible(), form == vyre.Launcher()) << row.name;
    }
    EXPECT_EQ(distinct.size(), rows.size());

    // Every window with a position pair is moved somewhere of its own.
    CloseRecorder recorder;
    std::map<std::string, QPoint> placed;
    int n = 0;
    for (const app::WindowRow& row : rows) {
        platform::Form* form = vyre.windows.Find(row.name);
        // The filter goes on every row, including rows without a place pair, so the recorded order
        // covers every window.
        form->installEventFilter(&recorder);
        if (!row.position)
            continue;
        ++n;
        form->ShowForm();
        // Places step by (11, 7) per positioned row, so each window gets its own point; the third
        // gets (133, 61).
        form->move(100 + 11 * n, 40 + 7 * n);
        // The test records pos() after the move instead of the requested point, in case the
        // platform adjusts it.
        placed[row.name] = form->pos();
    }
    vyre.Launcher()->close();

    // The launcher closes first; then the others in ascending close order.
    std::vector<std::string> expected{"TVyreMainForm"};
    // InCloseOrder supplies the expected order; the launcher is left out because its close event
    // comes first.
    for (platform::Form* form : vyre.windows.InCloseOrder())
        if (form != vyre.Launcher())
            expected.push_back(form->objectName().toStdString());
    EXPECT_EQ(recorder.closed, expected);
    // Entries 1 to 3 are the three windows closed right after the launcher.
    const std::vector<std::string> firstClosed(recorder.closed.begin() + 1, recorder.closed.begin() + 4);
    EXPECT_EQ(firstClosed, (std::vector<std::string>{"TAAABirdForm", "TBirdDXForm", "TFrenzyForm"}));
    for (const app::WindowRow& row : rows)
        EXPECT_FALSE(vyre.windows.Find(row.name)->isVisible()) << row.name;

    // Every position reached the options file.
    std::ifstream in(optionsPath(), std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(bytes.size(), 1040u);
    auto word = [&](int offset) {
        return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | bytes[offset + 3] << 24;
    };
    for (const app::WindowRow& row : rows) {
        if (!row.position)
            continue;
        const app::PositionSlot slot = *row.position;
        // Each row's own slot offsets are read, so this checks the table's pairs rather than fixed
        // numbers.
        EXPECT_EQ(QPoint(word(slot.leftOffset), word(slot.topOffset)), placed[row.name]) << row.name;
    }
}

TEST(SplashScreen, TitleTimerAndClick)
{
    auto* splash = new shell::TSplashScreen();
    QPointer<shell::TSplashScreen> guard = splash;
    // With 60000 as the second argument the splash is still open when clicked below, so its
    // deletion comes from the click.
    splash->SplashSet(5, 60000);
    auto* title = splash->findChild<QLabel*>("TitleLabel");
    EXPECT_EQ(title->text(), "Vyre");
    EXPECT_EQ(splash->findChild<QLabel*>("LoadingLabel")->text(), "loading...");
    splash->SplashSet(19, 60000);
    // Changing the first argument from 5 to 19 leaves the title unchanged.
    EXPECT_EQ(title->text(), "Vyre");
    EXPECT_EQ(splash->size(), QSize(297, 320));
    splash->show();
    QTest::mouseClick(splash, Qt::LeftButton);
    // Runs the deferred deletion that the click posted, after which the guard must be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());

    auto* timed = new shell::TSplashScreen();
    QPointer<shell::TSplashScreen> timedGuard = timed;
    // Given 50, this splash must go away on its own; nothing clicks it.
    timed->SplashSet(5, 50);
    timed->show();
    // QTRY_VERIFY_WITH_TIMEOUT keeps processing events while it waits, which lets the splash's
    // timer fire.
    QTRY_VERIFY_WITH_TIMEOUT(timedGuard.isNull(), 5000);
    EXPECT_TRUE(timedGuard.isNull());
}

// A program folder missing its models and pictures gives one box before the
// launcher, naming each missing file once, not one box per window.
TEST_F(LauncherTest, MissingFilesAtStartUpAreListedInOneBox)
{
    // This first start only creates deruz.pof, so the next start does not also report a missing
    // options file.
    start(); // the options file
    app.reset();
    // remove_all deletes the two files and the whole media folder alike.
    for (const char* name : {"Plumex.3ds", "GlsHunter.3ds", "media"})
        fs::remove_all(dir / name);
    fakes.dialogs.messages.clear();
    start();
    const std::vector<std::string> texts = fakes.dialogs.messageTexts();
    ASSERT_EQ(texts.size(), 1u) << testing::PrintToString(texts);
    // rfind with position 0 matches only at the start of the text, making this a starts-with test.
    EXPECT_EQ(texts[0].rfind("Some of the program's files are missing or cannot be read:", 0), 0u) << texts[0];
    EXPECT_NE(texts[0].find("Plumex.3ds"), std::string::npos) << texts[0];
    const std::size_t first = texts[0].find("Plumex.3ds file is missing");
    // Searching again from just after the first match must find nothing, so Plumex.3ds is named
    // only once.
    EXPECT_EQ(texts[0].find("Plumex.3ds file is missing", first + 1), std::string::npos) << texts[0];
}
