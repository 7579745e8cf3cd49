/*
 * Drives Progress from a precise QTimer, taking each frame's delta and the total since enabling
 * from a QElapsedTimer that SetEnabled restarts.
 */
#include "scene/gl/cadencer.h"

#include <algorithm>

namespace scene {

Cadencer::Cadencer(QObject* parent) : QObject(parent)
{
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Cadencer::Tick);
}

void Cadencer::SetEnabled(bool enabled)
{
    if (enabled == timer_.isActive())
        return;
    if (enabled) {
        clock_.start();
        // With last_ back at zero, the first Tick's delta is the time since enabling, not since an
        // earlier run.
        last_ = 0;
        timer_.start(std::max(sleep_, 0));
    } else {
        timer_.stop();
    }
}

void Cadencer::SetSleep(int milliseconds)
{
    sleep_ = milliseconds;
    timer_.setInterval(std::max(sleep_, 0));
}

void Cadencer::Tick()
{
    const qint64 now = clock_.nsecsElapsed();
    const double delta = (now - last_) / 1e9;
    last_ = now;
    emit Progress(delta, now / 1e9);
}

} // namespace scene
