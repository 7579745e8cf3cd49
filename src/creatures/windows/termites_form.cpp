/*
 * The termite window, built on FarmForm. It supplies the control table and fills in the base
 * form's hooks for building, stepping, painting, plotting, saving and loading a TermiteWorld.
 * chips_ and carried_ hold the counts shown in the status line and the plot, and they are
 * refreshed after every build, step or load.
 */
#include "creatures/windows/termites_form.h"

#include "creatures/state_files.h"

#include "platform/random.h"

#include <QCheckBox>

#include <algorithm>
#include <memory>
#include <utility>

namespace creatures {

namespace {

// These controls are handed to FarmForm by position. First come four number edits, each with its
// label and starting text. Then come the names, captions, plot labels and plot bit that the base
// form uses.
const FarmControls TermiteControls{
    {{{"TermitesEdit", "Termites", "2001", ""},
      {"TermitesPerEdit", "Limit %", "20", ""},
      {"TermChipEdit", "Chips %", "30", ""},
      {"TermChipPerEdit", "Limit %", "30", ""}}},
    "TermitesOKBtn",
    "",
    "quit it",
    "TermiteSizeRG",
    "Image Size",
    "MajiciansCB",
    "Majicians",
    "",
    false,
    2,
    "Chips",
    {"chips carried", "chips in piles of 2 or more"},
    app::PlotBits::Termites,
    "termites",
    true,
};

} // namespace

TTermitesForm::TTermitesForm(app::AppContext& context, platform::FormSpec spec)
    : FarmForm(context, std::move(spec), TermiteControls)
{
    SetHint(picture_, "Left quit, Right Save");
}

void TTermitesForm::BuildWorld(GridSize size, const FarmNumbers& numbers, platform::Random& random)
{
    world_ = std::make_unique<TermiteWorld>(size.width, size.height);
    world_->Scatter(random, numbers.count, numbers.density);
    chips_ = world_->chips();
    carried_ = 0;
}

int64_t TTermitesForm::StepWorld()
{
    const bool majicians = check_->isChecked();
    // Majicians is read once per step. A step makes one sweep when the form asks for a sweep at a
    // time, otherwise as many as SweepsPerStep gives for the termite count. That count is returned
    // to the caller as the sweeps done.
    const int64_t sweeps = SweepAtATime() ? 1 : SweepsPerStep(world_->termites().size());
    for (int64_t i = 0; i < sweeps; ++i)
        carried_ = world_->Sweep(context_.services.random, majicians).carried;
    chips_ = world_->chips();
    return sweeps;
}

void TTermitesForm::PaintWorld(std::vector<uint32_t>& cells)
{
    if (world_)
        world_->Paint(cells.data(), PixelOf(0xFFFFFF), PixelOf(context_.options.settings.FullColor));
}

// Without a world, the piles line plots as 0.
std::array<int64_t, 2> TTermitesForm::PlotValues() { return {carried_, world_ ? world_->ChipsInPiles() : 0}; }

QString TTermitesForm::StatusText(int64_t sweep)
{
    return QString("Sweep %1   Chips %2   Carried %3").arg(sweep).arg(chips_).arg(carried_);
}

std::string TTermitesForm::CommandOptions() const { return check_->isChecked() ? " --majicians" : ""; }

std::string TTermitesForm::StateText() const { return world_ ? FormatTermiteState(*world_) : std::string(); }

FarmForm::TakeWorld TTermitesForm::ReadState(const std::string& path, std::string& error)
{
    auto read = LoadTermiteState(path, error);
    if (!read)
        return nullptr;
    auto world = std::make_shared<TermiteWorld>(std::move(*read));
    // The file is read and checked now, but the world is put in place only when the returned
    // closure runs. Holding the world in a shared_ptr lets the closure be copied while it owns the
    // loaded world. carried_ restarts at 0, as after BuildWorld.
    return [this, world] {
        world_ = std::make_unique<TermiteWorld>(std::move(*world));
        chips_ = world_->chips();
        carried_ = 0;
        return std::make_pair(world_->width(), world_->height());
    };
}

} // namespace creatures
