/*
 * Drives the run bar through its buttons, slider and keys while a session runs on a counting pump
 * and a fake clock. Each click or key press happens inside the pump callback, between generations.
 * The tests then check how many generations ran, what the held run saw and what the bar's labels
 * read.
 */
#include "platform/qt/run_bar.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <memory>

using platform::RunBar;
using platform::RunEnd;
using platform::RunHooks;
using platform::RunSession;
using platform::StepVerdict;

namespace {

// A window with a run bar over a session on a counting pump and a faked
// clock; the run's steps count themselves and take `stepMs` on the clock.
struct RunBarTest : ::testing::Test {
    testing_support::CountingPump pump;
    testing_support::InstantClock clock;
    // Members start in declaration order, so the session must come after the pump and clock it is
    // given.
    RunSession session{pump, clock};
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    // Likewise AddRunBar needs the window, so the window is declared first.
    RunBar* bar = platform::AddRunBar(*window, session, "generations");
    int steps = 0;
    // At 1 ms a step, an unlimited run reaches 1000 steps a second of fake clock.
    int stepMs = 1;

    template <typename T>
    T* find(const char* name)
    {
        auto* found = window->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void click(const char* name) { find<QToolButton>(name)->click(); }
    RunEnd run()
    {
        // The step never finishes, so each run here ends only when a pump callback asks for a
        // stop.
        return session.Run([this] {
            ++steps;
            clock.now += stepMs;
            return StepVerdict::Continue;
        });
    }
};

} // namespace

TEST_F(RunBarTest, PauseHoldsWithinOneGenerationStepMakesExactlyOneResumeRunsOn)
{
    std::vector<int> seen; // generations whenever the held run pumped
    int heldPumps = 0;
    pump.onPump = [&](int) {
        if (steps == 5 && !session.Paused()) {
            // Clicked within generation 5; returning keeps this pump from counting as a held one.
            click("RunBarPauseBtn");
            EXPECT_EQ(find<QToolButton>("RunBarPauseBtn")->text(), "Resume");
            return;
        }
        if (steps >= 20)
            session.RequestStop();
        if (!session.Held())
            return;
        seen.push_back(steps);
        ++heldPumps;
        // Held pumps 1 to 3 see 5, and the step at 3 gives generation 6, seen by pumps 4 to 6. The
        // step at 6 gives 7, seen by pumps 7 to 9, when the resume lets the run reach 20.
        if (heldPumps == 3 || heldPumps == 6)
            click("RunBarStepBtn");
        if (heldPumps == 9)
            click("RunBarPauseBtn"); // resume
    };
    EXPECT_EQ(run(), RunEnd::Stopped);
    EXPECT_EQ(steps, 20);
    EXPECT_EQ(seen, (std::vector<int>{5, 5, 5, 6, 6, 6, 7, 7, 7}));
    // Labels update on Refresh, so it is called before reading them after the run.
    bar->Refresh();
    EXPECT_EQ(find<QToolButton>("RunBarPauseBtn")->text(), "Pause");
    EXPECT_EQ(find<QLabel>("RunBarRate")->text(), "") << "no run, no rate";
}

TEST_F(RunBarTest, TheSpeedSliderCapsTheRateAndUnlimitedIsTheDefault)
{
    auto* speed = find<QSlider>("RunBarSpeed");
    EXPECT_EQ(speed->value(), RunBar::UnlimitedPosition) << "the system's own speed by default";
    EXPECT_EQ(find<QLabel>("RunBarSpeedText")->text(), "unlimited");
    struct Case {
        int position;
        double pace; // 0: unlimited
        const char* text;
    } cases[] = {
        {0, 1, "1 /s"},      {5, 3.2, "3.2 /s"},      {10, 10, "10 /s"},
        {23, 200, "200 /s"}, {40, 10000, "10000 /s"}, {RunBar::UnlimitedPosition, 0, "unlimited"},
    };
    for (const Case& c : cases) {
        // In these cases each ten positions multiply the pace by ten, with values between rounded:
        // 3.2 at 5 and 200 at 23.
        speed->setValue(c.position);
        EXPECT_DOUBLE_EQ(session.Pace(), c.pace) << c.position;
        EXPECT_EQ(find<QLabel>("RunBarSpeedText")->text().toStdString(), c.text) << c.position;
        // Ten seconds of a run whose steps take 1 ms.
        steps = 0;
        clock.now = 0;
        clock.slept = 0;
        pump.onPump = [&](int) {
            if (clock.now >= 10000 || steps >= 100000)
                session.RequestStop();
        };
        run();
        const double rate = steps / (static_cast<double>(clock.now) / 1000.0);
        // Paces of 1000 or more can't be met with 1 ms steps, so they run at the engine's own 1000
        // a second. The extra 0.2 gives slow paces room for part of a step.
        if (c.pace > 0 && c.pace < 1000) {
            EXPECT_NEAR(rate, c.pace, c.pace * 0.05 + 0.2) << c.position;
        } else {
            EXPECT_NEAR(rate, 1000, 50) << "the engine's own speed at " << c.position;
        }
        if (c.pace == 0) {
            EXPECT_EQ(clock.slept, 0) << "unlimited never waits";
        }
    }
}

// Whole numbers from 10 a second up, tenths below (a slow run is not "0").
TEST_F(RunBarTest, TheReadoutShowsTheRateAchieved)
{
    // 4 ms a step gives 250 a second, shown whole; 125 ms gives 8, below 10 so shown with a tenth;
    // 2000 ms gives 0.5. Each text begins with a space.
    const struct {
        int stepMs;
        std::string text;
    } cases[] = {{4, " 250 gen/s"}, {125, " 8.0 gen/s"}, {2000, " 0.5 gen/s"}};
    for (const auto& c : cases) {
        stepMs = c.stepMs;
        clock.now = 0;
        pump.onPump = [&](int) {
            if (clock.now >= 6000) {
                bar->Refresh();
                EXPECT_EQ(find<QLabel>("RunBarRate")->text().toStdString(), c.text) << c.stepMs << " ms a step";
                session.RequestStop();
            }
        };
        run();
    }
}

// A run that displays brings the readout up to date with each display (the
// faked pump lets no timer fire): the texts change with the picture.
TEST_F(RunBarTest, TheReadoutChangesWithTheRunsDisplays)
{
    stepMs = 4;
    int displays = 0;
    RunHooks hooks;
    hooks.Display = [&] { ++displays; };
    pump.onPump = [&](int) {
        if (clock.now >= 3000)
            session.RequestStop();
    };
    std::string shownAtEnd;
    // Read after each generation, so the last value kept is the readout at the run's end: 250 a
    // second at 4 ms a step.
    hooks.AfterGeneration = [&] { shownAtEnd = find<QLabel>("RunBarRate")->text().toStdString(); };
    session.Run(
        [this] {
            ++steps;
            clock.now += stepMs;
            return StepVerdict::Continue;
        },
        hooks);
    EXPECT_GT(displays, 10);
    EXPECT_EQ(shownAtEnd, " 250 gen/s");
}

TEST_F(RunBarTest, SpaceTogglesThePauseAndDotOrRightMakesASingleStep)
{
    window->show();
    // Key presses go to the active window, so it must be shown and active before the run starts.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::setActiveWindow(window.get());
    ASSERT_EQ(QApplication::activeWindow(), window.get());
    std::vector<int> seen;
    int heldPumps = 0;
    pump.onPump = [&](int) {
        if (steps == 2 && !session.Paused()) {
            QTest::keyClick(window.get(), Qt::Key_Space);
            EXPECT_TRUE(session.Paused());
            return;
        }
        if (session.Held()) {
            seen.push_back(steps);
            ++heldPumps;
            // Period and Right each give one generation, which yields the pairs 2,2 then 3,3 then
            // 4,4 in seen; Space at the sixth held pump resumes.
            if (heldPumps == 2)
                QTest::keyClick(window.get(), Qt::Key_Period);
            if (heldPumps == 4)
                QTest::keyClick(window.get(), Qt::Key_Right);
            if (heldPumps == 6)
                QTest::keyClick(window.get(), Qt::Key_Space);
        }
        if (steps >= 10)
            session.RequestStop();
    };
    run();
    EXPECT_EQ(steps, 10);
    EXPECT_EQ(seen, (std::vector<int>{2, 2, 3, 3, 4, 4}));
}
