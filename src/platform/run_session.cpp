#include "platform/run_session.h"

#include "platform/clock.h"
#include "platform/pump.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

namespace {

// The rate readout is measured over at least this long.
constexpr int64_t RateWindowMs = 500;

} // namespace

void RunSession::Begin()
{
    running_ = true;
    stopRequest_ = false;
    paused_ = false;
    stepPermission_ = true;
    nextStepAt_ = -1;
    steps_ = 0;
    markSteps_ = 0;
    markAt_ = clock_.milliseconds();
    rate_ = 0;
    measured_ = false;
}

void RunSession::Finish()
{
    running_ = false;
    paused_ = false;
    stepPermission_ = true;
    if (!deferred_)
        return;
    std::function<void()> request = std::move(deferred_);
    deferred_ = nullptr;
    if (poster_)
        poster_(std::move(request));
    else
        request();
}

RunEnd RunSession::Run(const std::function<StepVerdict()>& step, RunHooks hooks)
{
    Begin();
    const RunEnd end = Loop(step, std::move(hooks));
    Finish();
    return end;
}

void RunSession::RequestStop()
{
    paused_ = false;
    stepPermission_ = true;
    stopRequest_ = true;
}

void RunSession::SetPace(double perSecond)
{
    pace_ = perSecond > 0 && std::isfinite(perSecond) ? perSecond : 0;
    nextStepAt_ = -1;
}

bool RunSession::DeferIfRunning(std::function<void()> request)
{
    if (!running_)
        return false;
    deferred_ = std::move(request);
    RequestStop();
    return true;
}

bool RunSession::Wait(int ms)
{
    RunHooks hooks;
    hooks.StopRequested = [this] { return stopRequest_; };
    return loop_.Wait(ms, hooks);
}

int RunSession::PaceWaitMs()
{
    if (pace_ <= 0) {
        nextStepAt_ = -1;
        return 0;
    }
    const auto now = static_cast<double>(clock_.milliseconds());
    if (nextStepAt_ < 0)
        nextStepAt_ = now;
    // The next step may start one period after this one started; a run that
    // fell behind (a slow step, a hold) does not race to catch up.
    nextStepAt_ += 1000.0 / pace_;
    if (nextStepAt_ < now)
        nextStepAt_ = now;
    return static_cast<int>(std::ceil(nextStepAt_ - now));
}

void RunSession::CountStep()
{
    ++steps_;
    const int64_t now = clock_.milliseconds();
    if (now - markAt_ >= RateWindowMs) {
        rate_ = static_cast<double>(steps_ - markSteps_) * 1000.0 / static_cast<double>(now - markAt_);
        markSteps_ = steps_;
        markAt_ = now;
        measured_ = true;
    } else if (!measured_ && now > markAt_) {
        // Before the first full window (and for a run shorter than one): the
        // rate since the run began.
        rate_ = static_cast<double>(steps_) * 1000.0 / static_cast<double>(now - markAt_);
    }
}

RunHooks RunSession::Compose(RunHooks hooks)
{
    RunHooks composed = hooks;
    if (hooks.Display)
        composed.Display = [this, own = std::move(hooks.Display)] {
            own();
            if (displayWatcher_)
                displayWatcher_();
        };
    composed.StopRequested = [this, own = std::move(hooks.StopRequested)] { return stopRequest_ || (own && own()); };
    composed.Held = [this, own = std::move(hooks.Held)] { return Held() || (own && own()); };
    composed.SlowMotionMs = [this, own = std::move(hooks.SlowMotionMs)] {
        const int slow = own ? own() : 0;
        return std::max(slow, PaceWaitMs());
    };
    composed.AfterGeneration = [this, own = std::move(hooks.AfterGeneration)] {
        if (own)
            own();
        // A paused run has used up its step; a step asked for while the
        // generation ran pauses before the next.
        if (paused_)
            stepPermission_ = false;
        CountStep();
    };
    return composed;
}

RunEnd RunSession::Loop(const std::function<StepVerdict()>& step, RunHooks hooks)
{
    nextStepAt_ = static_cast<double>(clock_.milliseconds()); // the first step starts now
    return loop_.Run(step, Compose(std::move(hooks)));
}

bool RunSession::TakeTick()
{
    if (!running_ || stopRequest_ || Held())
        return false;
    if (pace_ > 0) {
        const auto now = static_cast<double>(clock_.milliseconds());
        if (nextStepAt_ < 0)
            nextStepAt_ = now;
        if (now < nextStepAt_)
            return false;
        nextStepAt_ += 1000.0 / pace_;
        if (nextStepAt_ < now)
            nextStepAt_ = now;
    }
    if (paused_)
        stepPermission_ = false;
    CountStep();
    return true;
}

} // namespace platform
