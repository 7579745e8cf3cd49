#pragma once

// The Qt-backed services the program runs with. Windows never use these types
// directly: they receive a platform::Services and call the seams.

#include "platform/clock.h"
#include "platform/colour.h"
#include "platform/dialogs.h"
#include "platform/pump.h"
#include "platform/random.h"
#include "platform/services.h"

#include "platform/qt/help_window.h"

#include <QColor>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>

class QWidget;

namespace platform {

inline QColor toQColor(Colour c) { return QColor(redOf(c), greenOf(c), blueOf(c)); }
inline Colour fromQColor(const QColor& c)
{
    return makeColour(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue()));
}

inline QString qs(const std::string& text) { return QString::fromStdString(text); }

// A dialog filter in the "Description|*.ext;*.ext2" form, pairs repeating, as
// the file dialogs take it: "Vyre files|*.llf" -> "Vyre files (*.llf)". A
// description that already names its pattern ("Birds (*.brd)|*.brd") is not
// given it a second time.
QString qtFilter(const std::string& filter);

// Lets Qt's events act. A generation of a fast engine takes a few tens of
// microseconds while one look at the event queue costs about ten, so the pump
// looks at most once per MinGapUs: a call sooner after the last look returns
// at once. A click or a key still acts within a fraction of a millisecond,
// and the loop reads its stop request after every call as before.
class QtPump final : public Pump {
public:
    static constexpr int MinGapUs = 500;
    void processPendingEvents() override;
    void processPendingEventsNow() override;

private:
    std::chrono::steady_clock::time_point next_{};
};

class QtDialogs final : public Dialogs {
public:
    Answer message(const MessageRequest& request) override;
    bool question(const std::string& text) override;
    std::optional<std::string> openFile(const FileRequest& request) override;
    std::optional<std::string> saveFile(const FileRequest& request) override;
    std::optional<uint32_t> chooseColour(uint32_t initial, bool full) override;
};

// Shows the program's HTML help pages: <ProgramDir>help/<file name>/index.html
// for the contents and <context>.html for a topic.
class QtHelp final : public Help {
public:
    explicit QtHelp(std::string programDir) : programDir_(std::move(programDir)) {}
    ~QtHelp() override;
    void showContext(const std::string& helpFile, int context) override;
    // The page a context opens ("" when there is none); exposed for tests.
    QString pageFor(const std::string& helpFile, int context) const;
    HelpWindow* window() const { return window_; }

private:
    std::string programDir_;
    QPointer<HelpWindow> window_;
};

class QtShell final : public Shell {
public:
    bool open(const std::string& file, const std::string& parameters, const std::string& folder, int showMode) override;
};

class QtSound final : public Sound {
public:
    bool available() override;
    bool play(const std::string& wavPath) override;
};

class QtScreen final : public Screen {
public:
    int colourDepth() override;
};

// Owns one of each production service.
struct QtServices {
    explicit QtServices(const std::string& programDir);
    QtPump pump;
    Random random = Random::FromClock();
    SteadyClock clock;
    QtDialogs dialogs;
    QtHelp help;
    QtShell shell;
    QtSound sound;
    QtScreen screen;
    // The data-error message belongs to the program's message catalogue, so
    // the program passes its sink in.
    Services services(DataErrorSink& dataErrors);
};

} // namespace platform
