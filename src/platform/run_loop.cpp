#include "platform/run_loop.h"

#include "platform/clock.h"
#include "platform/pump.h"

#include <algorithm>

namespace platform {

void RunLoop::PumpEvents() { pump_.processPendingEvents(); }

bool RunLoop::Wait(int ms, const RunHooks& hooks)
{
    const int64_t deadline = clock_.milliseconds() + ms;
    for (int64_t now = clock_.milliseconds(); now < deadline; now = clock_.milliseconds()) {
        clock_.sleep(static_cast<int>(std::min<int64_t>(SliceMs, deadline - now)));
        pump_.processPendingEvents();
        if (StopRequested(hooks))
            return false;
    }
    return true;
}

RunEnd RunLoop::Run(const std::function<StepVerdict()>& step, const RunHooks& hooks)
{
    // The next display is due a display interval after the end of the last
    // one, and never sooner than DisplayCostFactor times as long as that one
    // took (twice by default): drawing takes at most about a third of a
    // run's time, however slow it is. What
    // a display left for the event queue (a frame drawn on the next pump)
    // counts as its drawing too: the pump after a display is added to it.
    int64_t lastDisplayEnd = clock_.milliseconds();
    int64_t lastDisplayCost = 0;
    int64_t lastStepCost = 0;
    const auto gapAfter = [&](int64_t displayCost) {
        // Slow generations: slower than the screen, or costing half a display
        // or more (a picture then shows only a few new generations at most).
        const bool slowSteps = lastStepCost >= hooks.DisplayIntervalMs || 2 * lastStepCost >= displayCost;
        const int factor =
            hooks.SlowStepCostFactor > 0 && slowSteps ? hooks.SlowStepCostFactor : hooks.DisplayCostFactor;
        return std::max<int64_t>(hooks.DisplayIntervalMs, std::max(factor, 1) * displayCost);
    };
    int64_t displayGap = hooks.DisplayIntervalMs;
    bool displayPending = hooks.StartShown; // the pump after the last display is still to come
    bool shown = hooks.StartShown;          // the display shows the last generation
    auto finish = [&](RunEnd end) {
        if (hooks.Display && !shown)
            hooks.Display();
        return end;
    };

    for (;;) {
        if (StopRequested(hooks))
            return finish(RunEnd::Stopped);
        // A held run sleeps between pumps instead of spinning on them, and
        // shows the generation it holds at (a pause or a single step would
        // otherwise leave the picture at the last display's generation).
        while (hooks.Held && hooks.Held()) {
            if (hooks.Display && !shown) {
                hooks.Display();
                lastDisplayEnd = clock_.milliseconds();
                shown = true;
            }
            clock_.sleep(SliceMs);
            pump_.processPendingEvents();
            if (StopRequested(hooks))
                return finish(RunEnd::Stopped);
        }

        const int64_t stepStart = clock_.milliseconds();
        const StepVerdict verdict = step();
        lastStepCost = clock_.milliseconds() - stepStart;
        shown = false;
        if (displayPending) {
            // Looks even if the pump looked a moment ago: the frame the
            // display asked for is drawn here and counts as its cost.
            const int64_t before = clock_.milliseconds();
            pump_.processPendingEventsNow();
            const int64_t queued = clock_.milliseconds() - before;
            lastDisplayEnd += queued;
            lastDisplayCost += queued;
            displayGap = gapAfter(lastDisplayCost);
            displayPending = false;
        } else {
            pump_.processPendingEvents();
        }
        bool stopped = StopRequested(hooks);
        if (!stopped) {
            if (hooks.Display) {
                const int64_t now = clock_.milliseconds();
                if (now - lastDisplayEnd >= displayGap) {
                    hooks.Display();
                    lastDisplayEnd = clock_.milliseconds();
                    lastDisplayCost = lastDisplayEnd - now;
                    displayGap = gapAfter(lastDisplayCost);
                    displayPending = true;
                    shown = true;
                }
            }
            // The last generation too is held for its slow-motion time.
            const int slow = hooks.SlowMotionMs ? hooks.SlowMotionMs() : 0;
            if (slow > 0 && !Wait(slow, hooks))
                stopped = true;
        }
        if (hooks.AfterGeneration)
            hooks.AfterGeneration();
        if (verdict == StepVerdict::Settled)
            return finish(RunEnd::Settled);
        if (verdict == StepVerdict::Finished)
            return finish(RunEnd::Finished);
        if (stopped)
            return finish(RunEnd::Stopped);
    }
}

} // namespace platform
