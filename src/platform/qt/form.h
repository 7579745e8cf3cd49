#pragma once

// The base of every window of the program. It does what every window does the
// same way: takes its Left/Top from its settings pair when created and writes
// it back when closed; closing only hides it (windows live until the program
// ends); F1 opens its help context; hints of its controls go to the hint target.

#include "platform/run_session.h"
#include "platform/services.h"

#include <QMainWindow>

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
    void keyPressEvent(QKeyEvent* event) override;
    // Runs in the close event, after the position is stored: a window stops
    // what it runs here.
    virtual void FormClose() {}

    Services services_;
    FormSpec spec_;

private:
    RunSession session_;
};

} // namespace platform

namespace platform {

// The body of a window whose simulation has not been built yet: a short note
// of what will be there, so every launcher entry opens a real window.
QWidget* MakePlaceholderBody(const QString& text, QWidget* parent);

} // namespace platform
