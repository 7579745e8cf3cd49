#include "platform/qt/run_bar.h"

#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QShortcut>
#include <QSlider>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace platform {

RunBar::RunBar(RunSession& session, const QString& unit, QWidget* parent)
    : QToolBar(parent),
      session_(session),
      unit_(unit)
{
    setObjectName("RunBar");
    setWindowTitle("Run");
    setMovable(false);
    setFloatable(false);

    pause_ = new QToolButton(this);
    pause_->setObjectName("RunBarPauseBtn");
    pause_->setText("Pause");
    pause_->setToolTip("Pause or resume the run (Space)");
    connect(pause_, &QToolButton::clicked, this, &RunBar::TogglePause);
    addWidget(pause_);

    step_ = new QToolButton(this);
    step_->setObjectName("RunBarStepBtn");
    step_->setText("Step");
    step_->setToolTip("One " + QString(unit_ == "frames" ? "frame" : "generation") + ", then pause (. or Right)");
    connect(step_, &QToolButton::clicked, this, &RunBar::SingleStep);
    addWidget(step_);

    // The slider's tool tip names it and its setting, and the rate achieved
    // comes before the setting's text: in a narrow window what folds away
    // first is what the slider's tip repeats.
    speed_ = new QSlider(Qt::Horizontal, this);
    speed_->setObjectName("RunBarSpeed");
    speed_->setRange(0, UnlimitedPosition);
    speed_->setPageStep(PositionsPerDecade);
    speed_->setFixedWidth(80);
    addWidget(speed_);

    rate_ = new QLabel(this);
    rate_->setObjectName("RunBarRate");
    rateUnit_ = unit_ == "generations" ? QString("gen") : unit_;
    rate_->setMinimumWidth(rate_->fontMetrics().horizontalAdvance(" 99999 " + rateUnit_ + "/s") + 4);
    rate_->setToolTip(unit_ + " a second of the run, as achieved");
    addWidget(rate_);

    speedText_ = new QLabel(this);
    speedText_->setObjectName("RunBarSpeedText");
    speedText_->setMinimumWidth(speedText_->fontMetrics().horizontalAdvance(" max unlimited") + 4);
    addWidget(speedText_);

    // Unlimited unless the session was paced before: the engine's own speed.
    int position = UnlimitedPosition;
    if (!session_.Unlimited())
        position = static_cast<int>(std::lround(std::log10(session_.Pace()) * PositionsPerDecade));
    speed_->setValue(std::clamp(position, 0, UnlimitedPosition));
    connect(speed_, &QSlider::valueChanged, this, &RunBar::SpeedChanged);
    SpeedChanged(speed_->value());

    // During a run the readout changes with the run's pictures (one
    // composition of the window for both); the timer keeps it up to date
    // when there are none: between runs, while held, in runs ticked from
    // outside, and in runs whose pictures come less than once a second.
    session_.SetDisplayWatcher([bar = QPointer<RunBar>(this)] {
        if (bar) {
            bar->Refresh();
            bar->refreshedWithPicture_.start();
        }
    });
    timer_ = new QTimer(this);
    timer_->setInterval(250);
    connect(timer_, &QTimer::timeout, this, [this] {
        const bool pictured = refreshedWithPicture_.isValid() && refreshedWithPicture_.elapsed() < 1000;
        if (!pictured || !session_.Running() || session_.Held())
            Refresh();
    });
    timer_->start();
    Refresh();
}

double RunBar::PaceAt(int position)
{
    if (position >= UnlimitedPosition)
        return 0;
    // Rounded to two significant figures, so the text and the pace agree.
    const double raw = std::pow(10.0, static_cast<double>(std::max(position, 0)) / PositionsPerDecade);
    const double scale = std::pow(10.0, std::floor(std::log10(raw)) - 1);
    return std::round(raw / scale) * scale;
}

QString RunBar::PaceText(double pace)
{
    if (pace <= 0)
        return "unlimited";
    return QString::number(pace, 'g', 6) + " /s";
}

void RunBar::SpeedChanged(int position)
{
    const double pace = PaceAt(position);
    session_.SetPace(pace);
    speedText_->setText(PaceText(pace));
    speed_->setToolTip("Speed: at most so many " + unit_ + " a second, now " + PaceText(pace) +
                       " (at the right end unlimited: the engine's own speed)");
}

void RunBar::TogglePause()
{
    if (session_.Paused())
        session_.Resume();
    else
        session_.Pause();
    Refresh();
}

void RunBar::SingleStep()
{
    session_.Step();
    Refresh();
}

void RunBar::Refresh()
{
    // The buttons stay enabled: a pause or a step asked for between runs
    // changes nothing (every run begins unpaused).
    const bool running = session_.Running() && !session_.StopRequested();
    pause_->setText(running && session_.Paused() ? "Resume" : "Pause");
    if (!running) {
        rate_->setText(QString());
    } else if (session_.Held()) {
        rate_->setText(" paused at " + QString::number(session_.Steps()));
    } else {
        // A slow run (a large flock, a huge universe) reads in tenths: a frame
        // every 1.2 s is "0.8", not "1" or "0".
        const double rate = session_.Rate();
        const QString figure = rate < 9.95 ? QString::number(rate, 'f', 1) : QString::number(std::lround(rate));
        rate_->setText(" " + figure + " " + rateUnit_ + "/s");
    }
}

RunBar* AddRunBar(QMainWindow& window, RunSession& session, const QString& unit)
{
    auto* bar = new RunBar(session, unit, &window);
    window.addToolBar(Qt::BottomToolBarArea, bar);
    AddRunBarKeys(window, *bar);
    return bar;
}

void AddRunBarKeys(QWidget& window, RunBar& bar)
{
    auto key = [&](const QKeySequence& sequence, void (RunBar::*action)()) {
        auto* shortcut = new QShortcut(sequence, &window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, &bar, action);
    };
    key(QKeySequence(Qt::Key_Space), &RunBar::TogglePause);
    key(QKeySequence(Qt::Key_Period), &RunBar::SingleStep);
    key(QKeySequence(Qt::Key_Right), &RunBar::SingleStep);
}

} // namespace platform
