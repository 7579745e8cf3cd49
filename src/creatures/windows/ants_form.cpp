/*
 * Binds the ant world to the shared farm window. The constructor hands the base the control texts,
 * and each override does the world's part of a run: BuildWorld makes and scatters a new AntFarm,
 * StepWorld sweeps it and PaintWorld colours its cells. first_ and second_ cache the two food
 * counts that the status line and the plot read; they are refreshed after every build, step or
 * load. ReadState reads a file without touching the window and returns a closure that installs the
 * world later.
 */
#include "creatures/windows/ants_form.h"

#include "creatures/state_files.h"

#include <QCheckBox>

#include <algorithm>
#include <memory>
#include <utility>

namespace creatures {

namespace {

// The fields follow FarmControls in order. The ants use a panel border of 4 on the 4 x 4 sizes and
// the "ants" command, and set sweepsDraw to false, so a save made while running draws no restart
// seed.
const FarmControls AntControls{
    {{{"AntsEdit", "Ants", "20", "how many"},
      {"AntsPerEdit", "Limit %", "20", "limitation"},
      {"AntChipEdit", "Food %", "20", "food"},
      {"AntChipPerEdit", "Limit %", "20", "limitation"}}},
    "AntsOkBtn",
    "Ants rule",
    "picnics over",
    "AntsizeRG",
    "Ant Farm Size",
    "AntsCB",
    "Ants",
    "Where was i",
    true,
    4,
    "Food cells",
    {"food 1", "food 2"},
    app::PlotBits::Ants,
    "ants",
    false,
};

} // namespace

TAntsForm::TAntsForm(app::AppContext& context, platform::FormSpec spec)
    : FarmForm(context, std::move(spec), AntControls)
{
    SetHint(picture_, "Left quit, Right Save");
}

void TAntsForm::BuildWorld(GridSize size, const FarmNumbers& numbers, platform::Random& random)
{
    farm_ = std::make_unique<AntFarm>(size.width, size.height);
    farm_->Scatter(random, numbers.count, numbers.density);
    first_ = farm_->firstKind();
    second_ = farm_->secondKind();
}

int64_t TAntsForm::StepWorld()
{
    // Paused or paced runs take one sweep a step. Otherwise SweepsPerStep spreads 131072 walker
    // steps over the ants: 1000 ants give 131 sweeps.
    const int64_t sweeps = SweepAtATime() ? 1 : SweepsPerStep(farm_->ants().size());
    for (int64_t i = 0; i < sweeps; ++i)
        farm_->Sweep();
    // The counts are read after the last sweep, so the plot and status line see the step's final
    // state.
    first_ = farm_->firstKind();
    second_ = farm_->secondKind();
    return sweeps;
}

void TAntsForm::PaintWorld(std::vector<uint32_t>& cells)
{
    // Before the first run or load there is no farm, and the cells are left as they were.
    if (!farm_)
        return;
    const app::Settings& s = context_.options.settings;
    AntPalette palette;
    palette.bare = PixelOf(0xFFFFFF);
    palette.food = PixelOf(s.FullColor);
    palette.leftFirst = PixelOf(platform::makeColour(0, 0, 255));
    palette.leftSecond = PixelOf(s.GrowingColor);
    palette.ant = PixelOf(s.OverpopulatedColor);
    farm_->Paint(cells.data(), palette, check_->isChecked());
}

std::array<int64_t, 2> TAntsForm::PlotValues() { return {first_, second_}; }

QString TAntsForm::StatusText(int64_t sweep)
{
    return QString("Sweep %1   Food 1: %2   Food 2: %3").arg(sweep).arg(first_).arg(second_);
}

std::string TAntsForm::StateText() const { return farm_ ? FormatAntState(*farm_) : std::string(); }

FarmForm::TakeWorld TAntsForm::ReadState(const std::string& path, std::string& error)
{
    auto read = LoadAntState(path, error);
    if (!read)
        return nullptr;
    // std::function needs a copyable callable, so the world is held by shared_ptr rather than
    // captured as a unique_ptr.
    auto world = std::make_shared<AntFarm>(std::move(*read));
    // The closure may run only after a running sweep has returned. The width and height it returns
    // let StartFromState lay out the grid.
    return [this, world] {
        farm_ = std::make_unique<AntFarm>(std::move(*world));
        first_ = farm_->firstKind();
        second_ = farm_->secondKind();
        return std::make_pair(farm_->width(), farm_->height());
    };
}

} // namespace creatures
