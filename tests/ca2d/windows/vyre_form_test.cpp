#include "ca2d/automaton_run.h"
#include "ca2d/pattern_file.h"
#include "ca2d/picture.h"
#include "ca2d/windows/vyre_form.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <map>

using namespace ca2d;

namespace {

std::vector<uint8_t> GridBytes(GridShape shape, const std::vector<std::pair<int, int>>& live, uint8_t value = 1)
{
    std::vector<uint8_t> bytes(static_cast<std::size_t>(shape.CellCount()), 0);
    for (auto [x, y] : live)
        bytes[static_cast<std::size_t>(x) * shape.Height + y] = value;
    return bytes;
}

class VyreFormTest : public ca2d_test::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        form = std::make_unique<TVyreForm>(*context, platform::FormSpec{"Cellular Vyre"});
    }
    void TearDown() override
    {
        form.reset();
        WindowFixture::TearDown();
    }
    QPushButton* button(const char* name) { return form->findChild<QPushButton*>(name); }
    QAction* action(const char* name) { return form->findChild<QAction*>(name); }
    std::string panel() { return form->findChild<QLabel*>("Panel2")->text().toStdString(); }
    QLineEdit* numberEdit() { return form->findChild<QLineEdit*>("NumberEdit"); }
    std::string blinker(uint8_t value = 1)
    {
        return write("blinker.llf", GridBytes(Grid39x24, {{18, 12}, {19, 12}, {20, 12}}, value));
    }
    bool idle() { return button("POGeniBtn")->isEnabled() && button("POGeniBtn")->text() == "Genesis"; }

    std::unique_ptr<TVyreForm> form;
};

} // namespace

TEST_F(VyreFormTest, BlinkerRunsToItsSettledEndAndOffersBothSaves)
{
    const std::string in = blinker(7);
    const std::string start = (dir / "start.llf").string(), end = (dir / "end.llf").string();
    fakes.dialogs.openAnswers = {in};
    fakes.dialogs.questionAnswers = {true, true};
    fakes.dialogs.saveAnswers = {start, end};
    form->findChild<QAction*>("Walled1")->trigger();
    button("POGeniBtn")->click();

    ASSERT_EQ(fakes.dialogs.openRequests.size(), 1u);
    EXPECT_EQ(fakes.dialogs.openRequests[0].filter, "Vyre files|*.llf|Life patterns|*.rle;*.cells");
    EXPECT_EQ(fakes.dialogs.openRequests[0].folder, dir.string() + "/");
    EXPECT_EQ(fakes.dialogs.questions, (std::vector<std::string>{"Save the Beggining of Vyre values?",
                                                                 "Save the End of Vyre values into a file ?"}));
    ASSERT_EQ(fakes.dialogs.saveRequests.size(), 2u);
    EXPECT_EQ(fakes.dialogs.saveRequests[0].name, "RandomVyre.llf");
    EXPECT_EQ(fakes.dialogs.saveRequests[0].defaultExtension, "llf");
    EXPECT_EQ(fakes.dialogs.saveRequests[1].name, "NewVyre.llf");
    EXPECT_EQ(fakes.dialogs.saveRequests[1].filter, "Vyre files|*.llf");
    // The start keeps the file's bytes (7) in Walled mode; the end holds the
    // vertical phase of the third generation.
    EXPECT_EQ(ReadPatternFile(start, Grid39x24).Cells, GridBytes(Grid39x24, {{18, 12}, {19, 12}, {20, 12}}, 7));
    EXPECT_EQ(ReadPatternFile(end, Grid39x24).Cells, GridBytes(Grid39x24, {{19, 11}, {19, 12}, {19, 13}}));
    EXPECT_EQ(panel(), "Pixel Vyre:  Hamming:4 Cells:3");
    EXPECT_EQ(numberEdit()->text().toStdString(), "# 3 ");
    EXPECT_TRUE(idle());
    EXPECT_TRUE(button("POLeviBtn")->isEnabled());
    const Picture& picture = form->CurrentPicture();
    EXPECT_EQ(picture.At(19 * 10 + 5, 11 * 10 + 5), DefaultCellColours.Full);
    EXPECT_EQ(picture.At(18 * 10 + 5, 12 * 10 + 5), DefaultCellColours.Desolate);
}

TEST_F(VyreFormTest, MenuChoicesAreExclusiveAndEdgeModesToggle)
{
    action("Fredkin")->trigger();
    EXPECT_EQ(form->Selection(), Choice::Fredkin);
    EXPECT_FALSE(action("LargeVyre")->isChecked());
    action("LargeVyre")->trigger();
    action("LargeVyre")->trigger(); // a second click keeps it ticked
    EXPECT_EQ(form->Selection(), Choice::Large);
    int ticked = 0;
    for (const char* name : {"LargeVyre", "MediumVyre", "FullSmall", "FullPixel", "FullScreenPixels", "Fredkin", "kin",
                             "Directed", "Invasion", "StepChild", "BriansBrain", "Sporadic", "HodgePodge"})
        ticked += action(name)->isChecked();
    EXPECT_EQ(ticked, 1);

    EXPECT_EQ(form->CurrentEdgeMode(), EdgeMode::Torus);
    action("Torus1")->trigger();
    EXPECT_EQ(form->CurrentEdgeMode(), EdgeMode::None);
    EXPECT_FALSE(action("Torus1")->isChecked());
    action("Open1")->trigger();
    action("Walled1")->trigger();
    EXPECT_EQ(form->CurrentEdgeMode(), EdgeMode::Walled);
    EXPECT_FALSE(action("Open1")->isChecked());
}

TEST_F(VyreFormTest, LeviticusWithColourAndAnAlienRuleRunsAColouredLargeRun)
{
    action("BriansBrain")->trigger();
    action("ColorMyWorld")->trigger();
    fakes.dialogs.questionAnswers = {false, false};
    AtPump(5, [this] { button("POExBtn")->click(); });
    button("POLeviBtn")->click();
    EXPECT_TRUE(action("LargeVyre")->isChecked());
    EXPECT_FALSE(action("BriansBrain")->isChecked());
    ASSERT_FALSE(fakes.dialogs.questions.empty());
    EXPECT_EQ(fakes.dialogs.questions[0], "Save the Beggining of Vyre values?");
    EXPECT_EQ(form->CurrentPicture().Width(), 391);
    EXPECT_TRUE(idle());
}

TEST_F(VyreFormTest, FilesThatCannotStartARunSayWhyAndFreeTheButtons)
{
    struct Case {
        const char* choice;
        std::string file;
        std::string message;
    };
    const std::vector<Case> cases{
        {"LargeVyre", write("short.llf", std::vector<uint8_t>(10, 1)),
         "\"short.llf\" cannot start a run: too short: a run needs 936 bytes."},
        {"LargeVyre", write("big.lrf", std::vector<uint8_t>(14976, 0)),
         "\"big.lrf\" does not suit the chosen size or rule."},
        {"Sporadic", write("medium.lmf", std::vector<uint8_t>(3744, 0)),
         "\"medium.lmf\" cannot start a run: too short: a run needs 14976 bytes."},
        {"FullScreenPixels", write("junk.bmp", {'B', 'M', 0}),
         "\"junk.bmp\" cannot start a run: not a bitmap picture this program can read."},
    };
    for (const Case& c : cases) {
        fakes.dialogs.messages.clear();
        action(c.choice)->trigger();
        fakes.dialogs.openAnswers = {c.file};
        button("POGeniBtn")->click();
        EXPECT_EQ(fakes.dialogs.messageTexts(), std::vector<std::string>{c.message});
        EXPECT_TRUE(idle()) << c.file;
        EXPECT_FALSE(form->Running());
    }
    // A cancelled dialog frees the buttons too.
    fakes.dialogs.openAnswers = {std::nullopt};
    button("POGeniBtn")->click();
    EXPECT_TRUE(idle());
}

TEST_F(VyreFormTest, AFailedSaveIsReportedAndTheDialogueGoesOn)
{
    const std::string old = write("old.llf", std::vector<uint8_t>(936, 5));
    fakes.dialogs.openAnswers = {blinker()};
    fakes.dialogs.questionAnswers = {true, true};
    fakes.dialogs.saveAnswers = {(dir / "missing" / "a.llf").string(), old};
    button("POGeniBtn")->click();
    ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
    EXPECT_EQ(fakes.dialogs.messages[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(fakes.dialogs.messages[0].text.rfind("\"a.llf\" was not saved: ", 0), 0u);
    EXPECT_EQ(fakes.dialogs.questions.size(), 2u);
    EXPECT_EQ(std::filesystem::file_size(old), 936u);
    EXPECT_TRUE(idle());
}

TEST_F(VyreFormTest, SlowMotionPausesAfterEachPaintedCell)
{
    action("Slow1")->trigger();
    struct Case {
        const char* text;
        int64_t slept;
    };
    // Three generations of four changed cells each; a text that is no whole
    // number, or a negative one, is no pause.
    for (const Case& c : {Case{"200", 3 * 4 * 200}, Case{"-5", 0}, Case{"# 3 ", 0}}) {
        fakes.clock.slept = 0;
        numberEdit()->setText(c.text);
        fakes.dialogs.openAnswers = {blinker()};
        fakes.dialogs.questionAnswers = {false, false};
        button("POGeniBtn")->click();
        EXPECT_EQ(fakes.clock.slept, c.slept) << c.text;
    }
}

// In slow motion the scoreboard and the generation box tell the generation
// whose cells are being painted, from its first pause on.
TEST_F(VyreFormTest, SlowMotionShowsTheNewGenerationBeforePaintingItsCells)
{
    action("Slow1")->trigger();
    numberEdit()->setText("200");
    fakes.dialogs.openAnswers = {blinker()};
    fakes.dialogs.questionAnswers = {false, false};
    fakes.clock.slept = 0;
    std::string panelAtFirstPause, numberAtFirstPause;
    fakes.pump.onPump = [&](int) {
        QCoreApplication::processEvents();
        if (fakes.clock.slept > 0 && panelAtFirstPause.empty()) {
            panelAtFirstPause = panel();
            numberAtFirstPause = numberEdit()->text().toStdString();
        }
    };
    button("POGeniBtn")->click();
    // The blinker's first generation: two cells die, two are born, three live.
    EXPECT_EQ(panelAtFirstPause, "Pixel Vyre:  Hamming:4 Cells:3");
    EXPECT_EQ(numberAtFirstPause, "# 1 ");
}

// The window is as large as its picture and the rows above it: the scoreboard
// takes what room is left. So it is after a run, and after hiding it during a
// run of a larger picture.
TEST_F(VyreFormTest, TheWindowIsSizedToItsPicture)
{
    form->show();
    QWidget* picture = form->findChild<QWidget*>("Image1");
    // The rows above the picture (buttons and scoreboard, and any bar below
    // them) and the picture itself: nothing to the right or below.
    const auto fitsPicture = [&] {
        return form->size() ==
               QSize(picture->width(), picture->mapTo(form.get(), QPoint(0, 0)).y() + picture->height());
    };
    EXPECT_EQ(picture->size(), QSize(391, 241));
    EXPECT_TRUE(fitsPicture()) << form->width() << "x" << form->height();
    // The run bar and the stop rules are among those rows, as wide as the
    // picture.
    for (const char* name : {"RunBar", "StopRules"}) {
        QWidget* row = form->findChild<QWidget*>(name);
        ASSERT_NE(row, nullptr) << name;
        EXPECT_TRUE(row->isVisible()) << name;
        EXPECT_EQ(row->width(), picture->width()) << name;
        EXPECT_LE(row->mapTo(form.get(), QPoint(0, row->height())).y(), picture->mapTo(form.get(), QPoint(0, 0)).y())
            << name;
    }

    fakes.dialogs.openAnswers = {blinker()};
    fakes.dialogs.questionAnswers = {false, false};
    button("POGeniBtn")->click();
    EXPECT_TRUE(fitsPicture()) << form->width() << "x" << form->height();

    action("FullSmall")->trigger();
    fakes.dialogs.questionAnswers = {false, false};
    AtPump(3, [this] { form->hide(); });
    button("POLeviBtn")->click();
    QCoreApplication::processEvents();
    form->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(picture->size(), QSize(391, 241));
    EXPECT_TRUE(fitsPicture()) << form->width() << "x" << form->height();
}

// A blinker settles at generation 3. "Stop when settled" (ticked: the
// window's own rule) and the generation limit (empty: none) end it.
TEST_F(VyreFormTest, StopWhenSettledAndTheGenerationLimitEndTheRun)
{
    auto* settled = form->findChild<QCheckBox*>("StopWhenSettled");
    auto* limit = form->findChild<QLineEdit*>("GenerationLimit");
    ASSERT_NE(settled, nullptr);
    ASSERT_NE(limit, nullptr);
    EXPECT_TRUE(settled->isChecked());
    EXPECT_EQ(limit->text(), "");
    struct Case {
        bool stopWhenSettled;
        const char* limit;
        const char* lastGeneration;
    } cases[] = {
        {true, "", "# 3 "}, {true, "2", "# 2 "}, {true, "1", "# 1 "}, {false, "10", "# 10 "}, {false, " 7 ", "# 7 "},
    };
    for (const Case& c : cases) {
        settled->setChecked(c.stopWhenSettled);
        limit->setText(c.limit);
        fakes.dialogs.openAnswers = {blinker()};
        fakes.dialogs.questionAnswers = {false, false};
        button("POGeniBtn")->click();
        EXPECT_EQ(numberEdit()->text().toStdString(), c.lastGeneration) << c.stopWhenSettled << " " << c.limit;
        EXPECT_TRUE(idle());
    }
    EXPECT_TRUE(fakes.dataErrors.reports.empty());
}

TEST_F(VyreFormTest, AGenerationLimitThatIsNoWholeNumberAboveNoughtStartsNoRun)
{
    auto* limit = form->findChild<QLineEdit*>("GenerationLimit");
    for (const char* text : {"ten", "0", "-4", "3.5"}) {
        fakes.dataErrors.reports.clear();
        limit->setText(text);
        fakes.dialogs.openAnswers = {blinker()};
        button("POGeniBtn")->click();
        ASSERT_EQ(fakes.dataErrors.reports.size(), 1u) << text;
        EXPECT_EQ(fakes.dataErrors.reports[0].text, text);
        EXPECT_TRUE(idle()) << text;
        EXPECT_EQ(numberEdit()->text().toStdString(), "0") << "no run began with " << text;
        EXPECT_TRUE(fakes.dialogs.questions.empty()) << text;
    }
}

// Space holds the run after the generation it is in; "." makes one more.
TEST_F(VyreFormTest, TheRunBarKeysPauseAndStepTheRun)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QApplication::setActiveWindow(form.get());
    ASSERT_EQ(QApplication::activeWindow(), form.get());
    form->findChild<QCheckBox*>("StopWhenSettled")->setChecked(false);
    form->findChild<QLineEdit*>("GenerationLimit")->setText("50");
    const platform::RunSession& session = form->Session();
    // Generations made at the held pumps after Space (pressed while the fifth
    // was being made), then after ".".
    std::vector<int64_t> afterSpace, afterDot;
    fakes.pump.onPump = [&](int) {
        QCoreApplication::processEvents();
        if (session.Steps() == 4 && !session.Paused() && afterSpace.empty())
            QTest::keyClick(form.get(), Qt::Key_Space);
        if (!session.Held())
            return;
        auto& seen = afterSpace.size() < 5 ? afterSpace : afterDot;
        seen.push_back(session.Steps());
        if (afterSpace.size() == 5 && afterDot.empty())
            QTest::keyClick(form.get(), Qt::Key_Period);
        if (afterDot.size() == 5)
            QTest::keyClick(form.get(), Qt::Key_Space);
    };
    fakes.dialogs.openAnswers = {blinker()};
    fakes.dialogs.questionAnswers = {false, false};
    // The start button has the focus; the number box next to it must not
    // get it when the button is switched off (it would keep Space).
    button("POGeniBtn")->setFocus();
    button("POGeniBtn")->click();
    ASSERT_EQ(afterSpace.size(), 5u);
    ASSERT_EQ(afterDot.size(), 5u);
    EXPECT_EQ(afterSpace.back(), 5) << "the generation under way is finished, no more";
    EXPECT_EQ(afterDot.front(), 6) << "one step";
    EXPECT_EQ(afterDot.back(), 6) << "exactly one";
    EXPECT_EQ(numberEdit()->text().toStdString(), "# 50 ") << "Space resumed the run to its limit";
}

TEST_F(VyreFormTest, ExodusCutsTheSlowMotionPausesShort)
{
    action("Slow1")->trigger();
    numberEdit()->setText("200");
    action("FullPixel")->trigger();
    fakes.dialogs.questionAnswers = {false, false};
    // A soup changes about a thousand cells a generation: without the cut, one
    // generation would pause for minutes.
    AtPump(4, [this] { button("POExBtn")->click(); });
    button("POLeviBtn")->click();
    EXPECT_LE(fakes.clock.slept, 200);
    EXPECT_EQ(fakes.dialogs.questions.size(), 2u);
    EXPECT_TRUE(idle());
}

TEST_F(VyreFormTest, ImageSaveIsServedAtOnceWhenIdleAndAfterTheGenerationInARun)
{
    const std::string idlePicture = (dir / "idle.bmp").string();
    fakes.dialogs.saveAnswers = {idlePicture};
    action("SaveImage1")->trigger();
    ASSERT_TRUE(std::filesystem::exists(idlePicture));
    EXPECT_EQ(LoadBmpFile(idlePicture)->Width(), 391);

    // During a run: served after the generation in which it was asked for,
    // and not again later.
    const std::string runPicture = (dir / "run.bmp").string();
    fakes.dialogs.openAnswers = {blinker()};
    fakes.dialogs.questionAnswers = {false, false};
    fakes.dialogs.saveAnswers = {runPicture};
    AtPump(1, [this] { action("SaveImage1")->trigger(); });
    button("POGeniBtn")->click();
    EXPECT_EQ(fakes.dialogs.saveRequests.size(), 2u);
    EXPECT_EQ(fakes.dialogs.saveRequests[1].name, "NewVyre.bmp");
    const auto saved = LoadBmpFile(runPicture);
    ASSERT_TRUE(saved);
    // Saved after the first generation: the blinker stands upright.
    EXPECT_EQ(saved->At(19 * 10 + 5, 11 * 10 + 5), DefaultCellColours.Full);
}

TEST_F(VyreFormTest, ShutdownDuringARunEndsItWithoutTheDialogue)
{
    fakes.dialogs.openAnswers = {blinker()};
    AtPump(2, [this] { form->ReallyClose(); });
    button("POGeniBtn")->click(); // no question may be asked
    EXPECT_TRUE(fakes.dialogs.questions.empty());
    EXPECT_FALSE(form->Running());
}

TEST_F(VyreFormTest, PixelRunFromAPictureCountsGrowingCellsAndOffersThePicture)
{
    Picture bar(781, 481, DefaultCellColours.Desolate);
    for (int x = 399; x <= 401; ++x)
        bar.Set(x, 240, DefaultCellColours.Full);
    const std::string path = (dir / "bar.bmp").string();
    ASSERT_TRUE(SavePicture(path, bar));
    action("FullScreenPixels")->trigger();
    fakes.dialogs.openAnswers = {path};
    fakes.dialogs.questionAnswers = {true};
    const std::string end = (dir / "end.bmp").string();
    fakes.dialogs.saveAnswers = {end};
    button("POGeniBtn")->click();
    EXPECT_EQ(fakes.dialogs.openRequests[0].filter, "Vyre files|*.bmp|Life patterns|*.rle;*.cells");
    EXPECT_EQ(fakes.dialogs.questions, std::vector<std::string>{"Save the End of Vyre values into a file ?"});
    EXPECT_EQ(panel(), "Pixel Vyre:  Hamming:0 Cells:7");
    EXPECT_EQ(numberEdit()->text().toStdString(), "# 3 ");
    EXPECT_EQ(form->windowTitle().toStdString(), "Cellular Vyre");
    EXPECT_EQ(LoadBmpFile(end)->At(400, 239), DefaultCellColours.Full);
}

TEST_F(VyreFormTest, AlienMembersRunUntilExodusWithTheirOwnScoreboard)
{
    struct Case {
        const char* choice;
        std::vector<uint8_t> file;
        const char* name;
        const char* scoreboard;
    };
    const std::vector<Case> cases{
        {"Directed", GridBytes(Grid78x48, {{20, 20}}), "one.lmf", "Direct Vyre:  Hamming:"},
        {"Fredkin", GridBytes(Grid156x96, {{20, 20}}), "one.lrf", "Pixel Vyre:  Hamming:"},
        {"Invasion", GridBytes(Grid156x96, {{20, 20}}), "two.lrf", "Direct Vyre:  Hamming:"},
    };
    for (const Case& c : cases) {
        action(c.choice)->trigger();
        fakes.dialogs.openAnswers = {write(c.name, c.file)};
        AtPump(6, [this] { button("POExBtn")->click(); });
        button("POGeniBtn")->click();
        EXPECT_EQ(panel().rfind(c.scoreboard, 0), 0u) << c.choice << ": " << panel();
        EXPECT_TRUE(fakes.dialogs.questions.empty()); // alien members offer no saves
        EXPECT_TRUE(idle());
    }
}

TEST_F(VyreFormTest, AStartDuringARunWaitsUntilTheOldLoopHasEnded)
{
    const std::string file = blinker();
    fakes.dialogs.openAnswers = {file, file};
    fakes.dialogs.questionAnswers = {false, false, false, false};
    bool replaced = true;
    AtPump(2, [&] {
        // Exodus frees the buttons at once; a Genesis click now must not
        // start a second loop on top of the running one.
        button("POExBtn")->click();
        button("POGeniBtn")->click();
        EXPECT_EQ(fakes.dialogs.openRequests.size(), 1u);
        replaced = form->ReplacePicture(Picture(781, 481, Black)); // refused while running
    });
    button("POGeniBtn")->click();
    EXPECT_FALSE(replaced);
    EXPECT_EQ(fakes.dialogs.questions.size(), 2u); // the first run's dialogue came first
    QCoreApplication::processEvents();             // the waiting start
    EXPECT_EQ(fakes.dialogs.openRequests.size(), 2u);
    EXPECT_EQ(fakes.dialogs.questions.size(), 4u);
    EXPECT_EQ(numberEdit()->text().toStdString(), "# 3 ");
    EXPECT_TRUE(idle());
}

TEST_F(VyreFormTest, EveryMenuEntryStartsItsRunWithLeviticus)
{
    struct Case {
        const char* choice;
        bool fullScreen;
        int pictureWidth;
        const char* scoreboard;
        int questions; // end-of-run questions
    };
    const std::vector<Case> cases{
        {"LargeVyre", false, 391, "Pixel Vyre:  Hamming:", 2},
        {"MediumVyre", false, 391, "Pixel Vyre:  Hamming:", 2},
        {"FullSmall", false, 781, "Pixel Vyre:  Hamming:", 2},
        {"FullPixel", false, 781, "Pixel Vyre:  Hamming:", 2},
        {"FullScreenPixels", false, 781, "Pixel Vyre:  Hamming:0 Cells:", 1},
        {"BriansBrain", false, 391, "Pixel Vyre:  Hamming:", 0},
        {"BriansBrain", true, 781, "Direct Vyre:  Hamming:", 0},
        {"StepChild", false, 391, "Pixel Vyre:  Hamming:", 0},
        {"StepChild", true, 781, "Direct Vyre:  Hamming:", 0},
        {"Sporadic", false, 781, "Direct Vyre:  Hamming:", 0},
        {"Sporadic", true, 781, "Direct Vyre:  Hamming:", 0},
        {"HodgePodge", false, 391, "Pixel Vyre:  Hamming:", 0},
        {"HodgePodge", true, 781, "Direct Vyre:  Hamming:", 0},
        {"Fredkin", false, 391, "Pixel Vyre:  Hamming:", 0},
        {"Fredkin", true, 781, "Pixel Vyre:  Hamming:", 0},
        {"kin", false, 781, "Pixel Vyre:  Hamming:", 0},
        {"kin", true, 781, "Pixel Vyre:  Hamming:", 0},
        {"Directed", false, 391, "Direct Vyre:  Hamming:", 0},
        {"Directed", true, 781, "Pixel Vyre:  Hamming:", 0},
        {"Invasion", false, 391, "Direct Vyre:  Hamming:", 0},
        {"Invasion", true, 781, "Direct Vyre:  Hamming:", 0},
    };
    for (const Case& c : cases) {
        action(c.choice)->trigger();
        if (action("FullScreen")->isChecked() != c.fullScreen)
            action("FullScreen")->trigger();
        fakes.dialogs.questions.clear();
        fakes.dialogs.questionAnswers = {false, false};
        int width = 0;
        AtPump(8, [&] {
            width = form->CurrentPicture().Width();
            button("POExBtn")->click();
        });
        button("POLeviBtn")->click();
        const std::string what = std::string(c.choice) + (c.fullScreen ? " on" : " off");
        EXPECT_EQ(width, c.pictureWidth) << what;
        EXPECT_EQ(panel().rfind(c.scoreboard, 0), 0u) << what << ": " << panel();
        EXPECT_EQ(static_cast<int>(fakes.dialogs.questions.size()), c.questions) << what;
        EXPECT_TRUE(idle()) << what;
    }
}

TEST_F(VyreFormTest, PixelRunSlowStartStopsPumpingOnExodus)
{
    action("Slow1")->trigger();
    numberEdit()->setText("100000");
    action("FullScreenPixels")->trigger();
    fakes.dialogs.questionAnswers = {false};
    const int before = fakes.pump.calls;
    AtPump(3, [this] { button("POExBtn")->click(); });
    button("POLeviBtn")->click();
    EXPECT_LT(fakes.pump.calls - before, 20);
    EXPECT_EQ(fakes.dialogs.questions.size(), 1u);
    EXPECT_TRUE(idle());
}

TEST_F(VyreFormTest, ARunKeepsTheColoursItStartedWith)
{
    fakes.dialogs.openAnswers = {blinker()};
    fakes.dialogs.questionAnswers = {false, false};
    AtPump(1, [this] { context->options.settings.FullColor = 0x123456; });
    button("POGeniBtn")->click();
    EXPECT_EQ(form->CurrentPicture().At(19 * 10 + 5, 11 * 10 + 5), DefaultCellColours.Full);
    // The next run takes the new colour, on its low 24 bits only.
    context->options.settings.FullColor = 0xAB00FF00;
    fakes.dialogs.openAnswers = {blinker()};
    fakes.dialogs.questionAnswers = {false, false};
    button("POGeniBtn")->click();
    EXPECT_EQ(form->CurrentPicture().At(19 * 10 + 5, 11 * 10 + 5), 0x00FF00u);
}

TEST_F(VyreFormTest, LifePatternsStartInTheSelectedGridAndOfferTheirRule)
{
    auto text = [&](const char* name, const std::string& content) {
        return write(name, std::vector<uint8_t>(content.begin(), content.end()));
    };
    // A blinker in RLE, Medium selected: centred in 78 x 48, it settles; no rule question.
    action("MediumVyre")->trigger();
    fakes.dialogs.openAnswers = {text("blinker.rle", "#N Blinker\nx = 3, y = 1, rule = B3/S23\n3o!\n")};
    fakes.dialogs.questionAnswers = {false, false};
    button("POGeniBtn")->click();
    EXPECT_EQ(fakes.dialogs.questions, (std::vector<std::string>{"Save the Beginning of Vyre values?",
                                                                 "Save the End of Vyre values into a file ?"}));
    EXPECT_NE(panel().find("Cells:3"), std::string::npos);
    EXPECT_TRUE(idle());

    // A rule the window has under another entry is offered; No keeps the selection.
    fakes.dialogs.questions.clear();
    fakes.dialogs.openAnswers = {text("brain.rle", "x = 3, y = 1, rule = B2/S/C3\n3o!\n")};
    fakes.dialogs.questionAnswers = {false, false, false};
    button("POGeniBtn")->click();
    ASSERT_FALSE(fakes.dialogs.questions.empty());
    EXPECT_EQ(fakes.dialogs.questions[0], "The pattern's rule \"B2/S/C3\" is Brians Brain. Run it under that rule?");
    EXPECT_TRUE(action("MediumVyre")->isChecked());

    // A rule the window has not is named; a pattern larger than the grid is refused with its size.
    fakes.dialogs.questions.clear();
    action("LargeVyre")->trigger();
    fakes.dialogs.openAnswers = {
        text("wide.cells", "!HighLife? no, plain text has no rule\n" + std::string(40, 'O') + "\n")};
    button("POGeniBtn")->click();
    ASSERT_FALSE(fakes.dialogs.messages.empty());
    EXPECT_EQ(fakes.dialogs.messages.back().text,
              "\"wide.cells\" cannot start a run: the pattern is 40 x 1 cells, larger than the 39 x 24 grid.");
    EXPECT_TRUE(idle());
    fakes.dialogs.openAnswers = {text("high.rle", "x = 3, y = 1, rule = B36/S23\n3o!\n")};
    fakes.dialogs.questionAnswers = {false, false};
    button("POGeniBtn")->click();
    bool named = false;
    for (const auto& message : fakes.dialogs.messages)
        named = named ||
                message.text == "The pattern's rule \"B36/S23\" is none of the cellular window's rules; it is ignored.";
    EXPECT_TRUE(named);
}

TEST_F(VyreFormTest, GliderGunInRleRunsInTheCellularWindow)
{
    const std::string gun =
        "#N Gosper glider gun\nx = 36, y = 9, rule = B3/S23\n"
        "24bo$22bobo$12b2o6b2o12b2o$11bo3bo4b2o12b2o$2o8bo5bo3b2o$2o8bo3bob2o4b\n"
        "obo$10bo5bo7bo$11bo3bo$12b2o!\n";
    action("MediumVyre")->trigger();
    fakes.dialogs.openAnswers = {write("gun.rle", std::vector<uint8_t>(gun.begin(), gun.end()))};
    fakes.dialogs.questionAnswers = {false, false};
    // The gun never settles: Exodus after about 60 generations (one pump each).
    fakes.pump.onPump = [&](int calls) {
        if (calls == 60)
            button("POExBtn")->click();
    };
    form->show();
    button("POGeniBtn")->click();
    // By then two gliders have left the gun (36 + 2 x 5 cells) and none has come back round.
    const int generation = numberEdit()->text().mid(2).trimmed().toInt();
    EXPECT_GE(generation, 50);
    EXPECT_LT(generation, 70);
    const std::string score = panel();
    const int cells = std::stoi(score.substr(score.find("Cells:") + 6));
    EXPECT_GE(cells, 41);
    EXPECT_LE(cells, 56);
    if (const char* shots = std::getenv("VYRE_SCREENSHOT_DIR"))
        form->grab().save(QString::fromStdString(std::string(shots) + "/cellular-gun.png"));
}

// Each sample of the plot holds the live and changed cells of the generation
// it names: the same seeded random run without a window gives them.
TEST_F(VyreFormTest, ThePlotFollowsTheEnginesCountsOfTheSameSeededRun)
{
    form->show();
    action("Plot1")->trigger();
    auto* plot = form->findChild<platform::PlotPanel*>("PlotDock");
    ASSERT_TRUE(plot->isVisible());
    EXPECT_NE(context->options.settings.PlotsShown() & app::PlotBits::Cellular, 0);
    // Every pump takes 20 ms, so the run shows (and samples) generations on the way.
    fakes.pump.onPump = [this, pumps = 0](int) mutable {
        fakes.clock.now += 20;
        if (++pumps == 40)
            button("POExBtn")->click();
    };
    fakes.dialogs.questionAnswers = {false, false};
    button("POLeviBtn")->click();
    const platform::MinMaxHistory& history = plot->History();
    ASSERT_GE(history.Buckets(), 5u);
    ASSERT_EQ(history.SamplesPerBucket(), 1);

    platform::Random random(1);
    auto run = MakeRun(Member::Gaia, RunSettings{}, random);
    run->SeedRandom();
    run->Prepare();
    std::map<int64_t, std::pair<int64_t, int64_t>> counts{{run->Generation(), {run->LiveCount(), run->Hamming()}}};
    while (run->Generation() < plot->LastGeneration()) {
        run->Step();
        run->PaintPending();
        counts[run->Generation()] = {run->LiveCount(), run->Hamming()};
    }
    EXPECT_EQ(plot->FirstGeneration(0), 0);
    for (std::size_t b = 0; b < history.Buckets(); ++b) {
        const int64_t generation = plot->FirstGeneration(b);
        ASSERT_TRUE(counts.count(generation)) << generation;
        EXPECT_EQ(history.At(b, 0).low, counts[generation].first) << "generation " << generation;
        EXPECT_EQ(history.At(b, 1).low, counts[generation].second) << "generation " << generation;
    }
    EXPECT_EQ(plot->LastGeneration(), numberEdit()->text().remove('#').trimmed().toLongLong());
}

// Leviticus from a typed seed starts the same random world each time (the
// engine's own from that seed), and names the seed beside the box.
TEST_F(VyreFormTest, ASeedTypedInStartsTheSameRandomWorldAgain)
{
    form->show();
    auto run = [this](const char* seed) {
        form->findChild<QLineEdit*>("SeedEdit")->setText(seed);
        fakes.dialogs.questionAnswers = {false, false};
        AtPump(4, [this] { button("POExBtn")->click(); });
        button("POLeviBtn")->click();
        const Picture& p = form->CurrentPicture();
        const QImage image(reinterpret_cast<const uchar*>(p.Data()), p.Width(), p.Height(), p.BytesPerLine(),
                           QImage::Format_RGB32);
        return std::make_pair(form->findChild<QLabel*>("LastSeedLabel")->text(), image.copy());
    };
    const auto first = run("5");
    EXPECT_EQ(first.first, "5");
    EXPECT_EQ(run("5"), first);
    const auto other = run("6");
    EXPECT_EQ(other.first, "6");
    EXPECT_NE(other.second, first.second);

    platform::Random random(5);
    auto engine = MakeRun(Member::Gaia, RunSettings{}, random);
    engine->SeedRandom();
    engine->Prepare();
    run("5");
    auto* plot = form->findChild<platform::PlotPanel*>("PlotDock");
    ASSERT_GE(plot->History().Buckets(), 1u);
    EXPECT_EQ(plot->FirstGeneration(0), 0);
    EXPECT_EQ(plot->History().At(0, 0).low, engine->LiveCount());

    form->findChild<QLineEdit*>("SeedEdit")->setText("five");
    fakes.dialogs.messages.clear();
    const int pumps = fakes.pump.calls;
    button("POLeviBtn")->click();
    EXPECT_EQ(fakes.pump.calls, pumps) << "no run";
    EXPECT_EQ(form->findChild<QLabel*>("LastSeedLabel")->text(), "5");
    ASSERT_EQ(fakes.dialogs.messageTexts().size(), 1u);
    EXPECT_NE(fakes.dialogs.messageTexts()[0].find("is not a whole number"), std::string::npos);
}

// The window redraws only the parts of the picture painted since its last
// display: what reaches the screen is the whole picture all the same, after a
// run at full speed and after one in slow motion (one cell at a time).
TEST_F(VyreFormTest, TheScreenShowsTheWholePictureThoughOnlyChangedPartsAreRedrawn)
{
    action("MediumVyre")->trigger();
    form->findChild<QCheckBox*>("StopWhenSettled")->setChecked(false); // the counts repeat at once
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Two gliders and a blinker on a torus: most of the picture never changes.
    const std::string file = write("sparse.lmf", GridBytes(Grid78x48, {{2, 1},
                                                                       {3, 2},
                                                                       {1, 3},
                                                                       {2, 3},
                                                                       {3, 3},
                                                                       {40, 20},
                                                                       {41, 21},
                                                                       {39, 22},
                                                                       {40, 22},
                                                                       {41, 22},
                                                                       {60, 40},
                                                                       {61, 40},
                                                                       {62, 40}}));
    struct Case {
        const char* name;
        bool slow;
        int pumps;
    };
    for (const Case& c : {Case{"full speed", false, 90}, Case{"slow motion", true, 600}}) {
        SCOPED_TRACE(c.name);
        if (action("Slow1")->isChecked() != c.slow)
            action("Slow1")->trigger();
        numberEdit()->setText("1");
        fakes.dialogs.openAnswers = {file};
        fakes.dialogs.questionAnswers = {false, false};
        // Every pump takes 5 ms: a display every few generations.
        fakes.pump.onPump = [this, stopAt = c.pumps, pumps = 0](int) mutable {
            fakes.clock.now += 5;
            QCoreApplication::processEvents();
            if (++pumps == stopAt)
                button("POExBtn")->click();
        };
        button("POGeniBtn")->click();
        ASSERT_TRUE(idle());
        ASSERT_GE(numberEdit()->text().mid(2).trimmed().toInt(), 8);
        QTest::qWait(100); // the last display reaches the screen

        auto* image = form->findChild<QWidget*>("Image1");
        const Picture& picture = form->CurrentPicture();
        const QPoint at = image->mapTo(form.get(), QPoint(0, 0));
        // The screen is read back as it is: a window of a test running beside
        // this one on the same display may lie over it for a moment, so the
        // window is raised and read again before a difference counts.
        int wrong = -1;
        for (int attempt = 0; attempt < 5 && wrong != 0; ++attempt) {
            if (attempt > 0) {
                form->raise();
                QTest::qWait(200);
            }
            const QImage screen = form->screen()
                                      ->grabWindow(form->winId(), at.x(), at.y(), picture.Width(), picture.Height())
                                      .toImage()
                                      .convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(screen.size(), QSize(picture.Width(), picture.Height()));
            wrong = 0;
            for (int y = 0; y < picture.Height(); ++y)
                for (int x = 0; x < picture.Width(); ++x)
                    wrong += (screen.pixel(x, y) & 0xFFFFFFu) != (picture.Word(x, y) & 0xFFFFFFu);
        }
        EXPECT_EQ(wrong, 0) << "pixels on the screen that differ from the picture";
    }
}

// The picture is drawn during the display, so the run loop sees what drawing
// costs: when the screen is slow to take a picture, the window draws at most
// a ninth of the run's time and the generations go on at nearly the engine's
// pace; when it is quick, the picture follows every display interval.
TEST_F(VyreFormTest, DrawingTakesAtMostANinthOfTheRunWhenTheScreenIsSlow)
{
    form->findChild<QCheckBox*>("StopWhenSettled")->setChecked(false);
    form->findChild<QLineEdit*>("GenerationLimit")->setText("600");
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QWidget* image = form->findChild<QWidget*>("Image1");

    // Drawing the picture takes `drawMs` by the run's clock; a generation 1 ms.
    struct PaintClock : QObject {
        testing_support::InstantClock* clock = nullptr;
        int drawMs = 0;
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) {
                clock->now += drawMs;
                ++paints;
            }
            return false;
        }
    } paintClock;
    paintClock.clock = &fakes.clock;
    image->installEventFilter(&paintClock);
    fakes.pump.onPump = [this](int) {
        fakes.clock.now += 1;
        QCoreApplication::processEvents();
    };
    struct Case {
        int drawMs;
        int fewestPaints; // over the run's 600 ms of generations
        int mostPaints;
    };
    for (const Case& c : {Case{0, 25, 45}, Case{10, 4, 11}}) {
        paintClock.drawMs = c.drawMs;
        paintClock.paints = 0;
        fakes.dialogs.openAnswers = {blinker()};
        fakes.dialogs.questionAnswers = {false, false};
        const int64_t start = fakes.clock.now;
        button("POGeniBtn")->click();
        ASSERT_EQ(numberEdit()->text().toStdString(), "# 600 ");
        const int64_t drawn = int64_t{paintClock.paints} * c.drawMs;
        const int64_t total = fakes.clock.now - start;
        EXPECT_GE(paintClock.paints, c.fewestPaints) << c.drawMs;
        EXPECT_LE(paintClock.paints, c.mostPaints) << c.drawMs;
        // A ninth, give or take the first picture and the last one.
        EXPECT_LE(drawn, total / 9 + 2 * c.drawMs) << c.drawMs << " ms a picture, " << paintClock.paints << " pictures";
    }
    image->removeEventFilter(&paintClock);
}

// A new scoreboard text at every display does not have the window laid out
// again: a run of dozens of displays lays it out a few times at most (its
// start and end).
TEST_F(VyreFormTest, NewScoreboardTextsDoNotLayOutTheWindowAgain)
{
    form->findChild<QCheckBox*>("StopWhenSettled")->setChecked(false);
    form->findChild<QLineEdit*>("GenerationLimit")->setText("600");
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    struct LayoutCount : QObject {
        int layouts = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            layouts += event->type() == QEvent::LayoutRequest;
            return false;
        }
    } count;
    std::vector<std::string> scores;
    fakes.pump.onPump = [&](int) {
        fakes.clock.now += 1; // a generation a millisecond: a display every 16
        QCoreApplication::processEvents();
        if (scores.empty() || scores.back() != panel())
            scores.push_back(panel());
    };
    form->findChild<QLineEdit*>("SeedEdit")->setText("5"); // a soup whose counts change
    fakes.dialogs.questionAnswers = {false, false};
    form->installEventFilter(&count);
    button("POLeviBtn")->click();
    form->removeEventFilter(&count);
    fakes.pump.onPump = nullptr; // it reads this test's locals
    ASSERT_EQ(numberEdit()->text().toStdString(), "# 600 ");
    EXPECT_GE(scores.size(), 5u) << "the scoreboard changed during the run";
    EXPECT_LE(count.layouts, 4);
}
