// Where windows stand: the frame's corner is what the options file keeps, so
// closing and starting again leaves every window where it was; places from the
// file that are on no screen, and windows that would reach past the screen's
// edge, are brought onto the screen. Run on a display with a window manager
// (the test command starts openbox on a display of its own) these tests see
// real frames; VYRE_EXPECT_WINDOW_MANAGER makes a missing frame a failure.

#include "app/settings.h"
#include "shell/windows/program_fixture.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <climits>
#include <map>
#include <string>
#include <vector>

namespace {

class WindowPlacement : public shell_test::ProgramTest {
protected:
    static bool windowManagerExpected() { return qEnvironmentVariableIsSet("VYRE_EXPECT_WINDOW_MANAGER"); }

    // The rows that keep a place in the options file, and their windows.
    std::vector<std::pair<const app::WindowRow*, platform::Form*>> placedWindows(shell::VyreApp& vyre)
    {
        std::vector<std::pair<const app::WindowRow*, platform::Form*>> windows;
        for (const app::WindowRow& row : vyre.windows.Rows())
            if (row.position)
                windows.emplace_back(&row, vyre.windows.Find(row.name));
        return windows;
    }

    // Shows `forms` and waits until each has its frame (where a window
    // manager draws one) and its place has been checked against it.
    void showAndSettle(const std::vector<platform::Form*>& forms)
    {
        for (platform::Form* form : forms)
            form->ShowForm();
        const auto framed = [&] {
            for (platform::Form* form : forms)
                if (!form->windowHandle() || form->windowHandle()->frameMargins().isNull())
                    return false;
            return true;
        };
        if (windowManagerExpected()) {
            EXPECT_TRUE(QTest::qWaitFor(framed, 10000)) << "no window manager framed the windows";
        }
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (platform::Form* form : forms)
                    if (!form->PlaceSettled())
                        return false;
                return true;
            },
            10000));
        QTest::qWait(50);
    }

    std::vector<platform::Form*> formsOf(const std::vector<std::pair<const app::WindowRow*, platform::Form*>>& rows)
    {
        std::vector<platform::Form*> forms;
        for (const auto& [row, form] : rows)
            forms.push_back(form);
        return forms;
    }

    static QPoint storedPlace(const std::vector<uint8_t>& bytes, const app::WindowRow& row)
    {
        const app::PositionSlot slot = *row.position;
        return {wordAt(bytes, slot.leftOffset), wordAt(bytes, slot.topOffset)};
    }
    static void setStoredPlace(std::vector<uint8_t>& bytes, const app::WindowRow& row, QPoint place)
    {
        const app::PositionSlot slot = *row.position;
        setWordAt(bytes, slot.leftOffset, place.x());
        setWordAt(bytes, slot.topOffset, place.y());
    }
    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

// Open, close, start again, open, close: every window of the table comes back
// to the place it was closed at, and the file keeps that place unchanged.
TEST_F(WindowPlacement, EveryWindowKeepsItsPlaceOverRestarts)
{
    start().Launcher()->close();
    std::vector<uint8_t> bytes = optionsBytes();
    std::map<std::string, QPoint> written;
    int n = 0;
    for (const app::WindowRow& row : app->windows.Rows()) {
        if (!row.position)
            continue;
        written[row.name] = available().topLeft() + QPoint(20 + 9 * n, 30 + 7 * n);
        setStoredPlace(bytes, row, written[row.name]);
        ++n;
    }
    writeOptions(bytes);

    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(testing::Message() << "start " << round);
        shell::VyreApp& vyre = start();
        const auto windows = placedWindows(vyre);
        showAndSettle(formsOf(windows));
        std::map<std::string, QPoint> shown;
        for (const auto& [row, form] : windows) {
            shown[row->name] = form->frameGeometry().topLeft();
            EXPECT_EQ(form->pos(), form->frameGeometry().topLeft()) << row->name;
            // A window that fits the screen at its place stands there.
            if (available().contains(QRect(written[row->name], form->frameGeometry().size())))
                EXPECT_EQ(shown[row->name], written[row->name]) << row->name;
            else
                EXPECT_TRUE(available().contains(form->frameGeometry())) << row->name;
        }
        vyre.Launcher()->close();
        bytes = optionsBytes();
        for (const auto& [row, form] : windows)
            EXPECT_EQ(storedPlace(bytes, *row), shown[row->name]) << row->name;
        // The next start begins where this one ended.
        for (const auto& [row, form] : windows)
            written[row->name] = storedPlace(bytes, *row);
    }
}

// Places no screen shows, as a damaged or foreign options file may hold them:
// every window, shown or not, ends up with its title bar on the screen, and
// that is what the file keeps.
TEST_F(WindowPlacement, PlacesOnNoScreenAreBroughtOntoTheNearestScreen)
{
    start().Launcher()->close();
    std::vector<uint8_t> bytes = optionsBytes();
    const QPoint wild[] = {{-23499, 9756}, {31072, 31072}, {-100000, -100000}, {INT_MIN, INT_MAX},
                           {5000, 10},     {10, -500},     {-2000, 300},       {INT_MAX, INT_MIN}};
    int n = 0;
    for (const app::WindowRow& row : app->windows.Rows())
        if (row.position)
            setStoredPlace(bytes, row, wild[n++ % std::size(wild)]);
    writeOptions(bytes);

    shell::VyreApp& vyre = start();
    const auto windows = placedWindows(vyre);
    // Every other window is shown; the rest keep their place unseen.
    std::vector<platform::Form*> shown;
    for (std::size_t i = 0; i < windows.size(); i += 2)
        shown.push_back(windows[i].second);
    showAndSettle(shown);
    for (platform::Form* form : shown) {
        const QRect frame = form->frameGeometry();
        EXPECT_TRUE(available().contains(frame.topLeft())) << form->objectName().toStdString();
        EXPECT_TRUE(available().contains(QPoint(frame.left() + std::min(frame.width(), 40) - 1, frame.top() + 19)))
            << form->objectName().toStdString();
    }
    vyre.Launcher()->close();
    bytes = optionsBytes();
    for (const auto& [row, form] : windows) {
        const QPoint place = storedPlace(bytes, *row);
        EXPECT_TRUE(available().contains(QRect(place, QSize(40, 20))))
            << row->name << " at " << place.x() << "," << place.y();
    }
}

// A place near the screen's far corner, as kept on a larger screen: shown, the
// window lies within the screen's available area.
TEST_F(WindowPlacement, ShownWindowsLieWithinTheScreen)
{
    start().Launcher()->close();
    std::vector<uint8_t> bytes = optionsBytes();
    for (const app::WindowRow& row : app->windows.Rows())
        if (row.position)
            setStoredPlace(bytes, row, available().bottomRight() - QPoint(120, 40));
    writeOptions(bytes);

    shell::VyreApp& vyre = start();
    const auto windows = placedWindows(vyre);
    showAndSettle(formsOf(windows));
    for (const auto& [row, form] : windows) {
        const QRect frame = form->frameGeometry();
        if (frame.width() <= available().width() && frame.height() <= available().height())
            // The window manager may still be answering the last move of a
            // window on a busy machine: give it a moment.
            EXPECT_TRUE(QTest::qWaitFor([&, window = form] { return available().contains(window->frameGeometry()); },
                                        3000))
                << row->name << " at " << form->frameGeometry().x() << "," << form->frameGeometry().y() << " "
                << form->frameGeometry().width() << "x" << form->frameGeometry().height();
        else
            EXPECT_EQ(frame.topLeft(), available().topLeft()) << row->name;
    }
}

// The grass-rabbit-fox world on its largest grid, with its plot, fits the
// screen (a 768-pixel-high one too: the plot gives up height).
TEST_F(WindowPlacement, TheLargestGrassRabbitFoxWorldFitsTheScreen)
{
    shell::VyreApp& vyre = start();
    platform::Form* parameters = vyre.windows.Find("TGRFForm");
    platform::Form* world = vyre.windows.Find("TGSRShowForm");
    ASSERT_NE(world, nullptr);
    showAndSettle({vyre.Launcher(), parameters});
    parameters->findChild<QRadioButton*>("GRFImageSizeRG2")->setChecked(true);
    int pumps = 0;
    fakes.pump.onPump = [&](int) {
        QCoreApplication::processEvents();
        if (++pumps == 40)
            parameters->RequestStop();
    };
    QTest::mouseClick(parameters->findChild<QPushButton*>("GRFOKBtn"), Qt::LeftButton);
    ASSERT_TRUE(world->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return world->PlaceSettled(); }, 10000));
    QTest::qWait(50);
    const QRect frame = world->frameGeometry();
    EXPECT_TRUE(available().contains(frame))
        << frame.width() << "x" << frame.height() << " at " << frame.x() << "," << frame.y();
    EXPECT_EQ(frame.topLeft(), available().topLeft());
    const QWidget* plot = world->findChild<QWidget*>("PlotView");
    ASSERT_NE(plot, nullptr);
    EXPECT_TRUE(plot->isVisible());
    EXPECT_GE(plot->height(), 60);
}

} // namespace
