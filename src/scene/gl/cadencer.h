#pragma once

// The frame ticker: while enabled it emits Progress once a frame, with the
// seconds since the last frame and since it was enabled, and sleeps the set
// number of milliseconds between frames (0 or less: as fast as the event loop
// allows). It runs on the event loop, never in a loop of its own.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace scene {

class Cadencer : public QObject {
    Q_OBJECT
public:
    explicit Cadencer(QObject* parent = nullptr);

    void SetEnabled(bool enabled);
    bool Enabled() const { return timer_.isActive(); }
    void SetSleep(int milliseconds);
    int Sleep() const { return sleep_; }

signals:
    void Progress(double deltaSeconds, double totalSeconds);

private:
    void Tick();

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    int sleep_ = 0;
};

} // namespace scene
