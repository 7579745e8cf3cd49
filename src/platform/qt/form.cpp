#include "platform/qt/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <limits>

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

// A title bar is taken to be on a screen when a strip this high and at least
// this wide (or the window's width) of it lies in the screen's available area.
constexpr int TitleBarHeight = 20;
constexpr int TitleBarGrip = 40;
// After a window is shown its frame is looked for every SettleIntervalMs, at
// most SettleTries times; no frame by then means no window manager frames it.
constexpr int SettleIntervalMs = 20;
constexpr int SettleTries = 50;
// Places from a settings file may hold any number: beyond this they are
// nowhere near a screen, and rectangles stay far from integer overflow.
constexpr int FarAway = 1 << 24;

// The borders a window manager last drew around one of our windows.
QMargins& lastFrameMargins()
{
    static QMargins margins;
    return margins;
}

// How far apart two rectangles are (0 when they meet), in 64 bits.
int64_t gap(const QRect& a, const QRect& b)
{
    const int64_t dx = std::max<int64_t>({0, int64_t{b.left()} - a.right(), int64_t{a.left()} - b.right()});
    const int64_t dy = std::max<int64_t>({0, int64_t{b.top()} - a.bottom(), int64_t{a.top()} - b.bottom()});
    return dx + dy;
}

// The available area of the screen nearest to `rect` (the one it overlaps
// most, or the closest one); empty without a screen.
QRect availableAreaNear(const QRect& rect)
{
    QRect best;
    int64_t bestOverlap = -1;
    int64_t bestGap = std::numeric_limits<int64_t>::max();
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        const QRect common = area.intersected(rect);
        const int64_t overlap = common.isEmpty() ? 0 : int64_t{common.width()} * common.height();
        const int64_t distance = gap(rect, area);
        if (overlap > bestOverlap || (overlap == bestOverlap && distance < bestGap)) {
            best = area;
            bestOverlap = overlap;
            bestGap = distance;
        }
    }
    return best;
}

// `place` moved as little as possible so that a frame of `size` lies within
// `area`; a frame larger than the area goes to the area's corner.
QPoint within(const QRect& area, QPoint place, QSize size)
{
    const auto fit = [](int at, int length, int from, int room) {
        if (length >= room)
            return from;
        return std::clamp(at, from, from + room - length);
    };
    return {fit(place.x(), size.width(), area.left(), area.width()),
            fit(place.y(), size.height(), area.top(), area.height())};
}

} // namespace

Form::Form(FormSpec spec, const Services& services)
    : QMainWindow(nullptr),
      services_(services),
      spec_(std::move(spec)),
      session_(services.pump, services.clock)
{
    setWindowTitle(spec_.caption);
    if (spec_.left && spec_.top) {
        place_ = OnSomeScreen(QPoint(*spec_.left, *spec_.top), QSize(TitleBarGrip, TitleBarHeight));
        move(place_);
        placePending_ = true;
    }
    ensureHintFilter();
}

QPoint Form::OnSomeScreen(QPoint place, QSize frameSize)
{
    const QPoint sane(std::clamp(place.x(), -FarAway, FarAway), std::clamp(place.y(), -FarAway, FarAway));
    const QSize size(std::clamp(frameSize.width(), 1, FarAway), std::clamp(frameSize.height(), 1, FarAway));
    const QRect titleBar(sane, QSize(size.width(), TitleBarHeight));
    const int grip = std::min(size.width(), TitleBarGrip);
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->availableGeometry().intersected(titleBar);
        if (common.width() >= grip && common.height() >= TitleBarHeight)
            return place;
    }
    const QRect area = availableAreaNear(QRect(sane, size));
    if (area.isEmpty())
        return place;
    return within(area, sane, size);
}

QPoint Form::FramePosition() const { return isVisible() ? pos() : place_; }

QMargins Form::FrameMargins() const
{
    if (FrameKnown())
        return windowHandle()->frameMargins();
    return lastFrameMargins();
}

QRect Form::AvailableArea() const { return availableAreaNear(QRect(FramePosition(), size().grownBy(FrameMargins()))); }

bool Form::FrameKnown() const
{
    const QWindow* window = windowHandle();
    return window && isVisible() && !window->frameMargins().isNull();
}

void Form::PlaceFrameAt(QPoint place)
{
    place_ = place;
    // Once the frame is known, move() places the frame; before that it places
    // the inner area, and the place is checked again when the frame appears.
    move(place);
    placePending_ = !FrameKnown();
    // A hidden window's size may not be its final one: it is kept on screen
    // when shown.
    if (isVisible())
        KeepOnScreen();
}

QPoint Form::StoredPlace() const
{
    if (spec_.left && spec_.top)
        return OnSomeScreen(QPoint(*spec_.left, *spec_.top), size().grownBy(FrameMargins()));
    return FramePosition();
}

void Form::MoveToScreenTopLeft() { PlaceFrameAt(AvailableArea().topLeft()); }

void Form::KeepOnScreen()
{
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    const QSize frameSize = size().grownBy(FrameMargins());
    const QPoint now = FramePosition();
    const QRect area = availableAreaNear(QRect(now, frameSize));
    if (area.isEmpty())
        return;
    const QPoint kept = within(area, now, frameSize);
    if (kept != now)
        PlaceFrameAt(kept);
}

void Form::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    KeepOnScreen();
    settleTries_ = 0;
    SettlePlace();
}

void Form::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous()) {
        // Shown again, the window goes back to where its frame is now.
        place_ = pos();
        placePending_ = true;
    }
    QMainWindow::hideEvent(event);
}

void Form::SettlePlace()
{
    if (!placePending_ || !isVisible())
        return;
    if (FrameKnown()) {
        lastFrameMargins() = windowHandle()->frameMargins();
        placePending_ = false;
        // Before the frame was known a move placed the inner area where the
        // frame should be, or the window manager chose a place of its own:
        // the frame goes to its place now. (The program moves its windows
        // through PlaceFrameAt, which keeps the place up to date.)
        if (pos() != place_)
            move(place_);
        KeepOnScreen();
        return;
    }
    if (++settleTries_ > SettleTries) {
        // No frame: the inner area's corner is the frame's, and already there.
        placePending_ = false;
        return;
    }
    QTimer::singleShot(SettleIntervalMs, this, [this] { SettlePlace(); });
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
        const QPoint place = FramePosition();
        *spec_.left = place.x();
        *spec_.top = place.y();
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
