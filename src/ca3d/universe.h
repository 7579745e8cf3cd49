#pragma once

// The 3-D cellular automaton: a cube of byte cells, its previous copy and a
// cube of marks, the two generation steps and the generation cycle that drives
// a run on the shared run loop. No window type lives here: the viewer (and
// the command-line tool) talk to a run through CycleListener and the loop's hooks.

#include "ca3d/rule_table.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/run_loop.h"
#include "platform/run_session.h"

namespace platform {
class DataErrorSink;
class Random;
} // namespace platform

namespace ca3d {

// What a generation did to a cell; read only by the viewer's "Color All" scheme.
enum class CellMark : uint8_t {
    Quiet = 0,         // evaluated, neither kept nor created nor crowded
    Survivor = 2,      // was alive and its count is a retain count
    Born = 3,          // its count is a create count
    Crowded = 4,       // not kept, not created, count at or above the largest create count
    Unevaluated = 123, // not evaluated this generation (and Conway's empty cell with two)
};
// A mark as the byte the marks cube holds.
constexpr uint8_t MarkByte(CellMark mark) { return static_cast<uint8_t>(mark); }

// FallOff: the boundary cells are never evaluated. WrapAround: the first two
// axes wrap (the third never does).
enum class EdgeRule : uint8_t { FallOff, WrapAround };

// The menu sizes: "10" .. "512" and the highest index each sets ("256" is 254).
struct SizeItem {
    const char* Caption;
    int MaxIndex;
};
inline constexpr SizeItem SizeItems[] = {{"10", 9},    {"25", 24},   {"50", 49},   {"100", 99},  {"150", 149},
                                         {"200", 199}, {"256", 254}, {"300", 299}, {"400", 399}, {"512", 511}};

struct StepCounts {
    int64_t Changes = 0;    // evaluated cells whose value differs from the previous copy
    int64_t Population = 0; // evaluated cells whose value is 1
    int64_t Born = 0;       // evaluated cells that are 1 now and were not
    int64_t Died = 0;       // evaluated cells that were 1 and are not now
    bool operator==(const StepCounts&) const = default;
};

// What a run needs from its owner that the run loop cannot know. The loop
// itself gets the owner's display and slow motion through platform::RunHooks.
class CycleListener {
public:
    virtual ~CycleListener() = default;
    // The run's cells are in place (a "Random" run has been filled): the
    // viewer shows the title "Vyre: " + name.
    virtual void CycleStarted(const std::string& name) { (void)name; }
    // After every generation: its number and counts (the viewer's status
    // panel shows FormatCycleStatus of them).
    virtual void GenerationDone(int64_t cycle, StepCounts counts)
    {
        (void)cycle;
        (void)counts;
    }
    // The rule table and whether crowded marks are wanted ("Color All"), read
    // before every generation so that a change during a run takes effect.
    virtual const RuleTable& Rules() = 0;
    virtual bool ClassifyCrowded() { return false; }
};

class Universe3D {
public:
    // The random source FillRandomly draws from (it reseeds it from the clock).
    explicit Universe3D(platform::Random& random);

    int MaxIndex() const { return maxIndex_; }
    int EdgeLength() const { return maxIndex_ + 1; }
    // Resizes the three cubes to (n+1)^3. Cells whose indices exist in both
    // sizes keep their values; all others are 0. A negative n empties them.
    void SetMaxIndex(int n);
    // The window closed: the cubes are emptied but MaxIndex is kept, so that
    // Allocate can size them again (all cells 0) when it is shown.
    void Release();
    void Allocate();
    bool Allocated() const { return !cells_.empty() || EdgeLength() <= 0; }

    // Every cell 0.
    void Clear();
    // Reseeds the random source from the clock, clears, then visits the inner
    // cells first index outermost; each becomes 0 or 1 with equal chance while
    // fewer than `limit` live cells exist. The boundary cells stay 0.
    // Returns the number of live cells laid.
    int64_t FillRandomly(int64_t limit);

    // One generation under the fixed rule 23/3 or the rule table; Step picks
    // the one UseRuleTable selects.
    StepCounts StepConway();
    StepCounts StepRules(const RuleTable& table, bool classifyCrowded);
    StepCounts Step(const RuleTable& table, bool classifyCrowded)
    {
        return UseRuleTable ? StepRules(table, classifyCrowded) : StepConway();
    }

    // The generation cycle of a run named `name` on the owner's run session: a
    // "Random" run is first filled by FillRandomly(cellLimit); then generation
    // after generation until the repeated-pair stop, or the session's stop.
    // The owner's display and slow motion come in `hooks`; stop, pause, step
    // and pacing are the session's.
    platform::RunEnd RunCycle(const std::string& name, int64_t cellLimit, CycleListener& listener,
                              platform::RunSession& session, platform::RunHooks hooks = {});

    // Cell access; index = (i*S + j)*S + k, the order of the raw cube files.
    std::size_t Index(int i, int j, int k) const
    {
        const auto s = static_cast<std::size_t>(EdgeLength());
        return (static_cast<std::size_t>(i) * s + static_cast<std::size_t>(j)) * s + static_cast<std::size_t>(k);
    }
    uint8_t& Cell(int i, int j, int k) { return cells_[Index(i, j, k)]; }
    uint8_t Cell(int i, int j, int k) const { return cells_[Index(i, j, k)]; }
    uint8_t Previous(int i, int j, int k) const { return previous_[Index(i, j, k)]; }
    CellMark Mark(int i, int j, int k) const { return static_cast<CellMark>(marks_[Index(i, j, k)]); }
    std::vector<uint8_t>& Cells() { return cells_; }
    const std::vector<uint8_t>& Cells() const { return cells_; }
    const std::vector<uint8_t>& PreviousCopy() const { return previous_; }
    const std::vector<uint8_t>& Marks() const { return marks_; }

    // Every cell that is 1, right after a generation: the generation's
    // population plus the live boundary cells the generation left alone
    // (only the six faces are read, not the whole cube).
    int64_t LiveAfterGeneration() const;

    EdgeRule Edges = EdgeRule::FallOff;
    bool UseRuleTable = false;

    // Counters of the current run: the generation number and the last
    // generation's counts. Before the first generation of a "Random" run,
    // Population is the number of cells its soup laid (all of them inner).
    int64_t Cycle = 0;
    int64_t Changes = 0;
    int64_t Population = 0;
    platform::RepeatedPairStop StopRule;

private:
    StepCounts RunGeneration(bool conway, const RuleTable* table, bool classifyCrowded);

    platform::Random& random_;
    int maxIndex_ = 9;
    std::vector<uint8_t> cells_;
    std::vector<uint8_t> previous_;
    std::vector<uint8_t> marks_;
};

// The status text of a generation: "Pixel Vyre:  Hamming:5 Cells:3 Cycle # 1 ".
std::string FormatCycleStatus(int64_t changes, int64_t population, int64_t cycle);

// The viewer's boxes as a run reads them. A cell limit that is not a whole
// number is reported (text and 1-based position of the first bad character)
// and starts no run; a delay that is not a positive whole number is no delay.
std::optional<int32_t> ReadCellLimit(const std::string& text, platform::DataErrorSink& errors);
int ReadDelay(const std::string& text);

} // namespace ca3d
