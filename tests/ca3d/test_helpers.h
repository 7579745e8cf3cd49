#pragma once

// Doubles shared by the 3-D engine tests.

#include "ca3d/universe.h"
#include "platform/random.h"

#include <functional>
#include <string>
#include <vector>

namespace ca3d_test {

// A seeded generator that ignores "reseed from the clock", so a run that
// reseeds (RandomFill does) can still be replayed.
class SeededRandom final : public platform::Random {
public:
    explicit SeededRandom(uint64_t s = 42) : inner(s) {}
    int32_t next(int32_t n) override { return inner.next(n); }
    double fraction() override { return inner.fraction(); }
    void reseedFromClock() override { ++reseeds; }
    void seed(uint64_t s) override { inner.seed(s); }
    platform::FastRandom inner;
    int reseeds = 0;
};

// Records what a run shows; `onPump` lets a test press buttons between generations.
class RecordingListener : public ca3d::TCycleListener {
public:
    explicit RecordingListener(ca3d::TRuleTable& table) : table(table) {}
    std::string CellLimitText() override { return cellLimit; }
    void ReportDataError(const std::string& text, int position) override
    {
        dataErrors.push_back(text + "@" + std::to_string(position));
    }
    void SetControlsRunning(bool on) override { controls.push_back(on); }
    void PumpEvents() override
    {
        ++pumps;
        if (onPump)
            onPump(pumps);
    }
    void ShowTitle(const std::string& t) override { titles.push_back(t); }
    void ShowStatus(const std::string& t) override { statuses.push_back(t); }
    void DisplayPass() override { ++displays; }
    bool SlowDown() override { return slowDown; }
    std::string DelayText() override { return delay; }
    void Wait(int ms) override { waits.push_back(ms); }
    const ca3d::TRuleTable& Rules() override { return table; }
    bool ClassifyCrowded() override { return colorAll; }
    void CycleEnded() override { ++ended; }

    ca3d::TRuleTable& table;
    std::string cellLimit = "1000";
    std::string delay = "427";
    bool slowDown = false;
    bool colorAll = false;
    std::function<void(int)> onPump;

    std::vector<std::string> dataErrors, titles, statuses;
    std::vector<bool> controls;
    std::vector<int> waits;
    int pumps = 0, displays = 0, ended = 0;
};

} // namespace ca3d_test
