#include "platform/qt/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QVariant>

namespace platform {

namespace {

Form::HintHandler& hintHandler()
{
    static Form::HintHandler handler;
    return handler;
}

// One application-wide filter: when the mouse enters a control that has a
// hint, the current hint handler receives it.
class HintFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Enter && watched->isWidgetType())
            Form::ShowHintOf(static_cast<QWidget*>(watched));
        return false;
    }
};

void ensureHintFilter()
{
    static HintFilter* filter = nullptr;
    if (!filter && qApp) {
        filter = new HintFilter;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
    }
}

} // namespace

Form::Form(FormSpec spec, const Services& services)
    : QMainWindow(nullptr),
      services_(services),
      spec_(std::move(spec)),
      session_(services.pump, services.clock)
{
    setWindowTitle(spec_.caption);
    if (spec_.left && spec_.top)
        move(*spec_.left, *spec_.top);
    ensureHintFilter();
}

void Form::ReallyClose() { close(); }

RunSession::Poster Form::PostToEventQueue()
{
    return [this](std::function<void()> request) {
        QTimer::singleShot(0, this, [request = std::move(request)] { request(); });
    };
}

void Form::ShowForm()
{
    show();
    raise();
    activateWindow();
}

void Form::OpenHelp(int context) { services_.help.showContext(spec_.helpFile, context); }

void Form::SetHint(QWidget* control, const QString& hint)
{
    control->setProperty("vyreHint", hint);
    control->setToolTip(hint);
}

void Form::InstallHintHandler(HintHandler handler) { hintHandler() = std::move(handler); }

void Form::ShowHintOf(QWidget* control)
{
    const QVariant hint = control->property("vyreHint");
    if (hint.isValid() && hintHandler())
        hintHandler()(hint.toString());
}

void Form::closeEvent(QCloseEvent* event)
{
    if (spec_.left && spec_.top) {
        *spec_.left = x();
        *spec_.top = y();
    }
    FormClose();
    if (spec_.appClosing && *spec_.appClosing)
        deleteLater();
    // Otherwise windows are hidden, never deleted while the program runs: a generation
    // loop further down the call stack may still be using this window.
    event->accept();
}

void Form::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        OpenHelp(spec_.helpContext);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

} // namespace platform

#include <QLabel>

namespace platform {

QWidget* MakePlaceholderBody(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName("PlaceholderText");
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setMargin(16);
    label->setMinimumSize(320, 160);
    return label;
}

} // namespace platform
