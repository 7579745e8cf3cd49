#pragma once

// Doubles shared by the 3-D engine tests.

#include "ca3d/universe.h"
#include "platform/random.h"

#include <string>
#include <vector>

namespace ca3d_test {

// Records what a run shows: its title and the status text of every generation.
class RecordingListener : public ca3d::CycleListener {
public:
    explicit RecordingListener(ca3d::RuleTable& table) : table(table) {}
    void CycleStarted(const std::string& name) override { titles.push_back("Vyre: " + name); }
    void GenerationDone(int64_t cycle, ca3d::StepCounts counts) override
    {
        statuses.push_back(ca3d::FormatCycleStatus(counts.Changes, counts.Population, cycle));
    }
    const ca3d::RuleTable& Rules() override { return table; }
    bool ClassifyCrowded() override { return colorAll; }

    ca3d::RuleTable& table;
    bool colorAll = false;
    std::vector<std::string> titles, statuses;
};

} // namespace ca3d_test
