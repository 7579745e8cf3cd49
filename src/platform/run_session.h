#pragma once

// The one place that knows whether a run is going. Every window (and every
// command) that runs an engine owns one session; the session owns what a run
// shares with the buttons around it:
//
//  - "a run is going" (Begin ... Finish), so runs never nest;
//  - the one stop request, answered between two generations;
//  - pause, resume and single step (a paused run is held before each step);
//  - pacing: at most so many generations or frames a second (unlimited by
//    default, which is the engine's own speed);
//  - at most one deferred request: a start, a load or a release asked for
//    while a run is going is remembered, the run is asked to stop, and the
//    request is carried out once the run has finished (a later request
//    replaces an earlier one);
//  - the rate actually achieved, for a readout.
//
// Runs driven by the session's loop call Loop(); runs whose frames come from
// a ticker outside the session (a frame timer) call TakeTick() once a tick.

#include "platform/run_loop.h"

#include <cstdint>
#include <functional>

namespace platform {

class RunSession {
public:
    RunSession(Pump& pump, Clock& clock) : clock_(clock), loop_(pump, clock) {}
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;

    // --- the run -------------------------------------------------------
    bool Running() const { return running_; }
    // A run begins: no stop request, not paused, the rate measured afresh.
    void Begin();
    // Steps on the run loop until the step ends the run or a stop is read.
    // The session's stop request, hold and pacing are put in front of the
    // owner's hooks (an owner's own StopRequested, Held and SlowMotionMs are
    // still read: either one stops, holds or waits).
    RunEnd Loop(const std::function<StepVerdict()>& step, RunHooks hooks = {});
    // The run is over: Running() is false, then the deferred request (if any)
    // is carried out, or handed to the poster.
    void Finish();
    // Begin, Loop, Finish.
    RunEnd Run(const std::function<StepVerdict()>& step, RunHooks hooks = {});

    // --- stop ----------------------------------------------------------
    // Ends the run after the current generation; a held run leaves its hold.
    void RequestStop();
    bool StopRequested() const { return stopRequest_; }
    void ClearStopRequest() { stopRequest_ = false; }

    // --- pause and single step ------------------------------------------
    void Pause()
    {
        paused_ = true;
        stepPermission_ = false;
    }
    void Resume()
    {
        paused_ = false;
        stepPermission_ = true;
    }
    // One more generation, then hold (pauses a run that is going).
    void Step()
    {
        paused_ = true;
        stepPermission_ = true;
    }
    bool Paused() const { return paused_; }
    // True while the run waits for a step or a resume.
    bool Held() const { return paused_ && !stepPermission_; }

    // --- pacing ----------------------------------------------------------
    // At most `perSecond` steps a second; 0 or less is unlimited.
    void SetPace(double perSecond);
    double Pace() const { return pace_; }
    bool Unlimited() const { return pace_ <= 0; }

    // --- the rate achieved -------------------------------------------------
    // Steps of this run so far.
    int64_t Steps() const { return steps_; }
    // Counts `n` more for the rate (a step that made several generations).
    void CountMore(int64_t n)
    {
        if (n > 0)
            steps_ += n;
    }
    // Steps a second, measured over the last half second or more of the run
    // (in its first half second: since it began; 0 until the clock moves).
    double Rate() const { return rate_; }

    // --- the deferred request -------------------------------------------
    // While a run is going: remembers `request` (replacing one remembered
    // before), asks the run to stop and returns true. Otherwise returns false
    // and the caller carries the request out now.
    bool DeferIfRunning(std::function<void()> request);
    bool HasDeferred() const { return static_cast<bool>(deferred_); }
    void DropDeferred() { deferred_ = nullptr; }
    // How Finish carries out the deferred request. Without a poster it runs at
    // once, on the finished run's stack; a window may post it to its event
    // queue instead, so that the old run's callers return first.
    using Poster = std::function<void(std::function<void()>)>;
    void SetPoster(Poster poster) { poster_ = std::move(poster); }

    // --- waiting ----------------------------------------------------------
    // Sleeps `ms` in short slices with events between them; false when a stop
    // request cut the wait short.
    bool Wait(int ms);

    // --- runs ticked from outside -----------------------------------------
    // For a run whose frames come from a ticker: true when a frame may be made
    // now (running, no stop request, not held, and the pace allows it); the
    // frame counts as made, and a single step is used up.
    bool TakeTick();

    // --- displays ----------------------------------------------------------
    // Called right after each display of a run on Loop(): a run bar brings its
    // readout up to date there, so that it is drawn with the picture (in a
    // window with a 3-D view every text that changes on its own costs a
    // whole composition of the window).
    void SetDisplayWatcher(std::function<void()> watcher) { displayWatcher_ = std::move(watcher); }

    RunLoop& TheLoop() { return loop_; }

private:
    RunHooks Compose(RunHooks hooks);
    // Milliseconds until the pace allows the next step (0: now); moves the
    // pace's schedule on by one step.
    int PaceWaitMs();
    void CountStep();

    Clock& clock_;
    RunLoop loop_;

    bool running_ = false;
    bool stopRequest_ = false;
    bool paused_ = false;
    bool stepPermission_ = true;

    double pace_ = 0;        // steps a second; 0 unlimited
    double nextStepAt_ = -1; // clock milliseconds; below 0: not scheduled yet

    int64_t steps_ = 0;
    int64_t markSteps_ = 0;
    int64_t markAt_ = 0;
    double rate_ = 0;
    bool measured_ = false; // a full measuring window has passed

    std::function<void()> deferred_;
    Poster poster_;
    std::function<void()> displayWatcher_;
};

} // namespace platform
