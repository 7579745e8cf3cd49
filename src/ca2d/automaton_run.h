#pragma once

// One run of any 2-D member, as the cellular window and vyre-cli drive it:
// seed (from a file or at random), Prepare (the first generation and the first
// picture), then Step one generation at a time. Every step records the cells
// it repaints; PaintPending paints them into the picture (all at once, or one
// at a time for slow motion). The stop rule and the scoreboard texts come with
// the member.

#include "ca2d/conway.h"
#include "ca2d/members.h"
#include "ca2d/picture.h"
#include "platform/random.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace ca2d {

struct RunSettings {
    EdgeMode mode = EdgeMode::Torus;
    bool colouring = false; // "Color my world": Invasion's trails
    CellColours colours{};
};

// One cell (or pixel) to repaint and its colour.
struct PaintCell {
    int16_t x;
    int16_t y;
    platform::Colour colour;
};

class AutomatonRun {
public:
    virtual ~AutomatonRun() = default;

    const MemberSpec& Spec() const { return spec_; }
    Picture& Image() { return picture_; }
    const Picture& Image() const { return picture_; }

    // Seeds from a file the way the member reads it. Empty on success,
    // otherwise why the file cannot start a run ("too short: a run needs 936 bytes").
    virtual std::string SeedFromFile(const std::string& path) = 0;
    // Seeds a grid member from W x H bytes in file order (the pixel
    // automaton takes its seed from pictures only).
    virtual void SeedFromBytes(const std::vector<uint8_t>& bytes) { (void)bytes; }
    // Reseeds the generator from the clock and draws the member's random start.
    virtual void SeedRandom() = 0;
    // The first generation from the seed, and the first picture.
    virtual void Prepare() = 0;
    // One generation; its repaints wait in PendingPaints.
    virtual void Step() = 0;

    std::size_t PendingPaints() const { return recorded_ - painted_; }
    // Paints up to `count` of the pending cells, in the order the step recorded them.
    void PaintPending(std::size_t count = std::numeric_limits<std::size_t>::max());

    // The parts of the picture painted since the last call, top to bottom,
    // so that a display redraws only those. A run that paints its picture
    // without saying where (the pixel automaton) gives the whole picture.
    std::vector<PictureRect> TakePaintedArea();

    // The stop rule on the last step's counts: true when the member ends here
    // (members that run until a stop request never end by it).
    virtual bool StopRuleFires() = 0;

    virtual int64_t Generation() const = 0;
    virtual int64_t Hamming() const = 0;
    virtual int64_t LiveCount() const = 0;
    std::string ScoreboardLine() const { return ScoreboardText(spec_.scoreboard, Hamming(), LiveCount()); }

    // The edge mode is read at Prepare and at every step.
    virtual void SetEdgeMode(EdgeMode mode) = 0;

    // The grid as seeded and as it is now (grid members only; empty otherwise).
    virtual const CellGrid* StartGrid() const { return nullptr; }
    virtual const CellGrid* CurrentGrid() const { return nullptr; }

protected:
    AutomatonRun(const MemberSpec& spec, const RunSettings& settings, platform::Random& random)
        : spec_(spec),
          settings_(settings),
          random_(random)
    {}
    void ClearPending()
    {
        recorded_ = 0;
        painted_ = 0;
    }
    // Paints one cell of the grid: the square inside its one-pixel white lines.
    void PaintCellNow(int x, int y, platform::Colour colour);
    // From now on the run says where it paints (through PaintPending and
    // PaintCellNow only), in bands of one row of cells; the picture has its size.
    void TrackPainting();

    const MemberSpec& spec_;
    RunSettings settings_;
    platform::Random& random_;
    Picture picture_;
    // Records a cell to repaint. The buffer holds a whole grid, sized once,
    // since no step repaints more cells than its grid has.
    void Record(int x, int y, platform::Colour colour)
    {
        pending_[recorded_++] = PaintCell{static_cast<int16_t>(x), static_cast<int16_t>(y), colour};
    }

    std::vector<PaintCell> pending_;
    std::size_t recorded_ = 0;
    std::size_t painted_ = 0;
    bool tracksPainting_ = false;
    PaintedArea paintedArea_;
};

// The run of `member`, with a white picture of the member's size.
std::unique_ptr<AutomatonRun> MakeRun(Member member, const RunSettings& settings, platform::Random& random);

} // namespace ca2d
