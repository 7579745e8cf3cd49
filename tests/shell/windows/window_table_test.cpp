// The window table: how windows find each other, the place pairs its rows
// claim in the options file, and an options file written before the pairs
// moved into the rows.

#include "app/settings.h"
#include "app/windows/window_table.h"
#include "shell/windows/program_fixture.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

class PlainWindow : public platform::Form {
    Q_OBJECT
public:
    PlainWindow(app::AppContext& context, platform::FormSpec spec) : Form(std::move(spec), context.services) {}
};

// Also a PlainWindow: a lookup by class must not take one for the other.
class DerivedWindow : public PlainWindow {
    Q_OBJECT
public:
    using PlainWindow::PlainWindow;
};

TEST(WindowTable, WindowsFindEachOtherByTheirExactClass)
{
    testing_support::FakeServices fakes;
    app::AppContext context("/tmp/", fakes.services());
    EXPECT_EQ(app::WindowOf<PlainWindow>(context), nullptr); // no table yet
    EXPECT_FALSE(app::ShowWindow(context, "PlainWindow"));

    app::WindowTable table;
    // The derived window comes first: a lookup that took any PlainWindow
    // would answer with it.
    table.Add({.name = "DerivedWindow", .create = app::Factory<DerivedWindow>()});
    table.Add({.name = "PlainWindow", .create = app::Factory<PlainWindow>()});
    EXPECT_EQ(table.Get<PlainWindow>(), nullptr); // not created yet
    table.CreateAll(context);

    EXPECT_EQ(context.windows, &table);
    ASSERT_NE(table.Get<PlainWindow>(), nullptr);
    EXPECT_EQ(table.Get<PlainWindow>(), table.Find("PlainWindow"));
    EXPECT_EQ(table.Get<DerivedWindow>(), table.Find("DerivedWindow"));
    EXPECT_EQ(table.Get<platform::Form>(), nullptr);
    EXPECT_EQ(app::WindowOf<DerivedWindow>(context), table.Find("DerivedWindow"));

    EXPECT_TRUE(app::ShowWindow(context, "DerivedWindow"));
    EXPECT_TRUE(table.Get<DerivedWindow>()->isVisible());
    EXPECT_FALSE(table.Get<PlainWindow>()->isVisible());
    EXPECT_FALSE(app::ShowWindow(context, "TNoSuchForm"));

    table.DestroyAll();
    EXPECT_EQ(table.Get<PlainWindow>(), nullptr);
    EXPECT_EQ(table.Find("DerivedWindow"), nullptr);
}

// A row's place pair must be two words of the options record that no setting
// and no other row uses; anything else is refused when the row is added.
TEST(WindowTable, RefusesAPlacePairThatIsNotTwoFreeWords)
{
    const struct {
        const char* what;
        app::PositionSlot slot;
    } cases[] = {
        {"before the words", {824, 1016}},
        {"past the words", {904, 1036}},
        {"inside a word", {906, 1016}},
        {"the 3-D slow-down", {828, 1016}},
        {"the message's place", {904, 948}},
        {"the viewer's light", {984, 1016}},
        {"one word for both", {1016, 1016}},
        {"the termites' left", {904, 868}},
        {"the termites' top as left", {1016, 868}},
    };
    for (const auto& c : cases) {
        app::WindowTable table;
        table.Add({.name = "TTermitesForm", .position = app::PositionSlot{904, 1016}});
        EXPECT_THROW(table.Add({.name = "TNewForm", .position = c.slot}), std::logic_error) << c.what;
        EXPECT_EQ(table.RowOf("TNewForm"), nullptr) << c.what;
    }
    app::WindowTable table;
    table.Add({.name = "TTermitesForm", .position = app::PositionSlot{904, 1016}});
    EXPECT_NO_THROW(table.Add({.name = "TNewForm", .position = app::PositionSlot{864, 868}}));
    EXPECT_THROW(table.Add({.name = "TTermitesForm"}), std::logic_error);
}

// The pairs of an options file as the program has always written them.
struct StoredPair {
    const char* window;
    int left;
    int top;
};
constexpr StoredPair OldPairs[] = {
    {"Tavyre3dForm", 836, 840},  {"TaUniversesForm", 844, 848}, {"TVyreMainForm", 852, 988},
    {"TAboutBoids", 856, 1008},  {"TVyreForm", 860, 992},       {"TEditorForm", 872, 1004},
    {"TEditorPlacer", 876, 996}, {"TColorsForm", 880, 1000},    {"TVyreFilesForm", 892, 968},
    {"TGRFForm", 896, 1012},     {"TGSRShowForm", 900, 964},    {"TTermitesForm", 904, 1016},
    {"TAntsForm", 912, 1020},    {"TDXTorsoForm", 920, 1028},   {"TAAABirdForm", 924, 1024},
    {"TBirdDXForm", 932, 960},   {"TFrenzyForm", 956, 936},     {"TAAADemoForm", 952, 940},
};

class OldOptionsFile : public shell_test::ProgramTest {};

// Places saved by an earlier build come back for every window, and closing
// writes them back to the same words.
TEST_F(OldOptionsFile, EveryWindowTakesItsPlaceFromTheSameWords)
{
    start().Launcher()->close();
    std::vector<uint8_t> bytes = optionsBytes();
    ASSERT_EQ(bytes.size(), 1040u);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    std::vector<QPoint> written;
    for (std::size_t i = 0; i < std::size(OldPairs); ++i) {
        const QPoint place = screen.topLeft() + QPoint(31 + 11 * static_cast<int>(i), 17 + 7 * static_cast<int>(i));
        setWordAt(bytes, OldPairs[i].left, place.x());
        setWordAt(bytes, OldPairs[i].top, place.y());
        written.push_back(place);
    }
    writeOptions(bytes);

    shell::VyreApp& vyre = start();
    for (std::size_t i = 0; i < std::size(OldPairs); ++i) {
        const StoredPair& pair = OldPairs[i];
        const app::WindowRow* row = vyre.windows.RowOf(pair.window);
        ASSERT_NE(row, nullptr) << pair.window;
        ASSERT_TRUE(row->position) << pair.window;
        EXPECT_EQ(*row->position, (app::PositionSlot{pair.left, pair.top})) << pair.window;
        EXPECT_EQ(vyre.windows.Find(pair.window)->StoredPlace(), written[i]) << pair.window;
    }
    vyre.Launcher()->close();
    bytes = optionsBytes();
    for (std::size_t i = 0; i < std::size(OldPairs); ++i) {
        EXPECT_EQ(wordAt(bytes, OldPairs[i].left), written[i].x()) << OldPairs[i].window;
        EXPECT_EQ(wordAt(bytes, OldPairs[i].top), written[i].y()) << OldPairs[i].window;
    }
}

class ProgramWindows : public shell_test::ProgramTest {};

// Buttons and menu entries that open another window reach it through the
// program's table.
TEST_F(ProgramWindows, ButtonsOpenTheWindowsTheyName)
{
    const struct {
        const char* window;
        const char* control;
        const char* opens;
    } cases[] = {
        {"TAAABirdForm", "BirdsFrenzyBtn", "TFrenzyForm"},  {"TAAABirdForm", "DisplayDemoBtn", "TAAADemoForm"},
        {"TAAABirdForm", "AboutBtn", "TAboutBoids"},        {"TBirdDXForm", "BirdsFrenzyBtn", "TFrenzyForm"},
        {"Tavyre3dForm", "ViewLifFiles", "TVyreFilesForm"},
    };
    shell::VyreApp& vyre = start();
    for (const auto& c : cases) {
        platform::Form* opened = vyre.windows.Find(c.opens);
        ASSERT_NE(opened, nullptr) << c.opens;
        opened->hide();
        platform::Form* window = vyre.windows.Find(c.window);
        if (auto* button = window->findChild<QAbstractButton*>(c.control))
            button->click();
        else if (auto* action = window->findChild<QAction*>(c.control))
            action->trigger();
        else
            ADD_FAILURE() << c.window << " has no " << c.control;
        EXPECT_TRUE(opened->isVisible()) << c.window << " " << c.control;
        opened->hide();
    }
}

} // namespace

#include "window_table_test.moc"
