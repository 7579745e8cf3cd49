#pragma once

// The base of every window of the program. It does what every window does the
// same way: takes its Left/Top from its settings pair when created and writes
// it back when closed; closing only hides it (windows live until the program
// ends); F1 opens its help context; hints of its controls go to the hint target.
//
// A window's place is the top-left corner of its frame (title bar and border
// included), both when it is read from the settings and when it is written
// back, so that closing and opening again leaves it where it was. A window
// manager frames a window only after it is shown: the place is checked once
// the frame is known, and the window moved there if it is not. A place whose
// title bar would be on no screen is moved onto the nearest one, and a window
// being shown is kept within the available area of its screen.

#include "platform/run_session.h"
#include "platform/services.h"

#include <QMainWindow>
#include <QMargins>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

struct FormSpec {
    QString caption;
    int32_t* left = nullptr; // the window's position pair in the settings, if it has one
    int32_t* top = nullptr;
    int helpContext = 0;
    std::string helpFile = "Deruz.hlp";
    const bool* appClosing = nullptr; // when true, closing destroys instead of hiding
};

class Form : public QMainWindow {
    Q_OBJECT
public:
    Form(FormSpec spec, const Services& services);

    // Closes the window for good at program end: the close event still stores
    // the position; the window is hidden, and destroyed after the event loop.
    virtual void ReallyClose();

    // Makes the window visible and brings it to the front.
    void ShowForm();

    // Asks whatever this window runs (a generation loop, a flight) to stop at
    // its next check. The launcher asks every window at exit and at shutdown.
    // A window whose run needs more than the session's stop overrides this
    // and calls the base.
    virtual void RequestStop() { session_.RequestStop(); }
    bool StopRequested() const { return session_.StopRequested(); }
    void ClearStopRequest() { session_.ClearStopRequest(); }

    // The window's run: whether one is going, its stop request, pause, step,
    // pacing and the request deferred until it has finished.
    RunSession& Session() { return session_; }
    const RunSession& Session() const { return session_; }
    // A poster for the session that carries the deferred request out from
    // this window's event queue, once the finished run's callers have returned.
    RunSession::Poster PostToEventQueue();

    // The top-left corner of the window's frame: where it is while shown,
    // where it will go when next shown otherwise.
    QPoint FramePosition() const;
    // Puts the frame's top-left corner at `place` (now, or when next shown),
    // kept within the available area of the screen once shown.
    void PlaceFrameAt(QPoint place);
    // The place the settings keep for this window (its place now if it keeps
    // none).
    QPoint StoredPlace() const;
    // The top-left corner of the available area of the window's screen.
    void MoveToScreenTopLeft();
    // Moves the window so that its frame lies within the available area of
    // its screen (its top-left corner, when it is larger than that area).
    void KeepOnScreen();
    // The available area (screen less panels and docks) of the screen the
    // window is on, or is nearest to.
    QRect AvailableArea() const;
    // The frame's borders around the window's inner area: as the window
    // manager drew them, or as it drew them for another window while this one
    // has not been framed yet (none without a window manager).
    QMargins FrameMargins() const;

    // False from showing the window until its place has been checked against
    // the frame (or no frame came).
    bool PlaceSettled() const { return !placePending_; }

    // A place whose title bar would lie on no screen, moved onto the nearest
    // screen's available area; any other place as it is.
    static QPoint OnSomeScreen(QPoint place, QSize frameSize);

    int HelpContext() const { return spec_.helpContext; }
    void OpenHelp(int context);

    // Sets a control's hint (shown in the hint bar and as its tooltip).
    static void SetHint(QWidget* control, const QString& hint);

    // The application's hint handler, called with the hint of the control under
    // the mouse. Like a single application-wide hook: installing replaces it.
    using HintHandler = std::function<void(const QString&)>;
    static void InstallHintHandler(HintHandler handler);
    static void ShowHintOf(QWidget* control);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Runs in the close event, after the position is stored: a window stops
    // what it runs here.
    virtual void FormClose() {}

    Services services_;
    FormSpec spec_;

private:
    bool FrameKnown() const;
    // Runs after the window is shown until the frame is known (or it is clear
    // that no window manager frames it): moves the frame to its place.
    void SettlePlace();

    // Where the frame goes when the window is shown.
    QPoint place_;
    // The place is still to be checked against the real frame.
    bool placePending_ = false;
    int settleTries_ = 0;
    RunSession session_;
};

} // namespace platform

namespace platform {

// The body of a window whose simulation has not been built yet: a short note
// of what will be there, so every launcher entry opens a real window.
QWidget* MakePlaceholderBody(const QString& text, QWidget* parent);

} // namespace platform
