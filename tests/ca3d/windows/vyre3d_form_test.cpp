/*
 * Drives the 3D viewer window, its rules dialog and its pattern browser as the program wires them
 * together. The fixture registers all three in a window table and creates them against one app
 * context rooted in a temp folder, and each test then reaches widgets by their object names. Runs
 * are synchronous calls such as ShowDown, so anything a user would do during a run is scripted in
 * the fake pump callback, keyed on its call count. Results are read back from status panels, saved
 * cube files, the scene's cube count and screenshots. For the plot and seed checks they are also
 * compared with a Universe3D stepped by hand from the same seed.
 */
#include "ca3d/rules.h"
#include "ca3d/windows/universes_form.h"
#include "ca3d/windows/vyre3d_form.h"
#include "ca3d/windows/vyre_files_form.h"
#include "platform/atomic_file.h"
#include "scene/gl/viewer.h"
#include "support/fakes.h"
#include "support/qt/window_rows.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace ca3d;

namespace {

// A flat 2 x 2 block: under 23/3 each of its cells has three neighbours and
// nothing around it is born, so it stands still and the run settles after
// its third generation.
const char* BlockLif = "#Life 1.05\n#D still block\n#P 0 0\n**\n**\n";

class Viewer3D : public testing_support::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        context = std::make_unique<app::AppContext>(dir.string() + "/", fakes.services());
        context->options.settings.PatternDir = dir.string() + "/";
        // FullColor green is what the picture, pick and volume tests later look for, as green
        // pixels and as "Green:255".
        context->options.settings.FullColor = 0x00FF00;
        // SlowDown3D starts at 427 so the close test can tell that the typed 50 replaced it.
        context->options.settings.SlowDown3D() = 427;
        // MaxRandomCells3D starts at 1000 so a rejected entry can be seen to leave it unchanged.
        context->options.settings.MaxRandomCells3D() = 1000;
        context->ruleTable = std::make_unique<RuleTable>(26);
        // The three windows find each other through their table.
        table.Add(testing_support::TestRow<Tavyre3dForm>("Tavyre3dForm", {"Vyre 3D Cells", nullptr, nullptr, 1800}));
        table.Add(testing_support::TestRow<TaUniversesForm>("TaUniversesForm",
                                                            {"3D Universe Rules", nullptr, nullptr, 1856}));
        table.Add(
            testing_support::TestRow<TVyreFilesForm>("TVyreFilesForm", {"Vyre Files:  *.lif", nullptr, nullptr, 2001}));
        // CreateAll builds every registered row before the Get calls, which hand back the created
        // windows by their type.
        table.CreateAll(*context);
        viewer = table.Get<Tavyre3dForm>();
        rules = table.Get<TaUniversesForm>();
        browser = table.Get<TVyreFilesForm>();
        viewer->resize(500, 400);
    }
    void TearDown() override
    {
        // The windows are built against *context, so they are destroyed before the context is
        // released.
        table.DestroyAll();
        context.reset();
        TempFolderTest::TearDown();
    }
    void Show()
    {
        viewer->show();
        // Waiting for exposure gives the viewer its real size before tests project points onto it
        // or grab screenshots.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
    }
    std::string Lif(const std::string& name, const char* text) const
    {
        const std::string path = (dir / name).string();
        // The unnamed stream is flushed and closed at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(path) << text;
        return path;
    }
    template <class T>
    T* find(QObject* in, const char* name) const
    {
        // A missing name fails the test with that name in the message, but null is still returned
        // to the caller.
        T* widget = in->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // In the tests below, panel 0 holds the rule text and panel 1 the run status line.
    QString Panel(int i) const { return find<QLabel>(viewer, i ? "StatusPanel1" : "StatusPanel0")->text(); }
    std::vector<uint8_t> Read(const std::string& path) const
    {
        std::vector<uint8_t> bytes;
        platform::readWholeFile(path, bytes);
        return bytes;
    }
    // Flattens [i][j][k] in an s-sided cube with i varying slowest, e.g. At(4, 5, 4) = (4 * 10 +
    // 5) * 10 + 4 = 454, so a 10-sided cube is 1000 bytes.
    static std::size_t At(int i, int j, int k, int s = 10)
    {
        return (std::size_t(i) * s + std::size_t(j)) * s + std::size_t(k);
    }
    // The rectangle is far larger than any universe, so this counts every cube in the scene's
    // batch.
    int ShownCubes() const { return viewer->SceneViewer()->CountIn(-1e6, -1e6, 1e6, 1e6); }

    testing_support::FakeServices fakes;
    std::unique_ptr<app::AppContext> context;
    app::WindowTable table;
    Tavyre3dForm* viewer = nullptr;
    TaUniversesForm* rules = nullptr;
    TVyreFilesForm* browser = nullptr;
};

TEST_F(Viewer3D, LoadsASmallLifRunsToItsEndAndSavesBothCubes)
{
    Show();
    // With both save boxes ticked, the run asks for two file names, answered in order from
    // saveAnswers: start first, end second.
    find<QCheckBox>(viewer, "SaveStartCB")->setChecked(true);
    find<QCheckBox>(viewer, "SaveEndCB")->setChecked(true);
    const std::string start = (dir / "start.l01").string(), end = (dir / "end.l01").string();
    fakes.dialogs.saveAnswers = {start, end};
    // ShowDown loads the file and runs it to its end before returning, so every check below sees
    // the finished run.
    viewer->ShowDown(Lif("Block.lif", BlockLif));

    EXPECT_FALSE(viewer->Running());
    EXPECT_EQ(viewer->windowTitle(), "Vyre: Block.lif");
    EXPECT_EQ(Panel(1), "Pixel Vyre:  Hamming:0 Cells:4 Cycle # 3 ");
    EXPECT_EQ(Panel(0), "23/3");
    ASSERT_EQ(fakes.dialogs.saveRequests.size(), 2u);
    // The dialog is offered a different default name for the start cube and for the end cube.
    EXPECT_EQ(fakes.dialogs.saveRequests[0].name, "RandomVyre.l01");
    EXPECT_EQ(fakes.dialogs.saveRequests[1].name, "NewVyre.l01");
    // Centred in the middle plane: first and second index 4..5, third 4.
    for (const std::string& path : {start, end}) {
        const auto cube = Read(path);
        ASSERT_EQ(cube.size(), 1000u) << path;
        // Four cells are set: At(4,4,4) = 444, At(4,5,4) = 454, At(5,4,4) = 544 and At(5,5,4) =
        // 554.
        std::vector<uint8_t> expected(1000, 0);
        for (int i : {4, 5})
            for (int j : {4, 5})
                expected[At(i, j, 4)] = 1;
        EXPECT_EQ(cube, expected) << path;
    }
    // The display pass put one cube per live cell into the batch.
    EXPECT_EQ(ShownCubes(), 4);
    EXPECT_TRUE(find<QToolButton>(viewer, "RunVyreBtn")->isEnabled());
    EXPECT_FALSE(find<QToolButton>(viewer, "RunBtn")->isEnabled());
}

TEST_F(Viewer3D, ALifRuleLineSwitchesToTheRuleTable)
{
    Show();
    // The #R line names 45/5, and the checks show that it is run through the rule table rather
    // than under the Conway action.
    viewer->ShowDown(Lif("Rule.lif", "#Life 1.05\n#R 45/5\n#P 0 0\n*\n"));
    EXPECT_EQ(Panel(0), "45/5");
    EXPECT_TRUE(viewer->Universe().UseRuleTable);
    EXPECT_TRUE(find<QAction>(viewer, "Universes")->isChecked());
    EXPECT_FALSE(find<QAction>(viewer, "Conway1")->isChecked());
}

TEST_F(Viewer3D, ClosingDuringARunStopsItSavesTheRealCellsThenReleases)
{
    Show();
    find<QCheckBox>(viewer, "SaveEndCB")->setChecked(true);
    const std::string end = (dir / "end.l01").string();
    fakes.dialogs.saveAnswers = {end};
    // Closed while the run starts: the run is still on the stack.
    fakes.pump.onPump = [this](int calls) {
        if (calls == 2)
            viewer->close();
    };
    viewer->ShowDown(Lif("Block.lif", BlockLif));
    // After ShowDown unwinds, the window is hidden and the run stopped, and the end cube was
    // written from the block's cells before the universe was freed.
    EXPECT_FALSE(viewer->isVisible());
    EXPECT_FALSE(viewer->Running());
    const auto cube = Read(end);
    ASSERT_EQ(cube.size(), 1000u);
    EXPECT_EQ(cube[At(4, 4, 4)], 1); // not an emptied cube
    EXPECT_FALSE(viewer->Universe().Allocated());
}

TEST_F(Viewer3D, LoadingDuringARunWaitsForTheOldRunAndItsSaves)
{
    Show();
    find<QCheckBox>(viewer, "SaveEndCB")->setChecked(true);
    const std::string first = (dir / "first.l01").string(), second = (dir / "second.l01").string();
    // Two answers are queued because each of the two runs saves its own end cube, in the order the
    // runs finish.
    fakes.dialogs.saveAnswers = {first, second};
    // write comes from the temp-folder fixture and returns the path of a 1000-byte all-zero cube.
    const std::string empty = write("Empty.l01", std::vector<uint8_t>(1000, 0));
    std::vector<std::string> titles;
    // Every pump logs the title, so the log shows which run was active at each pump.
    fakes.pump.onPump = [&](int calls) {
        titles.push_back(viewer->windowTitle().toStdString());
        if (calls == 2)
            viewer->ShowDown(empty); // the browser's "3D" or the open button
    };
    viewer->ShowDown(Lif("Block.lif", BlockLif));
    // The second run started only after the first had returned: no pump of
    // the first run ever saw the second one's title.
    const auto firstLonely = std::find(titles.begin(), titles.end(), "Vyre 3D Cells: Empty.l01");
    ASSERT_NE(firstLonely, titles.end());
    EXPECT_EQ(std::count(firstLonely, titles.end(), "Vyre: Block.lif"), 0);
    EXPECT_EQ(viewer->windowTitle(), "Vyre: Empty.l01");
    const auto old = Read(first);
    ASSERT_EQ(old.size(), 1000u);
    EXPECT_EQ(old[At(4, 4, 4)], 1); // the block's run saved the block
    const auto next = Read(second);
    ASSERT_EQ(next.size(), 1000u);
    EXPECT_EQ(std::count(next.begin(), next.end(), 1), 0); // the empty cube's run saved its own cells
    // The last status line belongs to the empty cube's run: no cells, yet it still reaches cycle
    // 3.
    EXPECT_EQ(Panel(1), "Pixel Vyre:  Hamming:0 Cells:0 Cycle # 3 ");
}

TEST_F(Viewer3D, ThreeDWhileHiddenShowsTheViewerFirstAndShowingAgainKeepsTheCells)
{
    ASSERT_FALSE(viewer->isVisible());
    // Loading through the browser path while the viewer is hidden must show the viewer and still
    // run the pattern to its end.
    viewer->LoadFromBrowser(Lif("Block.lif", BlockLif));
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(Panel(1), "Pixel Vyre:  Hamming:0 Cells:4 Cycle # 3 ");
    // Minimising and restoring is no new show: the cells stay.
    viewer->showMinimized();
    viewer->showNormal();
    QApplication::processEvents();
    // Cell (4,4,4) is one of the block's cells, so a reset on restore would show up here as 0.
    EXPECT_EQ(viewer->Universe().Cell(4, 4, 4), 1);
}

TEST_F(Viewer3D, BrowserOffersThreeDOnlyForAHeldPatternAndNeverEndsTheProgram)
{
    browser->show();
    auto* do3D = find<QPushButton>(browser, "Do3DBtn");
    // A Life 1.05 block fills the labels and enables the 3D button; the plain file after it is
    // rejected, which disables the button and puts FileLabel back to "FileName".
    browser->DoFileLoader(Lif("Block.lif", BlockLif));
    EXPECT_TRUE(do3D->isEnabled());
    EXPECT_EQ(find<QLabel>(browser, "SpokesLabel")->text(), "1");
    EXPECT_EQ(find<QLabel>(browser, "VyreCyclesLabel")->text(), "1");
    browser->DoFileLoader(Lif("Plain.lif", "just text\n*\n"));
    EXPECT_FALSE(do3D->isEnabled());
    EXPECT_EQ(find<QLabel>(browser, "FileLabel")->text(), "FileName");
    // Clicking the disabled button must neither show the viewer nor raise any message containing
    // FATAL.
    QTest::mouseClick(do3D, Qt::LeftButton);
    EXPECT_FALSE(viewer->isVisible());
    for (const std::string& text : fakes.dialogs.messageTexts())
        EXPECT_EQ(text.find("FATAL"), std::string::npos) << text;
}

TEST_F(Viewer3D, ABoxThatDoesNotConvertAtCloseIsReportedAndTheLastGoodValueKept)
{
    Show();
    // Closing commits the boxes: "12x" fails conversion and is reported once, at position 3, the
    // 1-based place of the x, while the valid "50" still reaches SlowDown3D.
    find<QLineEdit>(viewer, "MaxRandomCellsEdit")->setText("12x");
    find<QLineEdit>(viewer, "NumberEdit")->setText("50");
    viewer->close();
    EXPECT_FALSE(viewer->isVisible());
    ASSERT_EQ(fakes.dataErrors.reports.size(), 1u);
    EXPECT_EQ(fakes.dataErrors.reports[0].text, "12x");
    EXPECT_EQ(fakes.dataErrors.reports[0].position, 3);
    EXPECT_EQ(context->options.settings.MaxRandomCells3D(), 1000);
    EXPECT_EQ(context->options.settings.SlowDown3D(), 50);
}

TEST_F(Viewer3D, PauseHoldsTheRunStepGivesOneGenerationAndStopEndsIt)
{
    Show();
    int64_t cycleAtStep = -1;
    // Pump 2 pauses, pump 10 records the held cycle, pump 11 steps once, and pump 30 checks that
    // the cycle moved by exactly one before stopping.
    fakes.pump.onPump = [&](int calls) {
        if (calls == 2)
            QTest::mouseClick(find<QToolButton>(viewer, "PauseStepBtn"), Qt::LeftButton);
        if (calls == 10)
            cycleAtStep = viewer->Universe().Cycle;
        if (calls == 11)
            QTest::mouseClick(find<QToolButton>(viewer, "PauseStepBtn"), Qt::LeftButton);
        if (calls == 30) {
            EXPECT_EQ(viewer->Universe().Cycle, cycleAtStep + 1);
            QTest::mouseClick(find<QToolButton>(viewer, "StopVyreBtn"), Qt::LeftButton);
        }
    };
    // A zero cell limit, size 50 and a one-cell pattern under 1/1 set up the run; the run must
    // still be going at pump 30, where the stop button ends it.
    find<QLineEdit>(viewer, "MaxRandomCellsEdit")->setText("0");
    find<QAction>(viewer, "Size50")->trigger();
    viewer->ShowDown(Lif("Block.lif", "#Life 1.05\n#R 1/1\n#P 0 0\n*\n"));
    EXPECT_FALSE(viewer->Running());
    EXPECT_GE(fakes.pump.calls, 30);
}

// Record films what the viewer shows: with "every 1" the start and each
// generation of a run (the block settles after its third), into a folder of
// pictures the size of the viewer; the run's end closes the film.
TEST_F(Viewer3D, RecordFilmsTheViewerEveryGenerationIntoAFolder)
{
    Show();
    // An interval of 1 films the start and then every generation.
    find<QSpinBox>(viewer, "RecordEveryEdit")->setValue(1);
    // This answer names the film folder, which is asked for when Record is pressed.
    fakes.dialogs.saveAnswers.push_back((dir / "film").string());
    QTest::mouseClick(find<QPushButton>(viewer, "RecordBtn"), Qt::LeftButton);
    // Pressing Record only arms the recorder; pictures are taken once the run starts.
    ASSERT_TRUE(viewer->Recorder().Armed());
    viewer->ShowDown(Lif("Block.lif", BlockLif));
    EXPECT_FALSE(viewer->Running());
    // The end of the run closes the film and unchecks Record.
    EXPECT_FALSE(find<QPushButton>(viewer, "RecordBtn")->isChecked());
    ASSERT_EQ(viewer->Universe().Cycle, 3);
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "film"))
        pictures += entry.is_regular_file();
    // The start picture plus one picture for each of the three generations gives four, the last
    // being frame000004.png.
    EXPECT_EQ(pictures, 4);
    const QImage last((dir / "film" / "frame000004.png").c_str());
    const QImage shown = viewer->SceneViewer()->Screenshot();
    ASSERT_EQ(last.size(), shown.size());
    // The block's green cubes are in the picture.
    int green = 0;
    for (int y = 0; y < last.height(); ++y)
        for (int x = 0; x < last.width(); ++x) {
            const QColor c = last.pixelColor(x, y);
            // Strong green with weak red and blue matches the FullColor 0x00FF00 set in SetUp,
            // after shading by the light.
            green += c.green() > 100 && c.red() < 80 && c.blue() < 80;
        }
    EXPECT_GT(green, 20);
}

TEST_F(Viewer3D, FarPlaneCoversTheLargestUniverseAndZoomedOut)
{
    Show();
    find<QAction>(viewer, "Size512")->trigger();
    const scene::Camera& camera = viewer->SceneViewer()->GetCamera();
    // The space diagonal of a 512-sided cube is about 886.8; the far plane must reach that far
    // beyond the camera's distance to its target.
    const double diagonal = std::sqrt(3.0) * 512;
    EXPECT_GE(camera.depthOfView, camera.DistanceToTarget() + diagonal);
    // 512 and 256 set the sizes their items name.
    EXPECT_EQ(viewer->Universe().MaxIndex(), 511);
    find<QAction>(viewer, "Size256")->trigger();
    EXPECT_EQ(find<QSlider>(viewer, "RedMaxTrackBar")->maximum(), 254);
}

TEST_F(Viewer3D, PickOneReportsTheCubesColourAndTag)
{
    Show();
    viewer->ShowDown(Lif("Block.lif", BlockLif));
    ASSERT_EQ(ShownCubes(), 4);
    // Aim at the cube of cell [5][5][4]: scene position (4, 5, 5).
    const scene::Camera& camera = viewer->SceneViewer()->GetCamera();
    const auto at = camera.Project({4, 5, 5}, viewer->SceneViewer()->width(), viewer->SceneViewer()->height());
    ASSERT_TRUE(at);
    // W switches to PickOne for a single pick; once the button is released, the mode returns to
    // Rotate.
    QTest::keyPress(viewer->SceneViewer(), Qt::Key_W);
    EXPECT_EQ(viewer->Mode(), Tavyre3dForm::MouseMode::PickOne);
    QTest::mousePress(viewer->SceneViewer(), Qt::LeftButton, {}, QPoint(int(at->x), int(at->y)));
    QTest::mouseRelease(viewer->SceneViewer(), Qt::LeftButton, {}, QPoint(int(at->x), int(at->y)));
    // Green 255 with no red or blue is FullColor, and the tag reads 100.
    EXPECT_EQ(Panel(1), "Red:0, Green:255, Blue:0, Vyre:100");
    EXPECT_EQ(viewer->Mode(), Tavyre3dForm::MouseMode::Rotate);
}

// The run bar's keys leave the viewer's own keys alone: the keypad's "."
// still picks the light mode while the main "." makes a single step.
TEST_F(Viewer3D, TheRunBarKeysLeaveTheKeypadDotToTheLightMode)
{
    Show();
    QApplication::setActiveWindow(viewer);
    ASSERT_EQ(QApplication::activeWindow(), viewer);
    ASSERT_NE(viewer->findChild<QWidget*>("RunBar"), nullptr);
    // Holding the keypad dot switches to Light without pausing the run, and releasing it returns
    // to Rotate.
    QTest::keyPress(viewer->SceneViewer(), Qt::Key_Period, Qt::KeypadModifier);
    EXPECT_EQ(viewer->Mode(), Tavyre3dForm::MouseMode::Light);
    EXPECT_FALSE(viewer->Session().Paused());
    QTest::keyRelease(viewer->SceneViewer(), Qt::Key_Period, Qt::KeypadModifier);
    EXPECT_EQ(viewer->Mode(), Tavyre3dForm::MouseMode::Rotate);

    // The main dot makes a single step and leaves the session paused; Space then resumes it.
    QTest::keyClick(viewer->SceneViewer(), Qt::Key_Period);
    EXPECT_EQ(viewer->Mode(), Tavyre3dForm::MouseMode::Rotate);
    EXPECT_TRUE(viewer->Session().Paused()) << "a single step holds after it";
    QTest::keyClick(viewer->SceneViewer(), Qt::Key_Space);
    EXPECT_FALSE(viewer->Session().Paused());
}

TEST_F(Viewer3D, SchemeAndSliceChangesRedrawWhileARunIsPaused)
{
    Show();
    int shownAllColours = -1, shownNarrowed = -1;
    fakes.pump.onPump = [&](int calls) {
        // Pump 2 pauses the run, so at pump 12 any change must redraw without a new generation.
        if (calls == 2)
            QTest::mouseClick(find<QToolButton>(viewer, "PauseStepBtn"), Qt::LeftButton);
        if (calls == 12) {
            // Held: "Color All" adds the crowded cells above and below the block.
            find<QAction>(viewer, "ColorAll")->trigger();
            shownAllColours = ShownCubes();
            find<QSlider>(viewer, "RedMaxTrackBar")->setValue(0); // the block lies at first index 4..5
            shownNarrowed = ShownCubes();
            QTest::mouseClick(find<QToolButton>(viewer, "StopVyreBtn"), Qt::LeftButton);
        }
    };
    viewer->ShowDown(Lif("Block.lif", BlockLif));
    EXPECT_FALSE(viewer->Running());
    EXPECT_GT(shownAllColours, 4);
    // ColorAll shows more than the block's 4 cubes, and a red-axis maximum of 0 hides all of them.
    EXPECT_EQ(shownNarrowed, 0);
}

// A file that places nothing says so and starts no run on the old cells.
TEST_F(Viewer3D, ALifThatPlacesNothingSaysWhyAndStartsNoRun)
{
    Show();
    struct Case {
        const char* name;
        const char* text;
        const char* reason;
    };
    // Plain lacks the #Life 1.05 header, and Wide places a second cell 600 to the right, too far
    // for the universe.
    const Case cases[] = {
        {"Plain.lif", "just text\n*\n", "#Life 1.05"},
        {"Wide.lif", "#Life 1.05\n#P 0 0\n*\n#P 600 0\n*\n", "wider or taller"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages are cleared for each case so that each case counts only its own box.
        fakes.dialogs.messages.clear();
        viewer->ShowDown(Lif(c.name, c.text));
        EXPECT_EQ(viewer->windowTitle().toStdString(), std::string("Vyre 3D Cells: ") + c.name); // no "Vyre: " run
        ASSERT_EQ(fakes.dialogs.messageTexts().size(), 1u);
        const std::string text = fakes.dialogs.messageTexts()[0];
        EXPECT_NE(text.find(c.name), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        // The run button stays usable after a rejected file.
        EXPECT_TRUE(find<QToolButton>(viewer, "RunVyreBtn")->isEnabled());
    }
}

TEST_F(Viewer3D, ABadRuleCharacterGivesOneConversionErrorAndNoOtherBox)
{
    Show();
    // In "45/x5" the x is at 1-based position 4; the conversion report is the only feedback, with
    // no message box and no run.
    viewer->ShowDown(Lif("Bad.lif", "#Life 1.05\n#R 45/x5\n#P 0 0\n*\n"));
    ASSERT_EQ(fakes.dataErrors.reports.size(), 1u);
    EXPECT_EQ(fakes.dataErrors.reports[0].text, "45/x5");
    EXPECT_EQ(fakes.dataErrors.reports[0].position, 4);
    EXPECT_TRUE(fakes.dialogs.messages.empty());
    EXPECT_FALSE(viewer->Running());
}

TEST_F(Viewer3D, VolumeViewShowsTheCellsWithoutCubesAndBackAgain)
{
    Show();
    viewer->ShowDown(Lif("Block.lif", BlockLif));
    ASSERT_EQ(ShownCubes(), 4);
    // Fitting first puts the block in the middle of the view, which the middle-pixel check relies
    // on.
    find<QAction>(viewer, "FitView")->trigger();
    find<QAction>(viewer, "VolumeView")->trigger();
    EXPECT_TRUE(viewer->VolumeViewShown());
    // The volume view draws the cells by ray casting, so the cube batch stays empty until the view
    // is turned off and the 4 cubes come back.
    EXPECT_EQ(ShownCubes(), 0);
    // The block, ray cast, in the middle of the fitted view: green, shaded.
    const QImage shot = viewer->SceneViewer()->Screenshot();
    const QRgb middle = shot.pixel(shot.width() / 2, shot.height() / 2);
    EXPECT_GT(qGreen(middle), 100) << std::hex << middle;
    EXPECT_LT(qRed(middle), 60) << std::hex << middle;
    find<QAction>(viewer, "VolumeView")->trigger();
    EXPECT_FALSE(viewer->VolumeViewShown());
    EXPECT_EQ(ShownCubes(), 4);
}

TEST_F(Viewer3D, StatusSaysHowManyCellsTheLimitHidesAndTheMenuRaisesIt)
{
    Show();
    find<QLineEdit>(viewer, "MaxRandomCellsEdit")->setText("3");
    viewer->ShowDown(Lif("Block.lif", BlockLif));
    // With the limit at 3, only 2 of the block's 4 cubes are shown and StatusPanel2 says so;
    // raising the limit through the menu rewrites the box, shows all 4 cubes and empties the
    // panel.
    EXPECT_EQ(ShownCubes(), 2);
    EXPECT_EQ(find<QLabel>(viewer, "StatusPanel2")->text(), "shown 2 of 4");
    find<QAction>(viewer, "CellLimit10000")->trigger();
    EXPECT_EQ(find<QLineEdit>(viewer, "MaxRandomCellsEdit")->text(), "10000");
    EXPECT_EQ(ShownCubes(), 4);
    EXPECT_EQ(find<QLabel>(viewer, "StatusPanel2")->text(), "");
}

TEST_F(Viewer3D, ClearUniverseEmptiesItAndTheSideLightIsRemembered)
{
    Show();
    viewer->ShowDown(Lif("Block.lif", BlockLif));
    find<QAction>(viewer, "ClearUniverse")->trigger();
    EXPECT_EQ(ShownCubes(), 0);
    EXPECT_EQ(viewer->Universe().Cell(4, 4, 4), 0);

    // The side light starts unchecked; triggering it stores Light3D as 1 and moves light1 by more
    // than one unit.
    EXPECT_FALSE(find<QAction>(viewer, "SideLight")->isChecked()); // the system's light first
    const scene::Vec3 behind = viewer->Scene().light1->position;
    find<QAction>(viewer, "SideLight")->trigger();
    EXPECT_EQ(context->options.settings.Light3D(), 1);
    EXPECT_GT(scene::Length(viewer->Scene().light1->position - behind), 1.0);
    // A second form built from the same context and spec reads the stored setting back, so the
    // checked state is shown to persist.
    Tavyre3dForm again(*context, platform::FormSpec{"Vyre 3D Cells", nullptr, nullptr, 1800});
    EXPECT_TRUE(again.findChild<QAction*>("SideLight")->isChecked());
}

// ---- the rules dialog ----

TEST_F(Viewer3D, RulesDialogPresetsTickExactlyTheirCountsAndOkFillsTheTable)
{
    auto* combo = find<QComboBox>(rules, "ComboBox1");
    // The combo box holds 28 presets, and the R2 box starts checked.
    ASSERT_EQ(combo->count(), 28);
    EXPECT_EQ(combo->itemText(22), "34678/0123478: InverseVyre");
    EXPECT_TRUE(find<QCheckBox>(rules, "R2")->isChecked());
    combo->setCurrentIndex(21); // "345/5:  3D Vyre"
    for (int k = 0; k <= 26; ++k) {
        char retain[4], create[4];
        std::snprintf(retain, sizeof retain, "R%d", k);
        std::snprintf(create, sizeof create, "C%d", k);
        // Preset 21 ticks retain boxes 3 to 5 and create box 5 only, across every k from 0 to 26.
        EXPECT_EQ(find<QCheckBox>(rules, retain)->isChecked(), k >= 3 && k <= 5) << k;
        EXPECT_EQ(find<QCheckBox>(rules, create)->isChecked(), k == 5) << k;
    }
    find<QCheckBox>(rules, "R26")->setChecked(true);
    find<QCheckBox>(rules, "C26")->setChecked(true);
    // The click is queued before UniversesClick because that call returns only after the dialog
    // closes; BitBtn1 confirms the dialog.
    QTimer::singleShot(0, [this] { QTest::mouseClick(find<QPushButton>(rules, "BitBtn1"), Qt::LeftButton); });
    viewer->UniversesClick();
    // Adding retain 26 and create 26 to 345/5 gives "34526/526".
    EXPECT_EQ(Panel(0), "34526/526");
    EXPECT_TRUE(viewer->Universe().UseRuleTable);
    EXPECT_TRUE(context->ruleTable->Retain(26));
}

TEST_F(Viewer3D, RulesDialogCancelKeepsTheTableButTheBoxesAndFallsBackToConway)
{
    const RuleTable before = *context->ruleTable;
    find<QComboBox>(rules, "ComboBox1")->setCurrentIndex(0); // "/2:  Seeds (2)"
    // BitBtn2 cancels the dialog, so the table stays as it was and the viewer falls back to
    // Conway, although the ticked boxes keep the preset.
    QTimer::singleShot(0, [this] { QTest::mouseClick(find<QPushButton>(rules, "BitBtn2"), Qt::LeftButton); });
    viewer->UniversesClick();
    EXPECT_EQ(*context->ruleTable, before);
    EXPECT_FALSE(viewer->Universe().UseRuleTable);
    EXPECT_EQ(Panel(0), "23/3");
    EXPECT_TRUE(find<QCheckBox>(rules, "C2")->isChecked()); // the boxes keep the change
    EXPECT_TRUE(find<QAction>(viewer, "Conway1")->isChecked());
}

} // namespace

TEST_F(Viewer3D, GliderGunInRleRunsInTheMiddlePlane)
{
    Show();
    const std::string gun =
        "#N Gosper glider gun\nx = 36, y = 9, rule = B3/S23\n"
        "24bo$22bobo$12b2o6b2o12b2o$11bo3bo4b2o12b2o$2o8bo5bo3b2o$2o8bo3bob2o4b\n"
        "obo$10bo5bo7bo$11bo3bo$12b2o!\n";
    const std::string path = write("gun.rle", std::vector<uint8_t>(gun.begin(), gun.end()));
    fakes.dialogs.openAnswers = {path};
    // The one queued answer says yes to the question about running the file under its own rule.
    fakes.dialogs.questionAnswers = {true}; // run it under its rule
    // Screenshots are saved only when VYRE_SCREENSHOT_DIR is set.
    const char* shots = std::getenv("VYRE_SCREENSHOT_DIR");
    bool first = true;
    fakes.pump.onPump = [&](int calls) {
        if (first && viewer->windowTitle() == "Vyre: gun.rle") {
            first = false;
            if (shots)
                viewer->grab().save(QString::fromStdString(std::string(shots) + "/viewer-gun-start.png"));
        }
        // The run is stopped at pump 12 rather than left to settle.
        if (calls == 12)
            viewer->StopVyreBtnClick();
    };
    viewer->VyreFileBtnClick();
    ASSERT_EQ(fakes.dialogs.openRequests.size(), 1u);
    EXPECT_EQ(fakes.dialogs.openRequests[0].filter,
              "Vyre files|*.l01;*.l02;*.l05;*.l10;*.l15;*.l20;*.l25;*.l30;*.l40;*.l50;*.llf;*.lmf;*.lrf;*.lif|"
              "Life patterns|*.rle;*.cells");
    EXPECT_EQ(fakes.dialogs.questions.at(0), "The pattern's rule is \"B3/S23\". Run it under this rule?");
    EXPECT_FALSE(first);
    EXPECT_EQ(viewer->Universe().MaxIndex(), 49); // "50": the smallest that takes 36 x 9
    // The run began in the middle plane: its cells spread from plane 24 by at most a plane a generation.
    const auto& u = viewer->Universe();
    int middle = 0;
    for (int i = 0; i < 50; ++i)
        for (int j = 0; j < 50; ++j)
            middle += u.Cell(i, j, 24);
    EXPECT_GT(middle, 0);
    EXPECT_EQ(viewer->windowTitle(), "Vyre: gun.rle");
    EXPECT_EQ(Panel(0), "23/3");
    if (shots)
        viewer->grab().save(QString::fromStdString(std::string(shots) + "/viewer-gun.png"));
}

// Each sample of the plot holds the live, born and died cells of the
// generation it names: the same seeded random universe stepped without a
// window gives them.
TEST_F(Viewer3D, ThePlotFollowsTheEnginesCountsOfTheSameSeededRun)
{
    Show();
    find<QAction>(viewer, "Plot1")->trigger();
    auto* plot = viewer->findChild<platform::PlotPanel*>("PlotDock");
    ASSERT_TRUE(plot->isVisible());
    find<QAction>(viewer, "Size25")->trigger();
    // Every pump takes 20 ms, so the run shows (and samples) generations on the way.
    fakes.pump.onPump = [&](int calls) {
        // Each pump adds 20 ms to the fake clock, so time passes between generations and the plot
        // takes samples along the way.
        fakes.clock.now += 20;
        if (calls == 60)
            QTest::mouseClick(find<QToolButton>(viewer, "StopVyreBtn"), Qt::LeftButton);
    };
    QTest::mouseClick(find<QToolButton>(viewer, "RunVyreBtn"), Qt::LeftButton);
    ASSERT_FALSE(viewer->Running());
    const platform::MinMaxHistory& history = plot->History();
    ASSERT_GE(history.Buckets(), 3u);
    // With one sample per bucket, each bucket's low value is the count for a single generation.
    ASSERT_EQ(history.SamplesPerBucket(), 1);

    // The run is rebuilt without a window, using seed 1, the viewer's edges, rule choice and size,
    // and 1000 random cells, and the test expects this to match the viewer's random start.
    platform::Random random(1);
    Universe3D universe(random);
    universe.Edges = viewer->Universe().Edges;
    universe.UseRuleTable = viewer->Universe().UseRuleTable;
    universe.SetMaxIndex(viewer->Universe().MaxIndex());
    universe.Allocate();
    universe.FillRandomly(1000);
    std::map<int64_t, std::array<int64_t, 3>> counts;
    for (int64_t cycle = 1; cycle <= plot->LastGeneration(); ++cycle) {
        const std::vector<uint8_t> before = universe.Cells();
        const StepCounts step = universe.Step(*context->ruleTable, false);
        int64_t born = 0, died = 0;
        for (std::size_t i = 0; i < before.size(); ++i) {
            // A cell counts as born when it becomes 1 and as died when it stops being 1; changes
            // between other values count as neither.
            born += before[i] != 1 && universe.Cells()[i] == 1;
            died += before[i] == 1 && universe.Cells()[i] != 1;
        }
        counts[cycle] = {step.Population, born, died};
    }
    for (std::size_t b = 0; b < history.Buckets(); ++b) {
        const int64_t cycle = plot->FirstGeneration(b);
        ASSERT_TRUE(counts.count(cycle)) << cycle;
        for (std::size_t s = 0; s < 3; ++s)
            EXPECT_EQ(history.At(b, s).low, counts[cycle][s]) << "generation " << cycle << " series " << s;
    }
    EXPECT_EQ(plot->LastGeneration(), viewer->Universe().Cycle);
}

// A random universe from a typed seed is the same universe each time, and
// the line beside the box names the seed the last random run used.
TEST_F(Viewer3D, ASeedTypedInFillsTheSameRandomUniverseAgain)
{
    Show();
    find<QAction>(viewer, "Size25")->trigger();
    auto run = [this](const char* seed) {
        find<QLineEdit>(viewer, "SeedEdit")->setText(seed);
        // Resetting the count makes each run stop at its own 20th pump.
        fakes.pump.calls = 0;
        fakes.pump.onPump = [this](int calls) {
            if (calls == 20)
                QTest::mouseClick(find<QToolButton>(viewer, "StopVyreBtn"), Qt::LeftButton);
        };
        QTest::mouseClick(find<QToolButton>(viewer, "RunVyreBtn"), Qt::LeftButton);
        EXPECT_FALSE(viewer->Running());
        // The run returns the seed label together with the cells as they stand when stopped.
        return std::make_pair(find<QLabel>(viewer, "LastSeedLabel")->text(), viewer->Universe().Cells());
    };
    const auto first = run("7");
    EXPECT_EQ(first.first, "7");
    // Pair equality compares both the label and the whole cell vector.
    EXPECT_EQ(run("7"), first);
    const auto other = run("8");
    EXPECT_EQ(other.first, "8");
    EXPECT_NE(other.second, first.second);
    // The engine filled from that seed and stepped as often gives the same cells.
    run("7");
    platform::Random random(7);
    Universe3D universe(random);
    universe.Edges = viewer->Universe().Edges;
    universe.UseRuleTable = viewer->Universe().UseRuleTable;
    universe.SetMaxIndex(viewer->Universe().MaxIndex());
    universe.Allocate();
    universe.FillRandomly(1000);
    // The engine is stepped as many times as the viewer's cycle count, from a fill made with the
    // same seed.
    for (int64_t cycle = 0; cycle < viewer->Universe().Cycle; ++cycle)
        universe.Step(*context->ruleTable, false);
    EXPECT_EQ(viewer->Universe().Cells(), universe.Cells());
}
