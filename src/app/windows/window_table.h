#pragma once

// Every window of the program is one row of one table: its name, caption,
// factory, help topic, position pair in the options file, launcher entries,
// close order and whether it runs something the launcher must stop. Start-up
// creates the windows by walking the table, the launcher builds its buttons
// and menu from it, shutdown stops, closes and destroys by walking it, and
// windows find each other in it (`Get<T>()`, through AppContext::windows).
//
// Adding a window: its own .h/.cpp, one row in its subsystem's
// Register...Windows function, its help page.

#include "app/context.h"
#include "platform/qt/form.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app {

// A picture button in the launcher's tool panel, `x` pixels from the left.
struct LauncherButton {
    std::string name; // the button's objectName
    int x = 0;
    int width = 32;
    QString hint;
};

// An entry of the launcher's menu bar; entries stand in ascending `order`.
struct LauncherMenuEntry {
    std::string name; // the action's objectName
    QString caption;
    int order = 0;
};

struct WindowRow {
    // The window's class name, which is also its objectName and its id here.
    std::string name{};
    QString caption{};
    std::function<platform::Form*(AppContext&, platform::FormSpec)> create{};
    std::string helpFile = "Deruz.hlp";
    int helpContext = 0;
    // Where the window keeps its Left/Top in the options file, if it does:
    // a pair of words no other row and no setting uses.
    std::optional<PositionSlot> position{};
    std::optional<LauncherButton> button{};
    std::optional<LauncherMenuEntry> menu{};
    // Shutdown closes windows in ascending close order (equal: table order).
    int closeOrder = 100;
    // The window runs a loop that the launcher's Exit button stops.
    bool runs = false;
};

// The factory of a row whose window is built as `T(context, spec)`.
template <class T>
std::function<platform::Form*(AppContext&, platform::FormSpec)> Factory()
{
    return
        [](AppContext& context, platform::FormSpec spec) -> platform::Form* { return new T(context, std::move(spec)); };
}

class WindowTable {
public:
    WindowTable() = default;
    WindowTable(const WindowTable&) = delete;
    WindowTable& operator=(const WindowTable&) = delete;
    ~WindowTable() { DestroyAll(); }

    // Appends a row. A second row with the same name, or a position pair that
    // is not two words of the options record, holds a setting or is another
    // row's, is a programming error (std::logic_error).
    void Add(WindowRow row);
    const std::vector<WindowRow>& Rows() const { return rows_; }
    const WindowRow* RowOf(const std::string& name) const;

    // The FormSpec a row's window is built with: caption, its position pair in
    // `options`, help topic.
    static platform::FormSpec SpecFor(const WindowRow& row, Options& options);

    // Makes this the table of `context` (AppContext::windows, which then
    // points here for as long as the windows live) and creates every window
    // not yet created, in table order, hidden. Windows look each
    // other up when they need one, not while they are built: a window built
    // early would miss those built after it.
    void CreateAll(AppContext& context);

    // The window of a row (null before CreateAll, or once destroyed).
    platform::Form* Find(const std::string& name) const;
    // The window whose class is exactly T (null if none was created, or it
    // was destroyed). Each window class has one row.
    template <class T>
    T* Get() const
    {
        for (const QPointer<platform::Form>& form : forms_)
            if (form && form->metaObject() == &T::staticMetaObject)
                return static_cast<T*>(form.data());
        return nullptr;
    }

    // Every created window, in ascending close order.
    std::vector<platform::Form*> InCloseOrder() const;

    // Destroys the windows in reverse order of creation. Only after the event
    // loop has ended: no running loop may still hold one.
    void DestroyAll();

private:
    std::vector<WindowRow> rows_;
    // Guarded: a window destroyed on closing reads as null and is never
    // deleted twice.
    std::vector<QPointer<platform::Form>> forms_;
};

// How a window finds another: the window of class T in the table of the
// program `context` belongs to (null for a window built on its own, or when
// the table has no such window).
template <class T>
T* WindowOf(const AppContext& context)
{
    return context.windows ? context.windows->Get<T>() : nullptr;
}

// Shows the window of row `name` (for a window whose class the caller does
// not know); false when there is none.
bool ShowWindow(const AppContext& context, const std::string& name);

} // namespace app
