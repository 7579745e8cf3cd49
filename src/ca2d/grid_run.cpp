// The runs of every grid member: Conway, Conway painted by class, and the alien
// family. They share the grid model, Prepare and the stop rule of the Conway
// engine; Conway's own members use its step unchanged.

#include "ca2d/alien_rules.h"
#include "ca2d/automaton_run.h"
#include "ca2d/pixel_run.h"
#include "ca2d/text_pattern.h"

#include "platform/file_read.h"

#include <algorithm>

namespace ca2d {

// Paints from the painted_ cursor onward, so successive calls with a small count play the step
// back cell by cell.
void AutomatonRun::PaintPending(std::size_t count)
{
    // The count is clamped to what is still pending, e.g. painted_ 3, recorded_ 10 and count 5
    // give end 8.
    const std::size_t end = painted_ + std::min(count, recorded_ - painted_);
    const int p = spec_.pitch;
    const int w = picture_.Width();
    // Every cell square lies inside the picture (W * p + 1 by H * p + 1), so
    // the squares are written straight into its rows.
    if (p > 1 && (spec_.shape.Width * p + 1) == w && (spec_.shape.Height * p + 1) == picture_.Height()) {
        uint32_t* words = picture_.Data();
        // A tracked run's bands are its rows of cells.
        const bool track = tracksPainting_ && paintedArea_.BandHeight() == p;
        for (; painted_ < end; ++painted_) {
            const PaintCell& cell = pending_[painted_];
            const uint32_t word = PixelWord(cell.colour);
            // Each square starts one pixel past its grid line and is p - 1 pixels wide, e.g. p 10
            // and x 3 give pixels 31 to 39, the same inclusive span recorded in the band.
            const int left = cell.x * p + 1;
            uint32_t* row = words + static_cast<std::size_t>(cell.y * p + 1) * w + left;
            for (int dy = 0; dy < p - 1; ++dy, row += w)
                for (int dx = 0; dx < p - 1; ++dx)
                    row[dx] = word;
            if (track)
                paintedArea_.AddToBand(cell.y, left, left + p - 2);
        }
        return;
    }
    // Slow path: per-cell rectangles, which also record the painted area when tracking is on.
    for (; painted_ < end; ++painted_) {
        const PaintCell& cell = pending_[painted_];
        PaintCellNow(cell.x, cell.y, cell.colour);
    }
}

// At pitch 10, cell (3, 2) fills the inclusive rectangle 31..39 by 21..29. At pitch 1 the
// rectangle is the single pixel (x, y).
void AutomatonRun::PaintCellNow(int x, int y, platform::Colour colour)
{
    const int p = spec_.pitch;
    // The cell's square: the pixel itself at pitch 1.
    const int inset = p > 1 ? 1 : 0;
    const int left = x * p + inset, top = y * p + inset;
    const int right = p > 1 ? x * p + p - 1 : x, bottom = p > 1 ? y * p + p - 1 : y;
    picture_.FillRect(left, top, right, bottom, colour);
    if (tracksPainting_)
        paintedArea_.Add(left, top, right, bottom);
}

void AutomatonRun::TrackPainting()
{
    tracksPainting_ = true;
    // A pitch below 1 still gives bands one pixel high.
    paintedArea_.Reset(picture_.Width(), picture_.Height(), std::max(spec_.pitch, 1));
}

// An untracked run cannot say what changed, so it reports the whole picture, or nothing for an
// empty one.
std::vector<PictureRect> AutomatonRun::TakePaintedArea()
{
    if (tracksPainting_)
        return paintedArea_.Take();
    if (picture_.Width() == 0 || picture_.Height() == 0)
        return {};
    return {PictureRect{0, 0, picture_.Width() - 1, picture_.Height() - 1}};
}

// Only TooShort gets the expected byte count; every other problem uses the platform's own
// description.
std::string DescribeSeedProblem(platform::ReadProblem problem, std::size_t bytes)
{
    if (problem == platform::ReadProblem::TooShort)
        return "too short: a run needs " + std::to_string(bytes) + " bytes";
    return platform::describeReadProblem(problem);
}

namespace {

class GridRun final : public AutomatonRun {
public:
    GridRun(const MemberSpec& spec, const RunSettings& settings, platform::Random& random)
        : AutomatonRun(spec, settings, random),
          run_(spec.shape)
    {
        run_.Mode = settings.mode;
        // The picture starts white and painting is tracked from construction on, so the first
        // picture's area is reported too.
        picture_.Reset(spec.PictureWidth(), spec.PictureHeight(), White);
        TrackPainting();
        // One more than a whole grid: StepRule writes a slot before it knows
        // whether it keeps it.
        pending_.resize(static_cast<std::size_t>(spec.shape.CellCount()) + 1);
    }

    std::string SeedFromFile(const std::string& path) override
    {
        if (TextPatternFormatOf(path)) {
            // A community pattern, centred in the member's grid.
            const TextPattern text = ReadTextPattern(path);
            if (!text.Ok())
                return text.Error.empty() ? platform::describeReadProblem(text.Problem) : text.Error;
            std::vector<uint8_t> cells;
            if (std::string refused = PlaceTextPattern(text, spec_.shape, cells); !refused.empty())
                return refused;
            run_.SeedFromBytes(cells);
            return {};
        }
        // For members that accept it, a .LMF file is read at 78 x 48 and then placed into the 156
        // x 96 grid, whatever the member's own shape.
        const bool place = spec_.placesMediumFile && UpperExtension(path) == ".LMF";
        const GridShape read = place ? Grid78x48 : spec_.shape;
        PatternRead file = ReadPatternFile(path, read);
        if (!file.Ok())
            return DescribeSeedProblem(file.Problem, static_cast<std::size_t>(read.CellCount()));
        if (place) {
            std::vector<uint8_t> large;
            PlacePattern(file.Cells, large, Place78x48In156x96);
            file.Cells = std::move(large);
        }
        run_.SeedFromBytes(file.Cells);
        return {};
    }

    void SeedFromBytes(const std::vector<uint8_t>& bytes) override { run_.SeedFromBytes(bytes); }

    void SeedRandom() override
    {
        // SeedAlienRandom does not reseed, so alien members reseed here; SeedRandomly reseeds on
        // its own.
        if (spec_.IsAlien()) {
            random_.reseedFromClock();
            SeedAlienRandom(spec_.member, run_.StartCells, random_);
        } else {
            run_.SeedRandomly(random_);
        }
    }

    void Prepare() override
    {
        // The edge mode set through SetEdgeMode takes effect here and at each Step, which is why
        // only settings_ stores it.
        run_.Mode = settings_.mode;
        run_.BuildFirstGeneration();
        // After BuildFirstGeneration every cell is 0 or 1, so with colouring every dead cell of
        // the first invasion generation becomes a trail cell.
        if (spec_.rule == Rule::Invasion && settings_.colouring)
            for (auto& cell : run_.Cells.Bytes())
                if (cell != 1)
                    cell = Trail;
        // The first picture is painted straight into the picture, not through the pending list, so
        // nothing from it waits in PendingPaints.
        ClearPending();
        const int w = run_.Cells.Width(), h = run_.Cells.Height();
        const auto& c = settings_.colours;
        switch (spec_.firstPicture) {
        case FirstPicture::LiveCells:
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < h; ++y)
                    if (run_.Cells.At(x, y) == 1)
                        PaintCellNow(x, y, c.Full);
            break;
        case FirstPicture::WholeGrid:
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < h; ++y)
                    PaintCellNow(x, y, run_.Cells.At(x, y) == 1 ? c.Full : c.Desolate);
            break;
        case FirstPicture::Interior:
            ForEachInteriorCell(
                w, h, [&](int x, int y) { PaintCellNow(x, y, run_.Cells.At(x, y) == 1 ? c.Full : c.Desolate); });
            break;
        }
    }

    void Step() override
    {
        ClearPending();
        run_.Mode = settings_.mode;
        switch (spec_.rule) {
        case Rule::Conway:
            // Conway's own step already lists exactly the changed cells, so only those are
            // repainted.
            for (const CellPos& cell : run_.Step().Changed)
                Record(cell.x, cell.y, ValueColour(run_.Cells.At(cell.x, cell.y)));
            break;
        case Rule::ConwayByClass: StepByClass(); break;
        case Rule::Invasion: StepAllInvasion(); break;
        case Rule::VonNeumannParity: StepRule<Rule::VonNeumannParity>(); break;
        case Rule::KinIntensity: StepRule<Rule::KinIntensity>(); break;
        case Rule::DiagonalParity: StepRule<Rule::DiagonalParity>(); break;
        case Rule::HorizontalOr: StepRule<Rule::HorizontalOr>(); break;
        case Rule::Brain: StepRule<Rule::Brain>(); break;
        case Rule::Seeds: StepRule<Rule::Seeds>(); break;
        case Rule::SporadicA: StepRule<Rule::SporadicA>(); break;
        case Rule::SporadicB: StepRule<Rule::SporadicB>(); break;
        case Rule::Majority: StepRule<Rule::Majority>(); break;
        case Rule::HodgePodge: StepRule<Rule::HodgePodge>(); break;
        case Rule::Pixels: break;
        }
    }

    // The && keeps members without the Settled stop rule from ever feeding pairs to the stop rule.
    bool StopRuleFires() override { return spec_.stop == StopKind::Settled && run_.CheckSettled(); }

    int64_t Generation() const override { return run_.Generation; }
    int64_t Hamming() const override { return run_.Hamming; }
    int64_t LiveCount() const override { return run_.LiveCount; }
    void SetEdgeMode(EdgeMode mode) override { settings_.mode = mode; }
    const CellGrid* StartGrid() const override { return &run_.StartCells; }
    const CellGrid* CurrentGrid() const override { return &run_.Cells; }

private:
    // Colours by value: 1 full, 10 refractory, 2 a trail in a random colour.
    platform::Colour ValueColour(uint8_t value)
    {
        const auto& c = settings_.colours;
        switch (value) {
        case 1: return c.Full;
        case Refractory: return c.Overpopulated;
        case Trail: {
            // A trail is repainted in a fresh colour every time, and each repaint draws three more
            // values from the shared generator.
            const int red = random_.next(255), green = random_.next(255), blue = random_.next(255);
            return platform::makeColour(static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                                        static_cast<uint8_t>(blue));
        }
        default: return c.Desolate;
        }
    }
    // Conway's classes by neighbour count: 0-1 desolate, 2 growing, 3 full, 4+ overpopulated.
    platform::Colour ClassColour(unsigned n) const
    {
        const auto& c = settings_.colours;
        return n <= 1 ? c.Desolate : n == 2 ? c.Growing : n == 3 ? c.Full : c.Overpopulated;
    }
    // The kin painting by side-neighbour sum: 0 desolate, 1 or 3 full, 2 growing, 4 overpopulated.
    platform::Colour IntensityColour(unsigned n) const
    {
        const auto& c = settings_.colours;
        return n == 0 ? c.Desolate : n == 2 ? c.Growing : n >= 4 ? c.Overpopulated : c.Full;
    }

    bool WrapsBorder() const
    {
        // Members with Border::EdgeMode wrap only on a torus; AlwaysWrap members wrap in every
        // mode.
        return spec_.border == Border::AlwaysWrap || (spec_.border == Border::EdgeMode && run_.Mode == EdgeMode::Torus);
    }

    // Conway's step, then every cell it updated painted by its class.
    void StepByClass()
    {
        // Every cell the step updates is repainted, changed or not, because its class can change
        // while its value stays the same. Sums come from PrevCells, so each class reflects the
        // generation before.
        run_.Step();
        const int w = run_.Cells.Width(), h = run_.Cells.Height();
        const uint8_t* prev = run_.PrevCells.Bytes().data();
        ForEachInteriorCell(w, h, [&](int x, int y) {
            const unsigned n = InteriorSum<Neighbourhood::Moore>(prev, h, static_cast<std::size_t>(x) * h + y);
            Record(x, y, ClassColour(n));
        });
        // Interior plus border on a torus is w * h records at most, within the pending buffer.
        if (run_.Mode == EdgeMode::Torus)
            ForEachBorderCell(w, h, [&](int x, int y) {
                const unsigned n = WrappedSum<Neighbourhood::Moore>(prev, w, h, x, y);
                Record(x, y, ClassColour(n));
            });
    }

    void StepAllInvasion()
    {
        StepInvasion(run_, random_, settings_.colouring);
        const int w = run_.Cells.Width(), h = run_.Cells.Height();
        // Every cell is recorded, so the whole picture is repainted each generation, and trail
        // cells get new colours each time.
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                Record(x, y, ValueColour(run_.Cells.At(x, y)));
    }

    // One generation of a neighbour-sum rule: the interior column by column,
    // then the border when the member wraps it. A first pass writes the new
    // values; a second counts and records the cells to repaint. The counts
    // cover the cells the step updates.
    template <Rule R>
    void StepRule()
    {
        constexpr Neighbourhood N = NeighbourhoodOf(R);
        const int w = run_.Cells.Width(), h = run_.Cells.Height();
        // The snapshot and the zeroed counts come before the size check, so a grid narrower than 3
        // still advances a generation and reports zero counts.
        ++run_.Generation;
        run_.PrevCells.Bytes() = run_.Cells.Bytes();
        run_.Hamming = 0;
        run_.LiveCount = 0;
        if (w < 3 || h < 3)
            return;
        const uint8_t* __restrict prev = run_.PrevCells.Bytes().data();
        uint8_t* __restrict cells = run_.Cells.Bytes().data();
        // Read after Step has copied the edge mode into run_, so a mode change applies from this
        // generation on.
        const bool wraps = WrapsBorder();
        // Pass 1 reads only prev, so the order of cells cannot affect the result.
        for (int x = 1; x <= w - 2; ++x) {
            const std::size_t column = static_cast<std::size_t>(x) * h;
            for (int y = 1; y <= h - 2; ++y)
                cells[column + y] = NextValue<R>(InteriorSum<N>(prev, h, column + y), prev[column + y]);
        }
        if (wraps)
            ForEachBorderCell(w, h, [&](int x, int y) {
                const std::size_t i = static_cast<std::size_t>(x) * h + y;
                cells[i] = NextValue<R>(WrappedSum<N>(prev, w, h, x, y), prev[i]);
            });

        int32_t hamming = 0, live = 0;
        const bool byIntensity = spec_.painting == Painting::ByIntensity;
        const auto& c = settings_.colours;
        // The neighbour sum is passed as a lambda, so it is computed again only for painting by
        // intensity.
        auto count = [&](int x, int y, std::size_t i, auto sum) {
            const uint8_t value = cells[i];
            const bool changed = value != prev[i];
            hamming += changed;
            // Only value 1 counts as live; Brain's refractory cells (10) do not.
            live += value == 1;
            if (byIntensity) {
                // Painting by intensity records every updated cell, since its colour follows the
                // neighbour sum, not the change.
                Record(x, y, IntensityColour(sum()));
            } else {
                // Written always and kept only when changed: no branch on a
                // change, which a busy grid makes unpredictable. These rules
                // hold 0, 1 and 10 only.
                pending_[recorded_] = PaintCell{static_cast<int16_t>(x), static_cast<int16_t>(y),
                                                value == 1            ? c.Full
                                                : value == Refractory ? c.Overpopulated
                                                                      : c.Desolate};
                // The slot is overwritten by the next cell unless this one changed, so recorded_
                // ends as the number of changed cells.
                recorded_ += changed;
            }
        };
        for (int x = 1; x <= w - 2; ++x) {
            const std::size_t column = static_cast<std::size_t>(x) * h;
            for (int y = 1; y <= h - 2; ++y)
                count(x, y, column + y, [&] { return InteriorSum<N>(prev, h, column + y); });
        }
        // Without wrapping, border cells are neither updated nor counted in Hamming or LiveCount.
        if (wraps)
            ForEachBorderCell(w, h, [&](int x, int y) {
                count(x, y, static_cast<std::size_t>(x) * h + y, [&] { return WrappedSum<N>(prev, w, h, x, y); });
            });
        run_.Hamming = hamming;
        run_.LiveCount = live;
    }

    ConwayRun run_;
};

} // namespace

std::unique_ptr<AutomatonRun> MakeRun(Member member, const RunSettings& settings, platform::Random& random)
{
    const MemberSpec& spec = SpecOf(member);
    // Only the pixel rule gets its own run class; every other member, alien ones included, is a
    // GridRun.
    if (spec.rule == Rule::Pixels)
        return std::make_unique<PixelRun>(spec, settings, random);
    return std::make_unique<GridRun>(spec, settings, random);
}

} // namespace ca2d
