#pragma once

// One loop drives every long run of every engine, in the windows and in
// vyre-cli. The engine is a steppable object; the loop owns the rhythm around
// its steps: events after every generation, the stop request, slow motion in
// short slices that a stop cuts short, a pause that waits without spinning,
// and the display at most at display rate and always once at the end.

#include <cstdint>
#include <functional>

namespace platform {

class Clock;
class Pump;

// What a step tells the loop.
enum class StepVerdict {
    Continue, // run on
    Settled,  // the automatic stop: the run has settled
    Finished, // the engine has nothing more to do (a generation limit, an empty world)
};

// Why a run ended.
enum class RunEnd { Settled, Finished, Stopped };

// What the owner of a run (a window, a command) lets the loop know. Every
// member is optional.
struct RunHooks {
    // Read after every event pump; true ends the run before the next step.
    std::function<bool()> StopRequested;
    // While true the loop waits before the next step, pumping events in
    // short sleeps (a paused run, or one that steps on request).
    std::function<bool()> Held;
    // Milliseconds to wait after each generation (read every generation, so
    // a slider can change it during a run); 0 or less is no wait.
    std::function<int()> SlowMotionMs;
    // Shows the engine's state: the picture and the texts. Called when at
    // least DisplayIntervalMs, and at least DisplayCostFactor times as long as
    // the last display took, have passed since the end of the last call (by the clock), and once
    // when the run ends. A display that draws should finish its drawing
    // before it returns (a repaint, not a queued update), so that its cost is
    // measured.
    std::function<void()> Display;
    int DisplayIntervalMs = 16;
    // The next display waits at least this many times as long as the last
    // one took, so drawing takes at most 1 / (1 + factor) of a run's time
    // when it is slower than the screen (a third by default).
    int DisplayCostFactor = 2;
    // The factor instead of DisplayCostFactor while generations are slow:
    // slower than the screen (the last one took DisplayIntervalMs or more),
    // or taking at least half as long as the last display. Each display then
    // shows only a few new generations however rarely it comes, so a window
    // may give the engine a larger share (0: DisplayCostFactor).
    int SlowStepCostFactor = 0;
    // The owner showed the state the run starts from just before the run and
    // left that frame to the event queue: the pump after the first step draws
    // it and counts as a display, so the run's first display waits like any
    // other (instead of drawing again one interval in), and a run stopped
    // before its first step is not shown again.
    bool StartShown = false;
    // Called at the very end of every generation, after its events, display
    // and slow motion (a paused run uses up its step here).
    std::function<void()> AfterGeneration;
};

class RunLoop {
public:
    // The longest sleep between two looks at the stop request.
    static constexpr int SliceMs = 10;

    RunLoop(Pump& pump, Clock& clock) : pump_(pump), clock_(clock) {}

    // Steps until a step says Settled or Finished or the stop request is
    // read. Every generation is followed by one event pump and a look at the
    // stop request, so a stop is answered before the next step.
    RunEnd Run(const std::function<StepVerdict()>& step, const RunHooks& hooks = {});

    // Lets waiting events act once (a run's set-up does this before its first step).
    void PumpEvents();

    // Sleeps `ms` in slices of at most SliceMs, pumping after each; false when
    // `hooks.StopRequested` cut it short.
    bool Wait(int ms, const RunHooks& hooks);

private:
    bool StopRequested(const RunHooks& hooks) const { return hooks.StopRequested && hooks.StopRequested(); }

    Pump& pump_;
    Clock& clock_;
};

// The automatic stop of the cellular automata: a generation's pair (cells that
// changed, live cells) that equals the pair before it is a repeat; the run has
// settled when a repeat equals the repeat recorded before it. Both remembered
// pairs start at (1, 1).
class RepeatedPairStop {
public:
    struct Pair {
        int64_t Changes = 1;
        int64_t Population = 1;
        bool operator==(const Pair&) const = default;
    };

    void Reset() { *this = {}; }
    // Feeds one generation's pair; true when the run has settled.
    bool Record(int64_t changes, int64_t population)
    {
        const Pair pair{changes, population};
        bool settled = false;
        if (pair == last_) {
            settled = pair == repeat_;
            repeat_ = pair;
        }
        last_ = pair;
        return settled;
    }
    Pair Last() const { return last_; }
    Pair Repeat() const { return repeat_; }

private:
    Pair last_;
    Pair repeat_;
};

} // namespace platform
