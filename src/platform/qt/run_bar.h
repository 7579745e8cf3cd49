#pragma once

// The run bar every simulation window shows under its own controls: pause and
// resume, a single step (one generation or one frame), a speed slider from 1
// a second to unlimited on a logarithmic scale, and the rate achieved. It
// drives the window's run session and reads it back; the window's own
// buttons stay as they are. Keys: Space pauses and resumes, "." or the Right
// arrow makes a single step.

#include "platform/run_session.h"

#include <QElapsedTimer>
#include <QString>
#include <QToolBar>

class QLabel;
class QMainWindow;
class QSlider;
class QTimer;
class QToolButton;

namespace platform {

class RunBar : public QToolBar {
    Q_OBJECT
public:
    // `unit` names what a step makes: "generations" or "frames".
    RunBar(RunSession& session, const QString& unit, QWidget* parent);

    // The slider runs from 0 (1 a second) in ten positions a decade up to
    // 10 000 a second; one more position, the last, is unlimited.
    static constexpr int PositionsPerDecade = 10;
    static constexpr int UnlimitedPosition = 4 * PositionsPerDecade + 1;
    // Steps a second at a slider position; 0 is unlimited.
    static double PaceAt(int position);
    // "unlimited", "1 /s", "2.5 /s", "630 /s", "10000 /s".
    static QString PaceText(double pace);

    // Reads the session back into the bar: the pause button's caption, what
    // is enabled, the rate achieved. A timer calls it while the window shows.
    void Refresh();

    void TogglePause();
    void SingleStep();

private:
    void SpeedChanged(int position);

    RunSession& session_;
    QString unit_;
    QString rateUnit_; // the readout's short form: "gen/s", "frames/s"
    QToolButton* pause_ = nullptr;
    QToolButton* step_ = nullptr;
    QSlider* speed_ = nullptr;
    QLabel* speedText_ = nullptr;
    QLabel* rate_ = nullptr;
    QTimer* timer_ = nullptr;
    QElapsedTimer refreshedWithPicture_; // the last refresh made with a run's display
};

// Puts a run bar for `session` at the bottom of `window`, with its keys.
RunBar* AddRunBar(QMainWindow& window, RunSession& session, const QString& unit);

// The bar's keys anywhere in `window` (for a bar the window places itself):
// Space, "." and Right. A focused text box keeps the keys it edits with.
void AddRunBarKeys(QWidget& window, RunBar& bar);

} // namespace platform
