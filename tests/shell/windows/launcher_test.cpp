#include "ca2d/windows/vyre_form.h"
#include "creatures/windows/ants_form.h"
#include "creatures/windows/grf_form.h"
#include "creatures/windows/termites_form.h"
#include "flock25d/windows/bird_dx_form.h"
#include "flock3d/windows/bird_form.h"
#include "platform/pump.h"
#include "shell/windows/splash_screen.h"
#include "shell/windows/vyre_app.h"
#include "shell/windows/vyre_main_form.h"
#include "support/fakes.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using shell::FormId;

namespace {

// One program instance on a temporary program folder, with scripted dialogs
// and a pump that really lets Qt process events.
class LauncherTest : public testing_support::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        fakes.pump.onPump = [](int) { QCoreApplication::processEvents(); };
        services = fakes.services();
    }
    void TearDown() override
    {
        closeSplash();
        app.reset();
        TempFolderTest::TearDown();
    }

    shell::VyreApp& start()
    {
        closeSplash();
        app.reset();
        app = std::make_unique<shell::VyreApp>(dir.string() + "/", services);
        app->Start();
        return *app;
    }
    void closeSplash()
    {
        if (app && app->VyreMainForm && app->VyreMainForm->Splash())
            app->VyreMainForm->Splash()->close();
    }
    std::string optionsPath() const { return (dir / "deruz.pof").string(); }
    QWidgetList visibleWindows() const
    {
        QWidgetList visible;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && qobject_cast<platform::Form*>(w))
                visible << w;
        return visible;
    }

    testing_support::FakeServices fakes;
    platform::Services services;
    std::unique_ptr<shell::VyreApp> app;
};

} // namespace

TEST_F(LauncherTest, FirstStartCreatesTheFileAndSecondStartShowsTheBanner)
{
    shell::VyreApp& first = start();
    EXPECT_EQ(fakes.dialogs.messageTexts(), std::vector<std::string>{"Vyre.pof Does NOT Exist"});
    EXPECT_EQ(fs::file_size(optionsPath()), 1040u);
    EXPECT_EQ(first.VyreMainForm->pos(), QPoint(10, 10));
    EXPECT_EQ(first.VyreMainForm->HintText(), "Vyre Hints");
    EXPECT_EQ(first.VyreMainForm->windowTitle(), "Vyre");
    EXPECT_EQ(first.options.settings.PatternDir, dir.string() + "/");
    ASSERT_NE(first.ruleTable, nullptr);
    EXPECT_EQ(first.ruleTable->EntriesPerRow(), 26);

    fakes.dialogs.messages.clear();
    shell::VyreApp& second = start();
    EXPECT_TRUE(fakes.dialogs.messages.empty());
    EXPECT_EQ(second.VyreMainForm->HintText().toStdString(), shell::FixedBanner);
}

TEST_F(LauncherTest, WindowsReopenWhereTheyWereAfterARestart)
{
    shell::VyreApp& first = start();
    first.TermitesForm->ShowForm();
    first.TermitesForm->move(210, 150);
    first.VyreForm->ShowForm();
    first.VyreForm->move(300, 220);
    first.VyreMainForm->move(40, 30);
    first.VyreMainForm->close();
    EXPECT_FALSE(first.TermitesForm->isVisible());

    shell::VyreApp& second = start();
    EXPECT_EQ(second.TermitesForm->pos(), QPoint(210, 150));
    EXPECT_EQ(second.VyreForm->pos(), QPoint(300, 220));
    EXPECT_EQ(second.VyreMainForm->pos(), QPoint(40, 30));
}

TEST_F(LauncherTest, EveryButtonAndMenuEntryShowsItsWindow)
{
    shell::VyreApp& vyre = start();
    struct Case {
        const char* control;
        bool isMenu;
        const char* window; // null: does nothing
    } cases[] = {
        {"VyreBtn", false, "Tavyre3dForm"},       {"VyreEditorBtn", false, "TEditorForm"},
        {"VyreColorChoiceBtn", false, "TColorsForm"}, {"TermitesBtn", false, "TTermitesForm"},
        {"AntsBtn", false, "TAntsForm"},         {"GRFBtn", false, "TGRFForm"},
        {"Birds", false, "TAAABirdForm"},        {"Fish", false, nullptr},
        {"TorsoBtn", false, "TDXTorsoForm"},     {"ToolsBtn", false, nullptr},
        {"AboutBtn", false, "TAboutBoids"},      {"Vyre1", true, "TVyreForm"},
        {"Edit1", true, "TEditorForm"},          {"Colors1", true, "TColorsForm"},
        {"Mite1", true, "TTermitesForm"},        {"Ant1", true, "TAntsForm"},
        {"GRF1", true, "TGRFForm"},              {"Bird1", true, "TBirdDXForm"},
        {"Fish1", true, nullptr},                {"Bod1", true, "TDXTorsoForm"},
        {"Tools1", true, "TATreeForm"},          {"About1", true, "TAboutBoids"},
    };
    for (const Case& c : cases) {
        for (QWidget* w : visibleWindows())
            if (w != vyre.VyreMainForm)
                w->hide();
        if (c.isMenu) {
            auto* action = vyre.VyreMainForm->findChild<QAction*>(c.control);
            ASSERT_NE(action, nullptr) << c.control;
            action->trigger();
        } else {
            auto* button = vyre.VyreMainForm->findChild<QToolButton*>(c.control);
            ASSERT_NE(button, nullptr) << c.control;
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QStringList shown;
        for (QWidget* w : visibleWindows())
            if (w != vyre.VyreMainForm)
                shown << w->objectName();
        if (c.window)
            EXPECT_EQ(shown, QStringList{c.window}) << c.control;
        else
            EXPECT_TRUE(shown.isEmpty()) << c.control;
    }
    EXPECT_TRUE(fakes.help.opened.empty());
    QTest::mouseClick(vyre.VyreMainForm->findChild<QToolButton*>("HelpBtn"), Qt::LeftButton);
    vyre.VyreMainForm->findChild<QAction*>("Help1")->trigger();
    EXPECT_EQ(fakes.help.opened, (std::vector<std::pair<std::string, int>>{{"Deruz.hlp", 0}, {"Deruz.hlp", 0}}));
}

TEST_F(LauncherTest, ButtonsHaveTheirPlacesAndHintsReachTheHintBar)
{
    shell::VyreApp& vyre = start();
    const std::pair<const char*, int> places[] = {
        {"VyreBtn", 0},   {"VyreEditorBtn", 34}, {"VyreColorChoiceBtn", 66}, {"TermitesBtn", 100},
        {"AntsBtn", 130}, {"GRFBtn", 162},       {"Birds", 196},              {"Fish", 228},
        {"TorsoBtn", 260}, {"ToolsBtn", 294},    {"HelpBtn", 332},            {"AboutBtn", 364},
        {"ExitBtn", 394}};
    for (auto [name, x] : places) {
        auto* button = vyre.VyreMainForm->findChild<QToolButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->x(), x) << name;
        EXPECT_EQ(button->height(), 33) << name;
    }
    platform::Form::ShowHintOf(vyre.VyreMainForm->findChild<QToolButton*>("AntsBtn"));
    EXPECT_EQ(vyre.VyreMainForm->HintText(), "3D Vants : Langton's Virtual Ants");
    platform::Form::ShowHintOf(vyre.VyreMainForm->findChild<QToolButton*>("ToolsBtn"));
    EXPECT_EQ(vyre.VyreMainForm->HintText(), "Object Texture Edit");
}

TEST_F(LauncherTest, ClosingTheLauncherEndsARunningLoopFirst)
{
    shell::VyreApp& vyre = start();
    vyre.VyreForm->ShowForm();
    vyre.VyreForm->move(333, 222);
    // A generation loop in a handler of the 2-D window, as its runs will be:
    // pump after each generation, stop when asked. The launcher is closed
    // from inside the loop, by an event.
    QTimer::singleShot(0, vyre.VyreMainForm, [&] { vyre.VyreMainForm->close(); });
    int generations = 0;
    platform::Pump& pump = *services.pump;
    vyre.VyreForm->StopRequest = false;
    while (!vyre.VyreForm->StopRequest && generations < 100000) {
        ++generations;
        pump.processPendingEvents();
    }
    EXPECT_TRUE(vyre.VyreForm->StopRequest);
    EXPECT_LT(generations, 100000);
    EXPECT_FALSE(vyre.VyreForm->isVisible());
    EXPECT_FALSE(vyre.VyreMainForm->isVisible());

    std::ifstream in(optionsPath(), std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(bytes.size(), 1040u);
    auto word = [&](int offset) {
        return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | bytes[offset + 3] << 24;
    };
    EXPECT_EQ(word(860), 333); // TVyreForm Left
    EXPECT_EQ(word(992), 222); // TVyreForm Top
}

TEST_F(LauncherTest, ExitButtonStopsEveryRunAndClosesOnce)
{
    shell::VyreApp& vyre = start();
    vyre.GRFForm->Running = true;
    fakes.dialogs.messages.clear();
    QTest::mouseClick(vyre.VyreMainForm->findChild<QToolButton*>("ExitBtn"), Qt::LeftButton);
    EXPECT_TRUE(vyre.VyreForm->StopRequest);
    EXPECT_FALSE(vyre.GRFForm->Running);
    EXPECT_TRUE(vyre.BirdDXForm->StopRequest);
    EXPECT_TRUE(vyre.TermitesForm->StopRequest);
    EXPECT_TRUE(vyre.AntsForm->StopRequest);
    EXPECT_TRUE(vyre.AAABirdForm->Closing);
    EXPECT_FALSE(vyre.VyreMainForm->isVisible());
    EXPECT_TRUE(fakes.dialogs.messages.empty());
}

TEST_F(LauncherTest, ClosedWindowIsTheSameWindowWhenShownAgain)
{
    shell::VyreApp& vyre = start();
    QPointer<platform::Form> termites = vyre.TermitesForm.data();
    vyre.TermitesForm->ShowForm();
    vyre.TermitesForm->close();
    QCoreApplication::processEvents();
    ASSERT_FALSE(termites.isNull());
    EXPECT_FALSE(termites->isVisible());
    QTest::mouseClick(vyre.VyreMainForm->findChild<QToolButton*>("TermitesBtn"), Qt::LeftButton);
    EXPECT_TRUE(termites->isVisible());
    // F1 opens the window's own help topic.
    QTest::keyClick(termites.data(), Qt::Key_F1);
    EXPECT_EQ(fakes.help.opened.back(), std::make_pair(std::string("Deruz.hlp"), 6000));

    // With AppClosing set, closing destroys the window; the program forgets it
    // and ends without deleting it a second time.
    vyre.options.settings.AppClosing = true;
    vyre.AntsForm->ShowForm();
    vyre.AntsForm->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vyre.AntsForm.isNull());
    app.reset();
}

TEST(SplashScreen, TitleTimerAndClick)
{
    auto* splash = new shell::TSplashScreen();
    QPointer<shell::TSplashScreen> guard = splash;
    splash->SplashSet(5, 60000);
    auto* title = splash->findChild<QLabel*>("TitleLabel");
    EXPECT_EQ(title->text(), "Vyre");
    EXPECT_EQ(splash->findChild<QLabel*>("LoadingLabel")->text(), "loading...");
    splash->SplashSet(19, 60000);
    EXPECT_EQ(title->text(), "Vyre");
    EXPECT_EQ(splash->size(), QSize(297, 320));
    splash->show();
    QTest::mouseClick(splash, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());

    auto* timed = new shell::TSplashScreen();
    QPointer<shell::TSplashScreen> timedGuard = timed;
    timed->SplashSet(5, 50);
    timed->show();
    QTRY_VERIFY_WITH_TIMEOUT(timedGuard.isNull(), 5000);
    EXPECT_TRUE(timedGuard.isNull());
}
