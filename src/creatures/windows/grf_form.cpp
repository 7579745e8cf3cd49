/*
 * Runs the grass, rabbit and fox world from fourteen number boxes in four groups, a size choice
 * and a reincarnation switch. OK reads and checks the boxes, caps the population to the grid, then
 * MakeZelkaDance builds or reuses world_ and steps generations on the run session until a stop or
 * until a population dies out. The world is drawn, captioned, plotted and filmed in the separate
 * TGSRShowForm window when one exists. world_ outlives its run so Save state can write it, and
 * fromState_ makes the next OK run a loaded world. starting_ keeps activation changes during
 * start-up from stopping the run, and generating_ tells a save whether the run goes on.
 */
#include "creatures/windows/grf_form.h"

#include "app/windows/window_table.h"
#include "creatures/state_files.h"
#include "creatures/windows/gsr_show_form.h"
#include "creatures/windows/state_buttons.h"
#include "platform/clock.h"
#include "platform/data_error_sink.h"
#include "platform/number_text.h"
#include "platform/pump.h"
#include "platform/random.h"
#include "platform/run_loop.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>
#include <memory>
#include <utility>

namespace creatures {

namespace {

// Indexes both GrfBoxes and boxes_: the enumerators must stay in the same order as the GrfBoxes
// rows.
enum Box {
    GrassN,
    GrassE,
    GrassMP,
    GrassGE,
    GrassGMin,
    GrassGMax,
    RabbitN,
    RabbitE,
    RabbitMP,
    RabbitEM,
    FoxN,
    FoxE,
    FoxMP,
    FoxEM
};

// real picks parseReal over parseInteger for the box.
struct BoxInfo {
    const char* name;
    const char* label;
    const char* text;
    bool real;
};

// Only the three Max % boxes hold real numbers; every other box is a whole number.
constexpr std::array<BoxInfo, 14> GrfBoxes{{
    {"GrassNEdit", "Number", "5000", false},
    {"GrassEEdit", "Energy", "15", false},
    {"GrassMPEdit", "Max %", "50", true},
    {"GrassGEEdit", "Energy", "3", false},
    {"GrassGMinEdit", "Min", "3", false},
    {"GrassGMaxEdit", "Max", "8", false},
    {"RabbitNEdit", "Number", "500", false},
    {"RabbitEEdit", "Energy", "15", false},
    {"RabbitMPEdit", "Max %", "5", true},
    {"RabbitEMEdit", "Move", "2", false},
    {"FoxNEdit", "Number", "50", false},
    {"FoxEEdit", "Energy", "20", false},
    {"FoxMPEdit", "Max %", "1", true},
    {"FoxEMEdit", "Move", "10", false},
}};

// The array is fixed at four, so the three-box groups end with -1.
struct Group {
    const char* caption;
    std::array<int, 4> boxes; // -1 ends
};

constexpr std::array<Group, 4> Groups{{
    {"Grass", {GrassN, GrassE, GrassMP, -1}},
    {"Growth", {GrassGE, GrassGMin, GrassGMax, -1}},
    {"Rabbits", {RabbitN, RabbitE, RabbitMP, RabbitEM}},
    {"Foxes", {FoxN, FoxE, FoxMP, FoxEM}},
}};

// The trailing return gives an empty text for any value the switch does not list.
const char* RefusalText(GrfRefusal refusal)
{
    switch (refusal) {
    case GrfRefusal::GrassCount: return "Grass Number must not be negative";
    case GrfRefusal::GrassMaxPercent: return "Grass Max % must be a number above 0";
    case GrfRefusal::RabbitCount: return "Rabbits Number must not be negative";
    case GrfRefusal::RabbitMaxPercent: return "Rabbits Max % must be a number above 0";
    case GrfRefusal::FoxCount: return "Foxes Number must not be negative";
    case GrfRefusal::FoxMaxPercent: return "Foxes Max % must be a number above 0";
    }
    return "";
}

// Names the box to focus for a refusal, falling back to the grass count.
int RefusedBox(GrfRefusal refusal)
{
    switch (refusal) {
    case GrfRefusal::GrassCount: return GrassN;
    case GrfRefusal::GrassMaxPercent: return GrassMP;
    case GrfRefusal::RabbitCount: return RabbitN;
    case GrfRefusal::RabbitMaxPercent: return RabbitMP;
    case GrfRefusal::FoxCount: return FoxN;
    case GrfRefusal::FoxMaxPercent: return FoxMP;
    }
    return GrassN;
}

} // namespace

TGRFForm::TGRFForm(app::AppContext& context, platform::FormSpec spec)
    : Form(std::move(spec), context.services),
      context_(context)
{
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(4);

    auto* groups = new QHBoxLayout;
    groups->setSpacing(4);
    // Each box is stored at its Box index in boxes_, so later reads go by enumerator, not by
    // layout position.
    for (const Group& g : Groups) {
        auto* box = new QGroupBox(g.caption, central);
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(4, 2, 4, 2);
        grid->setHorizontalSpacing(3);
        grid->setVerticalSpacing(2);
        int row = 0;
        for (int index : g.boxes) {
            if (index < 0)
                break;
            const BoxInfo& info = GrfBoxes[static_cast<std::size_t>(index)];
            auto* edit = new QLineEdit(info.text, box);
            edit->setObjectName(info.name);
            edit->setFixedWidth(44);
            grid->addWidget(new QLabel(info.label, box), row, 0);
            grid->addWidget(edit, row, 1);
            boxes_[static_cast<std::size_t>(index)] = edit;
            ++row;
        }
        // The stretch under the last row keeps the three-box groups' rows at the top.
        grid->setRowStretch(row, 1);
        groups->addWidget(box);
    }
    outer->addLayout(groups);

    auto* bottom = new QHBoxLayout;
    auto* sizeGroup = new QGroupBox("Image Size", central);
    sizeGroup->setObjectName("GRFImageSizeRG");
    auto* sizeLayout = new QVBoxLayout(sizeGroup);
    sizeLayout->setContentsMargins(4, 2, 4, 2);
    sizeLayout->setSpacing(0);
    sizes_ = new QButtonGroup(this);
    // Button ids are GrfSizes indices, so checkedId picks the size entry directly.
    for (std::size_t i = 0; i < GrfSizes.size(); ++i) {
        auto* item = new QRadioButton(
            QString::fromUtf8(GrfSizes[i].caption.data(), static_cast<int>(GrfSizes[i].caption.size())), sizeGroup);
        item->setObjectName(QString("GRFImageSizeRG") + QString::number(i));
        sizes_->addButton(item, static_cast<int>(i));
        sizeLayout->addWidget(item);
    }
    // With the first size checked, checkedId is normally never -1; the readers still clamp it with
    // max(0, ...).
    sizes_->button(0)->setChecked(true);
    bottom->addWidget(sizeGroup);

    auto* right = new QVBoxLayout;
    reincarnation_ = new QCheckBox("Reincarnation", central);
    reincarnation_->setObjectName("GRFCheckBox");
    SetHint(reincarnation_, "Run forever...");
    right->addWidget(reincarnation_);
    seed_ = new platform::SeedBox(context.services, Qt::Horizontal, central);
    right->addWidget(seed_);
    auto* buttons = new QHBoxLayout;
    ok_ = new QPushButton("OK", central);
    ok_->setObjectName("GRFOKBtn");
    SetHint(ok_, "Grow to eat");
    auto* close = new QPushButton("Close", central);
    close->setObjectName("CancelBitBtn");
    SetHint(close, "land");
    auto* help = new QPushButton("Help", central);
    help->setObjectName("GRFHelpBtn");
    buttons->addWidget(ok_);
    buttons->addWidget(close);
    buttons->addWidget(help);
    right->addLayout(buttons);
    // The world in a state file of vyre-cli grf's, and back.
    auto* stateButtons = new QHBoxLayout;
    saveState_ = new QPushButton("Save state", central);
    saveState_->setObjectName("SaveStateBtn");
    SetHint(saveState_, "Save the world as a state file (vyre-cli grf --load reads it)");
    saveState_->setEnabled(false); // no world before the first run
    loadState_ = new QPushButton("Load state", central);
    loadState_->setObjectName("LoadStateBtn");
    SetHint(loadState_, "Load a world from a state file: OK runs it");
    stateButtons->addWidget(saveState_);
    stateButtons->addWidget(loadState_);
    right->addLayout(stateButtons);
    right->addStretch(1);
    bottom->addLayout(right, 1);
    outer->addLayout(bottom);

    connect(ok_, &QPushButton::clicked, this, &TGRFForm::GRFOKBtnClick);
    // Set up in the constructor, so runs started later post through this window's event queue.
    Session().SetPoster(PostToEventQueue());
    connect(close, &QPushButton::clicked, this, &TGRFForm::CancelBitBtnClick);
    connect(help, &QPushButton::clicked, this, [this] { OpenHelp(5000); });
    connect(saveState_, &QPushButton::clicked, this, &TGRFForm::SaveStateClick);
    connect(loadState_, &QPushButton::clicked, this, &TGRFForm::LoadStateClick);

    // A fixed size: resizing always comes back to 401 x 268.
    setFixedSize(std::max(401, sizeHint().width()), std::max(268, sizeHint().height()));
}

// Re-enables OK, for example after a run elsewhere has ended.
void TGRFForm::EnableOK() { ok_->setEnabled(true); }

// All fourteen boxes are parsed even after a failure, so each bad text is reported. Values of
// failed parses are stored but are dropped when ok is false. With population false the counts and
// Max % are not checked, since a loaded world brings its own.
std::optional<TGRFForm::Read> TGRFForm::ReadParameters(bool population)
{
    std::array<int32_t, 14> whole{};
    std::array<double, 14> real{};
    bool ok = true;
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        const std::string text = boxes_[i]->text().toStdString();
        if (GrfBoxes[i].real) {
            const auto parsed = platform::parseReal(text);
            real[i] = parsed.value;
            if (!parsed.ok()) {
                context_.services.dataErrors.reportDataError(text, parsed.errorPosition);
                ok = false;
            }
        } else {
            const auto parsed = platform::parseInteger(text);
            whole[i] = parsed.value;
            if (!parsed.ok()) {
                context_.services.dataErrors.reportDataError(text, parsed.errorPosition);
                ok = false;
            }
        }
    }
    if (!ok)
        return std::nullopt;

    Read read;
    // The population takes a count and a Max % for grass, rabbits and foxes, in that order.
    read.population = {whole[GrassN], real[GrassMP], whole[RabbitN], real[RabbitMP], whole[FoxN], real[FoxMP]};
    read.rules.grassEnergy = whole[GrassE];
    read.rules.growthEnergy = whole[GrassGE];
    read.rules.growthMin = whole[GrassGMin];
    read.rules.growthMax = whole[GrassGMax];
    read.rules.rabbitEnergy = whole[RabbitE];
    read.rules.rabbitMoveCost = whole[RabbitEM];
    read.rules.foxEnergy = whole[FoxE];
    read.rules.foxMoveCost = whole[FoxEM];
    // Only the first refusal found is shown, and focus moves to its box.
    if (const auto refusal = population ? FindRefusal(read.population) : std::nullopt) {
        context_.services.dialogs.show(platform::MessageKind::Warning, RefusalText(*refusal));
        boxes_[static_cast<std::size_t>(RefusedBox(*refusal))]->setFocus();
        return std::nullopt;
    }
    return read;
}

void TGRFForm::GRFOKBtnClick()
{
    // Close or a left click enabled OK while the old generation goes on:
    // start again once that run has returned.
    if (Session().DeferIfRunning([this] { GRFOKBtnClick(); }))
        return;
    // A world loaded from a state file runs as it is: its size and start
    // counts are the file's; the rules are read from the boxes.
    const bool fromState = fromState_ && world_;
    auto read = ReadParameters(!fromState);
    if (!read || !seed_->Arm(context_.services.random))
        return;
    GridSize size = GrfSizes[static_cast<std::size_t>(std::max(0, sizes_->checkedId()))].size;
    if (fromState) {
        // A loaded world keeps its own sides at four pixels a cell, whichever size button is
        // checked.
        size = GridSize{world_->width(), world_->height(), 4};
    } else {
        // The capped counts are written back so the boxes show what will be asked for.
        read->population = CapPopulation(read->population, size);
        boxes_[GrassN]->setText(QString::number(read->population.grass));
        boxes_[RabbitN]->setText(QString::number(read->population.rabbits));
        boxes_[FoxN]->setText(QString::number(read->population.foxes));
    }
    ok_->setEnabled(false);
    saveState_->setEnabled(false);

    // Set before any events are handled, so activation changes while the world window is shown do
    // not stop the run that OK just began.
    starting_ = true;
    // Begun before the first events are handled: a stop while the world is
    // being laid out still ends this run.
    Session().Begin();
    generation_ = 0;
    context_.services.pump.processPendingEvents();
    if (TGSRShowForm* show = WorldWindow())
        show->ShowForm();
    // Returns only when the generation loop has ended.
    MakeZelkaDance(*read, size);
    starting_ = false;
    Session().Finish();
}

// Can be null when the world window does not exist; every caller checks.
TGSRShowForm* TGRFForm::WorldWindow() const { return app::WindowOf<TGSRShowForm>(context_); }

void TGRFForm::MakeZelkaDance(const Read& read, GridSize size)
{
    const platform::Services& services = context_.services;
    // Windows live until the program ends: the one found now serves the run.
    TGSRShowForm* show = WorldWindow();
    if (show)
        show->BeginWorld(size);
    services.pump.processPendingEvents();

    // Recomputed here, and fromState_ is cleared, so the following OK reads the boxes and builds a
    // fresh world.
    const bool fromState = fromState_ && world_;
    fromState_ = false;
    if (!fromState)
        world_ = std::make_unique<GrfWorld>(size.width, size.height);
    // The seed box records the seed the run actually uses, after the clock reseed.
    services.random.reseedFromClock();
    seed_->Started(services.random);
    GrfCounts placed;
    if (fromState) {
        // A loaded world is not populated: its present inner counts are the starting point.
        placed = world_->InnerCounts();
    } else {
        // Populate returns how many of each it could place, which can be fewer than asked when
        // cells run out.
        placed = world_->Populate(services.random, read.population.grass, read.population.rabbits,
                                  read.population.foxes, read.rules);
        // A full world takes fewer than asked: the boxes say how many found a cell.
        boxes_[GrassN]->setText(QString::number(placed.grass));
        boxes_[RabbitN]->setText(QString::number(placed.rabbits));
        boxes_[FoxN]->setText(QString::number(placed.foxes));
    }
    // Kept for CommandOptions, which reports the rules of the last run.
    rules_ = read.rules;
    generation_ = 0;
    if (show)
        show->ShowWorld(*world_);
    services.pump.processPendingEvents();
    // From here on, clicking into this window stops the run.
    starting_ = false;

    // The caption and the plot show a generation's counts before an extinct
    // population is sown again; they are written when the world is shown.
    GrfCounts counts = placed;
    if (show) {
        // The plot starts with the placed counts at generation 0.
        const std::array<int64_t, 3> start{counts.grass, counts.rabbits, counts.foxes};
        show->Plot().Append(0, start);
    }
    platform::RunHooks hooks;
    // Reads the counts the step last wrote, so the caption matches the generation number.
    hooks.Display = [&] {
        if (!show || !world_)
            return;
        show->ShowWorld(*world_);
        show->ShowCounts(generation_, counts);
    };
    // Record in the world window films the world as it is shown there.
    platform::FilmRecorder* recorder = show ? &show->Recorder() : nullptr;
    if (recorder) {
        // Watch wraps the display hook so the recorder films each shown frame.
        hooks = recorder->Watch(hooks);
        recorder->RunBegun();
    }
    saveState_->setEnabled(true);
    // Tells SaveStateClick that generations are being made, so a save reports how to continue.
    generating_ = true;
    Session().Loop(
        [&] {
            counts = world_->Generation(services.random, read.rules);
            ++generation_;
            // Once a stop is requested the world is not reseeded, so the saved or stopped world is
            // the one Generation produced.
            if (!StopRequested() && reincarnation_->isChecked())
                world_->Reincarnate(services.random, read.rules);
            // The check uses counts after any reincarnation, so with reincarnation on a resown
            // population keeps the loop going; without it the run finishes when any population is
            // gone.
            return world_->counts().allAlive() ? platform::StepVerdict::Continue : platform::StepVerdict::Finished;
        },
        hooks);
    // Cleared after the loop, so a save after the run only writes the file.
    generating_ = false;
    if (recorder)
        recorder->RunEnded();
    // The world stays, to be saved, until the next OK or Load state.
}

// Writes the world as it is now. Only if the run is still going is a restart seed drawn and shown
// with the generation and the command's options.
void TGRFForm::SaveStateClick()
{
    if (!world_)
        return;
    const auto path = AskStateFileToSave(context_.services.dialogs, stateFolder_);
    if (!path)
        return;
    stateFolder_ = FolderOf(*path);
    if (!WriteStateFile(context_.services.dialogs, *path, FormatGrfState(*world_)))
        return;
    // The run goes on from the saved world (only while this window has
    // stayed active: clicking into it stops the run): with numbers the
    // command line can start from too.
    if (!generating_ || StopRequested())
        return;
    const std::optional<uint64_t> seed = RestartAtDrawnSeed(context_.services.random);
    context_.services.dialogs.show(
        platform::MessageKind::Information,
        SavedWhileRunningText(*path, "generation", generation_, "grf" + CommandOptions(), seed));
}

void TGRFForm::LoadStateClick()
{
    const auto path = AskStateFileToLoad(context_.services.dialogs, stateFolder_);
    if (!path)
        return;
    stateFolder_ = FolderOf(*path);
    std::string error;
    // The file is read in full before anything in the window changes.
    auto read = LoadGrfState(*path, error);
    if (!read) {
        // Nothing has changed: the run (if one goes on) goes on.
        context_.services.dialogs.show(platform::MessageKind::Error, error);
        return;
    }
    // Held by shared_ptr so the deferred lambda stays copyable for std::function.
    auto world = std::make_shared<GrfWorld>(std::move(*read));
    auto start = [this, world] { StartFromState(std::make_unique<GrfWorld>(std::move(*world))); };
    // A run going on stops first; the world is taken once it has returned.
    if (Session().DeferIfRunning(start))
        return;
    start();
}

// Installs a loaded world and readies OK to run it. A size button is checked only when a GrfSizes
// entry has the same sides; otherwise the previous choice stays.
void TGRFForm::StartFromState(std::unique_ptr<GrfWorld> world)
{
    world_ = std::move(world);
    generation_ = 0;
    fromState_ = true;
    for (std::size_t i = 0; i < GrfSizes.size(); ++i)
        if (GrfSizes[i].size.width == world_->width() && GrfSizes[i].size.height == world_->height())
            sizes_->button(static_cast<int>(i))->setChecked(true);
    if (TGSRShowForm* show = WorldWindow()) {
        show->ShowForm();
        show->BeginWorld(GridSize{world_->width(), world_->height(), 4});
        show->ShowWorld(*world_);
        // The caption starts at generation 0 with the loaded world's inner counts.
        show->ShowCaption(0, world_->InnerCounts());
    }
    saveState_->setEnabled(true);
    ok_->setEnabled(true);
}

// Lists only rules that differ from GrfRules defaults, then the reincarnation switch as it is
// ticked now. For example, with only the fox move cost changed to 12 and reincarnation ticked, the
// result is " --fox-move-cost 12 --reincarnation".
std::string TGRFForm::CommandOptions() const
{
    const GrfRules defaults;
    struct Rule {
        const char* option;
        int32_t GrfRules::*field;
    };
    static constexpr Rule Rules[] = {
        {"--grass-energy", &GrfRules::grassEnergy},   {"--growth-energy", &GrfRules::growthEnergy},
        {"--growth-min", &GrfRules::growthMin},       {"--growth-max", &GrfRules::growthMax},
        {"--rabbit-energy", &GrfRules::rabbitEnergy}, {"--rabbit-move-cost", &GrfRules::rabbitMoveCost},
        {"--fox-energy", &GrfRules::foxEnergy},       {"--fox-move-cost", &GrfRules::foxMoveCost},
    };
    std::string options;
    for (const Rule& rule : Rules)
        if (rules_.*rule.field != defaults.*rule.field)
            options += std::string(" ") + rule.option + " " + std::to_string(rules_.*rule.field);
    if (reincarnation_->isChecked())
        options += " --reincarnation";
    return options;
}

// Stops any run, leaves OK usable for the next open, then closes the window.
void TGRFForm::CancelBitBtnClick()
{
    RequestStop();
    ok_->setEnabled(true);
    close();
}

// Closing by other means stops the run the same way but leaves closing to the base form.
void TGRFForm::FormClose()
{
    RequestStop();
    ok_->setEnabled(true);
}

// A stop is requested only when this window gains activation during a run and start-up is over.
void TGRFForm::changeEvent(QEvent* event)
{
    Form::changeEvent(event);
    // The user clicking into this window stops the run; the window showing
    // the world does not.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && Session().Running() && !starting_)
        RequestStop();
}

} // namespace creatures
