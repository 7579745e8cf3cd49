/*
 * Drives the colour window, the pattern editor, the placer and the cellular window, built from
 * their table rows as the program builds them, with every dialog answered by fakes. The fixture
 * makes the temporary folder current, because the colour file and patterns are read and written
 * there, and puts the old folder back afterwards. Tests click named buttons and editor cells and
 * queue answers for save, open and colour dialogs. They then check the settings, the bytes
 * written, the pictures saved and the messages shown.
 */
#include "app/windows/window_table.h"
#include "ca2d/colour_file.h"
#include "ca2d/pattern_file.h"
#include "ca2d/windows/colors_form.h"
#include "ca2d/windows/editor_form.h"
#include "ca2d/windows/editor_placer.h"
#include "ca2d/windows/register_windows.h"
#include "ca2d/windows/vyre_form.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>

using namespace ca2d;

namespace {

// The cellular window, the colour window, the editor and the placer, made
// from their table rows as the program makes them.
class Ca2dWindowsTest : public ca2d_test::WindowFixture {
protected:
    // The folder is changed before CreateAll, so windows that touch files while they are made
    // already see the temporary folder.
    void SetUp() override
    {
        WindowFixture::SetUp();
        previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(dir); // the program folder is the current folder
        RegisterCa2dWindows(table);
        table.CreateAll(*context);
        colors = table.Get<TColorsForm>();
        editor = table.Get<TEditorForm>();
        vyre = table.Get<TVyreForm>();
    }
    void TearDown() override
    {
        // The windows are destroyed while the temporary folder is still current, and only then is
        // the old one restored.
        table.DestroyAll();
        std::filesystem::current_path(previousFolder);
        WindowFixture::TearDown();
    }
    void click(QWidget* window, const char* name) { window->findChild<QPushButton*>(name)->click(); }
    void choose(const char* option) { editor->findChild<QRadioButton*>(option)->click(); }
    // Clicks cell (x, y) of the editor's grid (cells of 9 pixels or 4, plus a line).
    void clickCell(int x, int y)
    {
        // Cells are 10 pixels apart on the Large grid and 5 otherwise, and the click goes to a
        // cell's middle: cell (5, 7) on Large is pixel (55, 75).
        const int pitch = editor->Editor().Active() == EditorGrid::Large ? 10 : 5;
        QTest::mouseClick(editor->findChild<QWidget*>("DrawGrid2"), Qt::LeftButton, {},
                          QPoint(x * pitch + pitch / 2, y * pitch + pitch / 2));
    }
    // A file that cannot be opened reads as no bytes.
    std::vector<uint8_t> readAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    app::Settings& settings() { return context->options.settings; }

    std::filesystem::path previousFolder;
    app::WindowTable table;
    TColorsForm* colors = nullptr;
    TEditorForm* editor = nullptr;
    TVyreForm* vyre = nullptr;
};

// Column-major like the grids: cell (x, y) is at x * Height + y.
std::vector<uint8_t> Bytes(GridShape shape, const std::vector<std::pair<int, int>>& live)
{
    std::vector<uint8_t> bytes(static_cast<std::size_t>(shape.CellCount()), 0);
    for (auto [x, y] : live)
        bytes[static_cast<std::size_t>(x) * shape.Height + y] = 1;
    return bytes;
}

} // namespace

TEST_F(Ca2dWindowsTest, DefaultsThenSaveWritesTheSixteenBytes)
{
    settings().FullColor = 0x123456;
    click(colors, "DefaultsBtn");
    EXPECT_EQ(settings().FullColor, 0x008000u);
    click(colors, "SaveBtn");
    EXPECT_EQ(readAll(ColourFileName), (std::vector<uint8_t>{0xC0, 0xC0, 0xC0, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80,
                                                             0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}));
}

// A load takes a whole file or the defaults and never part of a set.
TEST_F(Ca2dWindowsTest, LoadTakesTheFileOrTheDefaultsAndNeverHalfASet)
{
    // No file: the message, then the defaults.
    settings().DesolateColor = 1;
    click(colors, "ReloadBtn");
    EXPECT_EQ(fakes.dialogs.messageTexts(),
              std::vector<std::string>{"L_colors.clr File not found,loading default colors"});
    EXPECT_EQ(settings().DesolateColor, 0xC0C0C0u);

    // A short file: a message and nothing changes.
    fakes.dialogs.messages.clear();
    // Twelve bytes, short of the sixteen a colour file holds.
    write(ColourFileName, std::vector<uint8_t>(12, 7));
    settings().FullColor = 5;
    click(colors, "ReloadBtn");
    ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
    EXPECT_EQ(settings().FullColor, 5u);
    EXPECT_EQ(settings().DesolateColor, 0xC0C0C0u);

    // A whole file: the four colours, shown on the panels at once.
    ASSERT_TRUE(WriteColourFile(ColourFileName, CellColours{0x010203, 0x040506, 0x0000FF, 0x0A0B0C}));
    click(colors, "ReloadBtn");
    EXPECT_EQ(settings().FullColor, 0x0000FFu);
    // The stored 0x0000FF shows as QColor(255, 0, 0), so the panel reads the low byte as red.
    EXPECT_EQ(colors->findChild<QLabel*>("FullPanel")->palette().color(QPalette::Window), QColor(255, 0, 0));
}

TEST_F(Ca2dWindowsTest, AColourButtonStoresThePickedColour)
{
    // The first pick gives a colour; the second, nullopt, is a cancelled dialog.
    fakes.dialogs.colourAnswers = {0x00FF00u, std::nullopt};
    click(colors, "GrowingBtn");
    EXPECT_EQ(settings().GrowingColor, 0x00FF00u);
    click(colors, "GrowingBtn"); // cancelled: unchanged
    EXPECT_EQ(settings().GrowingColor, 0x00FF00u);
}

// Centring the 39 x 24 drawing in 78 x 48 shifts it by (19, 12), rounded down. Cell (0, 0) lands
// on (19, 12), and (5, 7) on (24, 19).
TEST_F(Ca2dWindowsTest, MediumTargetPlacesTheLargePatternAt19And12)
{
    clickCell(0, 0);
    clickCell(5, 7);
    choose("TargetMedium");
    const std::string path = (dir / "out.lmf").string();
    fakes.dialogs.saveAnswers = {path};
    click(editor, "VyrEdSaveBtn");
    ASSERT_EQ(fakes.dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(fakes.dialogs.saveRequests[0].filter, "Vyre Medium files|*.lmf");
    EXPECT_EQ(fakes.dialogs.saveRequests[0].name, "RandomVyreMedium.lmf");
    EXPECT_EQ(readAll(path), Bytes(Grid78x48, {{19, 12}, {24, 19}}));
}

TEST_F(Ca2dWindowsTest, SmallTargetAsksThePlacerAndKeepsTheFixedPlacement)
{
    choose("SizeMedium");
    click(editor, "VyrEdResetBtn");
    clickCell(1, 2);
    choose("TargetSmall");
    const std::string path = (dir / "out.lrf").string();
    fakes.dialogs.saveAnswers = {path};
    // The queued timer fires only once an event loop runs, which the save click enters while the
    // placer waits for its answer.
    QTimer::singleShot(0, [this] {
        auto* placer = table.Get<TEditorPlacer>();
        placer->findChild<QLineEdit*>("EditorPlacerEditX")->setText("1a");
        placer->findChild<QPushButton*>("EditorPlacerOK")->click();
        EXPECT_TRUE(placer->isVisible()); // stays open on a bad number
        placer->findChild<QLineEdit*>("EditorPlacerEditX")->setText("70");
        placer->findChild<QPushButton*>("EditorPlacerOK")->click();
    });
    click(editor, "VyrEdSaveBtn");
    EXPECT_EQ(fakes.dialogs.messageTexts(), std::vector<std::string>{"Error in File data Number: \n2\n1a"});
    // The typed 70 does not move the pattern. The Medium drawing is centred in 156 x 96 at an
    // offset of (39, 24), so cell (1, 2) lands on (40, 26).
    EXPECT_EQ(readAll(path), Bytes(Grid156x96, {{40, 26}}));

    // Cancel writes nothing.
    std::filesystem::remove(path);
    fakes.dialogs.saveAnswers = {path};
    QTimer::singleShot(0, [this] { table.Get<TEditorPlacer>()->findChild<QPushButton*>("CancelBtn")->click(); });
    click(editor, "VyrEdSaveBtn");
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The Large drawing is centred in the 781 x 481 picture at (371, 228), so cell (2, 3) covers pixel
// (373, 231), and the pixel just left of it stays black.
TEST_F(Ca2dWindowsTest, PixelsTargetSavesThePictureAndShowsItInTheIdleCellularWindow)
{
    clickCell(2, 3);
    choose("TargetPixels");
    const std::string path = (dir / "out.bmp").string();
    fakes.dialogs.saveAnswers = {path};
    QTimer::singleShot(0, [this] { table.Get<TEditorPlacer>()->findChild<QPushButton*>("EditorPlacerOK")->click(); });
    click(editor, "VyrEdSaveBtn");
    const auto saved = LoadBmpFile(path);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Width(), 781);
    EXPECT_EQ(saved->At(373, 231), White);
    EXPECT_EQ(saved->At(372, 231), Black);
    // The idle cellular window takes the saved picture as its own.
    EXPECT_EQ(vyre->CurrentPicture().At(373, 231), White);
    EXPECT_EQ(vyre->CurrentPicture().Height(), 481);
}

TEST_F(Ca2dWindowsTest, SavesThatCannotHappenSayWhy)
{
    // "L: 39x24" while the Medium grid is edited: nothing is written, and the user is told.
    choose("SizeMedium");
    click(editor, "VyrEdResetBtn");
    choose("TargetLarge");
    // The Large target does not fit the Medium grid, so the save is refused before any file name
    // is asked for.
    click(editor, "VyrEdSaveBtn");
    EXPECT_TRUE(fakes.dialogs.saveRequests.empty());
    ASSERT_EQ(fakes.dialogs.messages.size(), 1u);

    // A name with the wrong extension.
    fakes.dialogs.messages.clear();
    choose("TargetMedium");
    // An .llf name is refused for the Medium target.
    fakes.dialogs.saveAnswers = {(dir / "out.llf").string()};
    click(editor, "VyrEdSaveBtn");
    EXPECT_EQ(fakes.dialogs.messageTexts(), std::vector<std::string>{"This is not a Medium file"});
    EXPECT_FALSE(std::filesystem::exists(dir / "out.llf"));

    // A folder that does not exist: reported, not skipped.
    fakes.dialogs.messages.clear();
    fakes.dialogs.saveAnswers = {(dir / "missing" / "out.lmf").string()};
    click(editor, "VyrEdSaveBtn");
    ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
    // rfind from position 0 checks that the message begins with this text.
    EXPECT_EQ(fakes.dialogs.messages[0].text.rfind("out.lmf was not saved: ", 0), 0u);
}

TEST_F(Ca2dWindowsTest, OpenChecksTheFileBeforeReplacingTheDrawing)
{
    clickCell(4, 4);
    choose("SizeLarge");
    // A 100-byte file is too short for the Large grid, so it is refused and the drawing is kept.
    fakes.dialogs.openAnswers = {write("short.llf", std::vector<uint8_t>(100, 1))};
    click(editor, "VyrEdOpenBtn");
    ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
    EXPECT_EQ(editor->Editor().ActiveCells().At(4, 4), 1); // the drawing survives

    // A byte of 2 shows as dead and a click makes it 1.
    std::vector<uint8_t> two(936, 0);
    // 936 is 39 x 24, and 3 * 24 + 5 is cell (3, 5) in column order.
    two[3 * 24 + 5] = 2;
    fakes.dialogs.openAnswers = {write("two.llf", two)};
    click(editor, "VyrEdOpenBtn");
    // The opened file replaces the drawing, and its folder, with a trailing slash, becomes the
    // pattern folder.
    EXPECT_EQ(editor->Editor().ActiveCells().At(4, 4), 0);
    EXPECT_EQ(settings().PatternDir, dir.string() + "/");
    choose("TargetLarge");
    clickCell(3, 5);
    // A cell holding 2 shows as dead, so one click makes it 1.
    EXPECT_EQ(editor->Editor().ActiveCells().At(3, 5), 1);

    // Closing hides the editor and keeps the drawing.
    editor->show();
    editor->close();
    EXPECT_EQ(editor->Editor().ActiveCells().At(3, 5), 1);
}
