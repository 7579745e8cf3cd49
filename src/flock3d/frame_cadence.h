#pragma once

// When a window whose frames come from a ticker draws them. A picture is due
// a display interval after the end of the last drawing, and never sooner than
// `costFactor` times as long as that drawing took: when the engine is faster
// than the screen the frames in between are made and not drawn, and drawing
// takes at most 1 / (1 + costFactor) of the time however slow it is. Frames
// slower than the interval are each drawn once. What a picture leaves for the
// event loop (the toolkit puts the window together and hands it to the
// display server after the widget has drawn) counts as its cost too.

#include "platform/clock.h"

#include <algorithm>
#include <cstdint>

namespace flock3d {

class FrameCadence {
public:
    explicit FrameCadence(platform::Clock& clock, int intervalMs = 16, int costFactor = 2)
        : clock_(clock),
          interval_(std::max(intervalMs, 0)),
          factor_(std::max(costFactor, 1))
    {}

    // The next picture is due at once (a flight begins).
    void Restart() { gap_ = 0; }
    // A picture may be drawn now.
    bool Due() { return clock_.milliseconds() - lastEnd_ >= gap_; }
    // A picture was drawn from `startMs` (by the clock) until now.
    void Drawn(int64_t startMs)
    {
        lastEnd_ = clock_.milliseconds();
        cost_ = std::max<int64_t>(lastEnd_ - startMs, 0);
        gap_ = std::max<int64_t>(interval_, factor_ * cost_);
    }
    // The last picture took `ms` more after Drawn, in the event loop: the
    // next one is due that much later, and it counts in the picture's cost.
    void Queued(int64_t ms)
    {
        if (ms <= 0)
            return;
        lastEnd_ += ms;
        cost_ += ms;
        gap_ = std::max<int64_t>(interval_, factor_ * cost_);
    }
    // Milliseconds from the end of the last picture to the next.
    int64_t GapMs() const { return gap_; }
    int64_t Now() { return clock_.milliseconds(); }

private:
    platform::Clock& clock_;
    int64_t interval_;
    int64_t factor_;
    int64_t lastEnd_ = 0;
    int64_t cost_ = 0;
    int64_t gap_ = 0;
};

} // namespace flock3d
