#include "ca3d/universe.h"

#include "platform/number_text.h"
#include "platform/pump.h"
#include "platform/random.h"

#include <algorithm>
#include <cstring>

namespace ca3d {

TUniverse3D::TUniverse3D(platform::Random& random) : random_(random) { SetMaxIndex(9); }

void TUniverse3D::SetMaxIndex(int n)
{
    const int oldS = cells_.empty() ? 0 : Edge();
    const int newS = n < 0 ? 0 : n + 1;
    const std::size_t total = static_cast<std::size_t>(newS) * newS * newS;
    std::vector<uint8_t> cells(total, 0);
    // Keep the cells whose three indices exist in both sizes.
    const int keep = std::min(oldS, newS);
    for (int i = 0; i < keep; ++i)
        for (int j = 0; j < keep; ++j)
            std::memcpy(cells.data() + (static_cast<std::size_t>(i) * newS + j) * newS,
                        cells_.data() + (static_cast<std::size_t>(i) * oldS + j) * oldS,
                        static_cast<std::size_t>(keep));
    maxIndex_ = newS - 1;
    cells_ = std::move(cells);
    // Release the old cubes before taking the new ones: at 512 each is 128 MiB.
    previous_ = {};
    marks_ = {};
    previous_.assign(total, 0);
    marks_.assign(total, cmUnevaluated);
}

void TUniverse3D::Release()
{
    cells_ = {};
    previous_ = {};
    marks_ = {};
}

void TUniverse3D::Allocate()
{
    const int S = Edge() < 0 ? 0 : Edge();
    const std::size_t total = static_cast<std::size_t>(S) * S * S;
    cells_.assign(total, 0);
    previous_.assign(total, 0);
    marks_.assign(total, cmUnevaluated);
}

void TUniverse3D::Clear() { std::fill(cells_.begin(), cells_.end(), uint8_t{0}); }

void TUniverse3D::RandomFill(int64_t limit)
{
    random_.reseedFromClock();
    Clear();
    if (cells_.empty())
        return;
    const int M = MaxIndex();
    int64_t live = 0;
    for (int i = 1; i < M && live < limit; ++i)
        for (int j = 1; j < M && live < limit; ++j) {
            uint8_t* row = cells_.data() + Index(i, j, 0);
            for (int k = 1; k < M && live < limit; ++k) {
                const uint8_t v = static_cast<uint8_t>(random_.next(2));
                row[k] = v;
                live += v;
            }
        }
}

void TUniverse3D::RequestRun()
{
    Pause = false;
    StepPermission = true;
}

void TUniverse3D::RequestStep()
{
    Pause = true;
    StepPermission = true;
}

void TUniverse3D::RequestStop(platform::Pump* pump)
{
    Pause = false;
    StepPermission = true;
    if (pump)
        pump->processPendingEvents();
    StopRequest = true;
}

std::string CycleStatusText(int64_t changes, int64_t population, int64_t cycle)
{
    return "Pixel Vyre:  Hamming:" + std::to_string(changes) + " Cells:" + std::to_string(population) +
           " Cycle # " + std::to_string(cycle) + " ";
}

bool TUniverse3D::RunCycle(const std::string& name, TCycleListener& listener)
{
    Pause = false;
    StepPermission = true;
    listener.PumpEvents();
    StopRequest = false;
    listener.SetControlsRunning(true);

    PreviousPair = {1, 1};
    RepeatPair = {1, 1};
    Cycle = 0;
    Changes = 0;
    Population = 0;

    const std::string limitText = listener.CellLimitText();
    const platform::Parsed<int32_t> limit = platform::parseInteger(limitText);
    if (!limit.ok()) {
        // The run never starts, so the controls go back to idle at once rather
        // than waiting for a stop press that has nothing to stop.
        listener.ReportDataError(limitText, limit.errorPosition);
        listener.SetControlsRunning(false);
        return false;
    }
    if (name == "Random")
        RandomFill(limit.value);
    listener.ShowTitle("Vyre: " + name);

    do {
        listener.PumpEvents();
        if (Pause)
            while (!StepPermission && !StopRequest)
                listener.PumpEvents();

        ++Cycle;
        const TStepResult pair =
            UseRuleTable ? StepRules(listener.Rules(), listener.ClassifyCrowded()) : StepConway();

        listener.ShowStatus(CycleStatusText(pair.Changes, pair.Population, Cycle));
        listener.PumpEvents();
        listener.DisplayPass();

        if (listener.SlowDown()) {
            const platform::Parsed<int32_t> delay = platform::parseInteger(listener.DelayText());
            // A delay that is not a whole number, or a negative one, is no delay.
            if (delay.ok() && delay.value > 0)
                listener.Wait(delay.value);
        }

        if (pair == PreviousPair) {
            if (pair == RepeatPair)
                RequestStop(nullptr);
            RepeatPair = pair;
        }
        PreviousPair = pair;
        Changes = 0;
        Population = 0;

        if (Pause)
            StepPermission = false;
    } while (!StopRequest);

    listener.SetControlsRunning(false);
    listener.CycleEnded();
    return true;
}

} // namespace ca3d
