#pragma once

// The 3-D cellular automaton: a cube of byte cells, its previous copy and a
// cube of marks, the two generation steps and the generation cycle that drives
// a run. No window type lives here: the viewer (and the command-line tool)
// talk to a run through TCycleListener.

#include "ca3d/rule_table.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class Random;
class Pump;
} // namespace platform

namespace ca3d {

// What a generation did to a cell; read only by the viewer's "Color All" scheme.
enum TCellMark : uint8_t {
    cmQuiet = 0,         // evaluated, neither kept nor created nor crowded
    cmSurvivor = 2,      // was alive and its count is a retain count
    cmBorn = 3,          // its count is a create count
    cmCrowded = 4,       // not kept, not created, count at or above the largest create count
    cmUnevaluated = 123, // not evaluated this generation (and Conway's empty cell with two)
};

enum TEdgeMode : uint8_t { emFallOff, emWarpAround };

// The menu sizes: "10" .. "512" and the highest index each sets ("256" is 254).
struct TSizeItem {
    const char* Caption;
    int MaxIndex;
};
inline constexpr TSizeItem SizeItems[] = {{"10", 9},    {"25", 24},   {"50", 49},  {"100", 99},
                                          {"150", 149}, {"200", 199}, {"256", 254}, {"300", 299},
                                          {"400", 399}, {"512", 511}};

struct TStepResult {
    int64_t Changes = 0;    // evaluated cells whose value differs from the previous copy
    int64_t Population = 0; // evaluated cells whose value is 1
    bool operator==(const TStepResult&) const = default;
};

// The side of a run that belongs to the window: its boxes, its event pump, its
// status bar and its display pass. The viewer implements it over its controls,
// the command-line tool over its options.
class TCycleListener {
public:
    virtual ~TCycleListener() = default;

    // The cell-limit box, read once at the start of the run (a whole number).
    virtual std::string CellLimitText() = 0;
    // A box whose text did not convert: the text and the 1-based position of
    // the first bad character.
    virtual void ReportDataError(const std::string& text, int position) = 0;
    // Running: size, rule and file commands off, run and step buttons on.
    // Idle: the reverse.
    virtual void SetControlsRunning(bool running) = 0;
    // Lets the user's buttons act between generations.
    virtual void PumpEvents() = 0;
    virtual void ShowTitle(const std::string& title) = 0;
    // Second panel of the status bar.
    virtual void ShowStatus(const std::string& text) = 0;
    // Redraws the universe after a generation.
    virtual void DisplayPass() = 0;
    // The slow-down option and its delay box, read after every generation.
    virtual bool SlowDown() = 0;
    virtual std::string DelayText() = 0;
    virtual void Wait(int milliseconds) = 0;
    // The rule table and whether crowded marks are wanted ("Color All"), read
    // before every generation so that a change during a run takes effect.
    virtual const TRuleTable& Rules() = 0;
    virtual bool ClassifyCrowded() = 0;
    // After the last generation: the place for the end-of-run saves.
    virtual void CycleEnded() = 0;
};

class TUniverse3D {
public:
    // The random source RandomFill draws from (it reseeds it from the clock).
    explicit TUniverse3D(platform::Random& random);

    int MaxIndex() const { return maxIndex_; }
    int Edge() const { return maxIndex_ + 1; }
    // Resizes the three cubes to (n+1)^3. Cells whose indices exist in both
    // sizes keep their values; all others are 0. A negative n empties them.
    void SetMaxIndex(int n);
    // The window closed: the cubes are emptied but MaxIndex is kept, so that
    // Allocate can size them again (all cells 0) when it is shown.
    void Release();
    void Allocate();
    bool Allocated() const { return !cells_.empty() || Edge() <= 0; }

    // Every cell 0.
    void Clear();
    // Reseeds the random source from the clock, clears, then visits the inner
    // cells first index outermost; each becomes 0 or 1 with equal chance while
    // fewer than `limit` live cells exist. The boundary cells stay 0.
    void RandomFill(int64_t limit);

    // One generation under the fixed rule 23/3 or the rule table.
    TStepResult StepConway();
    TStepResult StepRules(const TRuleTable& table, bool classifyCrowded);

    // The generation cycle of a run named `name` ("Random" fills the universe
    // with RandomFill first). Returns false when the cell limit does not convert
    // and the run never started.
    bool RunCycle(const std::string& name, TCycleListener& listener);

    // The viewer's buttons while a cycle runs.
    void RequestRun();
    void RequestStep();
    void RequestStop(platform::Pump* pump);

    // Cell access; index = (i*S + j)*S + k, the order of the raw cube files.
    std::size_t Index(int i, int j, int k) const
    {
        const auto s = static_cast<std::size_t>(Edge());
        return (static_cast<std::size_t>(i) * s + static_cast<std::size_t>(j)) * s +
               static_cast<std::size_t>(k);
    }
    uint8_t& Cell(int i, int j, int k) { return cells_[Index(i, j, k)]; }
    uint8_t Cell(int i, int j, int k) const { return cells_[Index(i, j, k)]; }
    uint8_t Previous(int i, int j, int k) const { return previous_[Index(i, j, k)]; }
    TCellMark Mark(int i, int j, int k) const { return static_cast<TCellMark>(marks_[Index(i, j, k)]); }
    std::vector<uint8_t>& Cells() { return cells_; }
    const std::vector<uint8_t>& Cells() const { return cells_; }
    const std::vector<uint8_t>& PreviousCopy() const { return previous_; }
    const std::vector<uint8_t>& Marks() const { return marks_; }

    TEdgeMode EdgeMode = emFallOff;
    bool UseRuleTable = false;

    // Counters of the current run.
    int64_t Cycle = 0;
    int64_t Changes = 0;
    int64_t Population = 0;
    TStepResult PreviousPair{1, 1}; // the previous generation's pair
    TStepResult RepeatPair{1, 1};   // the pair recorded at the last repeat

    // Run control, set by the viewer's buttons between generations.
    bool StopRequest = false;
    bool Pause = false;
    bool StepPermission = true;

private:
    TStepResult Step(bool conway, const TRuleTable* table, bool classifyCrowded);

    platform::Random& random_;
    int maxIndex_ = 9;
    std::vector<uint8_t> cells_;
    std::vector<uint8_t> previous_;
    std::vector<uint8_t> marks_;
};

// The status text of a generation: "Pixel Vyre:  Hamming:5 Cells:3 Cycle # 1 ".
std::string CycleStatusText(int64_t changes, int64_t population, int64_t cycle);

} // namespace ca3d
