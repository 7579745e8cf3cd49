#include "creatures/windows/farm_form.h"

#include "creatures/windows/state_buttons.h"

#include "platform/clock.h"
#include "platform/data_error_sink.h"
#include "platform/number_text.h"
#include "platform/pump.h"
#include "platform/qt/run_bar.h"
#include "platform/random.h"
#include "platform/run_loop.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace creatures {

namespace {

// The controls' column is at least 88 pixels wide and the picture panel
// starts two pixels right of it (at 90 with the narrowest column).
constexpr int MinColumnWidth = 88;

} // namespace

GridSize FarmGridOf(int32_t width, int32_t height)
{
    for (const NamedSize& named : FarmSizes)
        if (named.size.width == width && named.size.height == height)
            return named.size;
    return GridSize{width, height, 1};
}

bool FarmForm::SweepAtATime() const { return Session().Paused() || !Session().Unlimited(); }

int64_t SweepsPerStep(std::size_t walkers)
{
    constexpr int64_t WalkerStepsPerStep = 131072;
    return std::max<int64_t>(1, WalkerStepsPerStep / std::max<int64_t>(1, static_cast<int64_t>(walkers)));
}

std::optional<int32_t> ReadCount(const std::string& text, platform::DataErrorSink& errors)
{
    const auto parsed = platform::parseInteger(text);
    if (!parsed.ok()) {
        errors.reportDataError(text, parsed.errorPosition);
        return std::nullopt;
    }
    if (parsed.value < 0) {
        errors.reportDataError(text, static_cast<int>(text.find('-')) + 1);
        return std::nullopt;
    }
    return parsed.value;
}

FarmForm::FarmForm(app::AppContext& context, platform::FormSpec spec, const FarmControls& controls)
    : Form(std::move(spec), context.services),
      context_(context),
      controls_(controls)
{
    auto* central = new QWidget(this);
    setCentralWidget(central);

    column_ = new QWidget(central);
    auto* column = new QVBoxLayout(column_);
    column->setContentsMargins(2, 2, 0, 2);
    column->setSpacing(3);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(2);
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        const FarmBox& box = controls.boxes[i];
        auto* label = new QLabel(box.label, column_);
        auto* edit = new QLineEdit(box.text, column_);
        edit->setObjectName(box.name);
        edit->setFixedWidth(52);
        if (box.hint[0] != '\0')
            SetHint(edit, box.hint);
        grid->addWidget(label, static_cast<int>(i), 0);
        grid->addWidget(edit, static_cast<int>(i), 1);
        boxes_[i] = edit;
    }
    column->addLayout(grid);

    auto* sizeGroup = new QGroupBox(controls.sizeGroupCaption, column_);
    sizeGroup->setObjectName(controls.sizeGroupName);
    auto* sizeLayout = new QVBoxLayout(sizeGroup);
    sizeLayout->setContentsMargins(4, 2, 2, 2);
    sizeLayout->setSpacing(0);
    sizes_ = new QButtonGroup(this);
    for (std::size_t i = 0; i < FarmSizes.size(); ++i) {
        auto* item = new QRadioButton(
            QString::fromUtf8(FarmSizes[i].caption.data(), static_cast<int>(FarmSizes[i].caption.size())), sizeGroup);
        item->setObjectName(QString(controls.sizeGroupName) + QString::number(i));
        sizes_->addButton(item, static_cast<int>(i));
        sizeLayout->addWidget(item);
    }
    sizes_->button(0)->setChecked(true);
    column->addWidget(sizeGroup);

    check_ = new QCheckBox(controls.checkCaption, column_);
    check_->setObjectName(controls.checkName);
    check_->setChecked(controls.checkTicked);
    if (controls.checkHint[0] != '\0')
        SetHint(check_, controls.checkHint);
    column->addWidget(check_);
    seed_ = new platform::SeedBox(context.services, Qt::Vertical, column_);
    column->addWidget(seed_);

    go_ = new QPushButton("Go", column_);
    go_->setObjectName(controls.goName);
    if (controls.goHint[0] != '\0')
        SetHint(go_, controls.goHint);
    stop_ = new QPushButton("Stop", column_);
    stop_->setObjectName("CancelBtn");
    SetHint(stop_, controls.stopHint);
    auto* help = new QPushButton("Help", column_);
    help->setObjectName("HelpBtn");
    // The world in a state file of the command line's, and back.
    saveState_ = new QPushButton("Save state", column_);
    saveState_->setObjectName("SaveStateBtn");
    SetHint(saveState_, "Save the world as a state file (vyre-cli " + QString(controls.command) + " --load reads it)");
    saveState_->setEnabled(false); // no world before the first run
    loadState_ = new QPushButton("Load state", column_);
    loadState_->setObjectName("LoadStateBtn");
    SetHint(loadState_, "Load a world from a state file: Go runs it");
    column->addWidget(go_);
    column->addWidget(stop_);
    column->addWidget(help);
    column->addSpacing(4);
    column->addWidget(saveState_);
    column->addWidget(loadState_);
    column->addStretch(1);
    columnWidth_ = std::max(MinColumnWidth, column_->sizeHint().width());
    column_->setFixedWidth(columnWidth_);

    panel_ = new QFrame(central);
    panel_->setFrameShape(QFrame::Box);
    panel_->setLineWidth(1);
    picture_ = new PictureBox(panel_);
    picture_->move(1, 1);

    status_ = new QLabel(this);
    status_->setObjectName("StatusLine");
    statusBar()->addWidget(status_, 1);
    // Record films the picture as the run paints it.
    recorder_ = new platform::FilmRecorder(
        context.services,
        [this] {
            if (painted_ != sweep_)
                PaintPicture();
            return picture_->image();
        },
        [this] { return sweep_; }, this);
    // The plot of the world's counts, under the picture, shown or hidden as it was left.
    plot_ = new platform::PlotPanel(context.services, controls.plotTitle,
                                    {controls.plotSeries[0], controls.plotSeries[1]}, this);
    addDockWidget(Qt::BottomDockWidgetArea, plot_);
    plot_->RememberShown(context.options.settings.PlotsShown(), controls.plotBit, false);
    // Record and Plot in a row of their own under the run bar: the narrow
    // window leaves the status line the whole width.
    filmBar_ = new QToolBar(this);
    filmBar_->setObjectName("FilmBar");
    filmBar_->setMovable(false);
    filmBar_->setFloatable(false);
    auto* filmRow = new QWidget(filmBar_);
    auto* filmLayout = new QHBoxLayout(filmRow);
    filmLayout->setContentsMargins(2, 0, 2, 0);
    filmLayout->setSpacing(4);
    filmLayout->addWidget(recorder_, 1);
    filmLayout->addWidget(plot_->MakeToggleButton(filmRow));
    filmBar_->addWidget(filmRow);
    statusBar()->setSizeGripEnabled(false);

    connect(go_, &QPushButton::clicked, this, [this] { GoClicked(); });
    connect(stop_, &QPushButton::clicked, this, [this] { StopFarm(); });
    connect(help, &QPushButton::clicked, this, [this] { OpenHelp(HelpContext()); });
    connect(saveState_, &QPushButton::clicked, this, [this] { SaveStateClick(); });
    connect(loadState_, &QPushButton::clicked, this, [this] { LoadStateClick(); });
    connect(picture_, &PictureBox::leftReleased, this, [this] { StopFarm(); });
    connect(picture_, &PictureBox::rightReleased, this, [this] { SavePictureClick(); });

    // A blank picture of the first size until the first run.
    size_ = FarmSizes[0].size;
    QImage blank(size_.width, size_.height, QImage::Format_RGB32);
    blank.fill(Qt::white);
    picture_->setImage(blank);
    runBar_ = platform::AddRunBar(*this, Session(), "sweeps");
    addToolBarBreak(Qt::BottomToolBarArea);
    addToolBar(Qt::BottomToolBarArea, filmBar_);
    Arrange(size_);
    RequestStop();
    Session().SetPoster(PostToEventQueue());
}

void FarmForm::Arrange(GridSize size)
{
    const int w = size.width;
    const int h = size.height;
    QSize pictureSize;
    QSize panelSize;
    if (size.cellPixels > 1) {
        pictureSize = QSize(4 * w + 1, 4 * h + 1);
        panelSize = QSize(4 * w + controls_.smallPanelBorder, 4 * h + controls_.smallPanelBorder);
    } else if (h < 445) {
        pictureSize = QSize(w, h);
        panelSize = QSize(w + 2, h + 2);
    } else {
        pictureSize = QSize(w, h);
        panelSize = QSize(w + 4, h + 4);
    }
    if (picture_->image().size() != pictureSize) {
        QImage image(pictureSize, QImage::Format_RGB32);
        image.fill(Qt::white);
        picture_->setImage(image);
    }
    const int panelLeft = columnWidth_ + 2;
    panel_->setGeometry(panelLeft, 0, panelSize.width(), panelSize.height());

    const int columnHeight = column_->sizeHint().height();
    column_->setGeometry(0, 0, columnWidth_, columnHeight);
    const int clientWidth = std::max(panelLeft + panelSize.width() + 3, 250 - 8);
    // Under the picture and the column: the run bar, Record and Plot, then the status line.
    const int clientHeight = std::max(panelSize.height(), columnHeight) + runBar_->sizeHint().height() +
                             filmBar_->sizeHint().height() + statusBar()->sizeHint().height();
    centralWidget()->setMinimumSize(clientWidth, std::max(panelSize.height(), columnHeight));
    // The window takes the new minimum before it is resized: the minimum of a
    // larger grid would otherwise hold it at the larger size.
    if (layout())
        layout()->activate();
    resize(clientWidth, clientHeight);
    if (size.cellPixels > 1 || h >= 445)
        MoveToScreenTopLeft();
    else
        PlaceFrameAt(StoredPlace());
}

std::optional<FarmNumbers> FarmForm::ReadParameters()
{
    std::array<int32_t, 4> values{};
    bool ok = true;
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        const auto value = ReadCount(boxes_[i]->text().toStdString(), context_.services.dataErrors);
        ok = ok && value.has_value();
        values[i] = value.value_or(0);
    }
    if (!ok) {
        context_.services.dialogs.show(platform::MessageKind::Plain, "Input parameters dry rotted");
        return std::nullopt;
    }
    const GridSize size = FarmSizes[static_cast<std::size_t>(std::max(0, sizes_->checkedId()))].size;
    const FarmNumbers numbers = SettleFarmNumbers({values[0], values[1], values[2], values[3]}, size);
    boxes_[0]->setText(QString::number(numbers.count));
    boxes_[2]->setText(QString::number(numbers.density));
    return numbers;
}

void FarmForm::RunFarm()
{
    // Stop (or a left click) enabled Go while the old sweep goes on: start
    // again once that run has returned.
    if (Session().DeferIfRunning([this] { GoClicked(); }))
        return;
    // A world loaded from a state file runs as it is: the boxes and the size
    // are not read.
    const bool fromState = fromState_;
    std::optional<FarmNumbers> numbers;
    if (!fromState) {
        numbers = ReadParameters();
        if (!numbers)
            return;
    }
    if (!seed_->Arm(context_.services.random))
        return;
    // Begun before the first events are handled: a Stop or a close while the
    // world is being laid out still ends this run.
    Session().Begin();
    sweep_ = 0;
    painted_ = -1;
    if (!fromState)
        size_ = FarmSizes[static_cast<std::size_t>(std::max(0, sizes_->checkedId()))].size;
    go_->setEnabled(false);
    saveState_->setEnabled(false);
    Arrange(size_);
    const platform::Services& services = context_.services;
    services.pump.processPendingEvents();

    services.random.reseedFromClock();
    seed_->Started(services.random);
    if (!fromState)
        BuildWorld(size_, *numbers, services.random);
    fromState_ = false;
    sweep_ = 0;
    painted_ = -1;
    Display();
    services.pump.processPendingEvents();

    plot_->Clear();
    platform::RunHooks hooks;
    // The counts are sampled when the picture is shown: never more often.
    hooks.Display = [this] {
        Display();
        plot_->Append(sweep_, PlotValues());
        plot_->Refresh();
    };
    plot_->Append(sweep_, PlotValues());
    recorder_->RunBegun();
    saveState_->setEnabled(true);
    sweeping_ = true;
    Session().Loop(
        [this] {
            const int64_t sweeps = StepWorld();
            sweep_ += sweeps;
            Session().CountMore(sweeps - 1); // the rate counts sweeps
            return platform::StepVerdict::Continue;
        },
        recorder_->Watch(hooks));
    sweeping_ = false;
    recorder_->RunEnded();

    // The world stays, to be saved, until the next Go or Load state.
    go_->setEnabled(true);
    Session().Finish();
}

void FarmForm::SaveStateClick()
{
    if (!HasWorld())
        return;
    const auto path = AskStateFileToSave(context_.services.dialogs, stateFolder_);
    if (!path)
        return;
    stateFolder_ = FolderOf(*path);
    // The text first: the world as the picture shows it now.
    if (!WriteStateFile(context_.services.dialogs, *path, StateText()))
        return;
    const bool goesOn = sweeping_ && !StopRequested();
    if (!goesOn) {
        statusBar()->showMessage("Saved " + QFileInfo(QString::fromStdString(*path)).fileName(), 8000);
        return;
    }
    // The run goes on from the saved world: with numbers the command line
    // can start from too.
    const std::optional<uint64_t> seed =
        controls_.sweepsDraw ? RestartAtDrawnSeed(context_.services.random) : std::nullopt;
    context_.services.dialogs.show(
        platform::MessageKind::Information,
        SavedWhileRunningText(*path, "sweep", sweep_, controls_.command + CommandOptions(), seed));
}

void FarmForm::LoadStateClick()
{
    const auto path = AskStateFileToLoad(context_.services.dialogs, stateFolder_);
    if (!path)
        return;
    stateFolder_ = FolderOf(*path);
    std::string error;
    TakeWorld take = ReadState(*path, error);
    if (!take) {
        // Nothing has changed: the run (if one goes on) goes on.
        context_.services.dialogs.show(platform::MessageKind::Error, error);
        return;
    }
    auto start = [this, take = std::move(take), name = *path] { StartFromState(take(), name); };
    // A run going on stops first; the world is taken once it has returned.
    if (Session().DeferIfRunning(start))
        return;
    start();
}

void FarmForm::StartFromState(std::pair<int32_t, int32_t> sides, const std::string& path)
{
    size_ = FarmGridOf(sides.first, sides.second);
    for (std::size_t i = 0; i < FarmSizes.size(); ++i)
        if (FarmSizes[i].size.width == size_.width && FarmSizes[i].size.height == size_.height)
            sizes_->button(static_cast<int>(i))->setChecked(true);
    fromState_ = true;
    sweep_ = 0;
    painted_ = -1;
    Arrange(size_);
    Display();
    plot_->Clear(); // the run of this world plots it from its start
    saveState_->setEnabled(true);
    go_->setEnabled(true);
    statusBar()->showMessage("Loaded " + QFileInfo(QString::fromStdString(path)).fileName() + ": Go runs it", 8000);
}

void FarmForm::PaintPicture()
{
    cells_.resize(static_cast<std::size_t>(size_.cells()));
    PaintWorld(cells_);
    DrawCells(picture_->image(), cells_, size_.width, size_.height, size_.cellPixels);
    painted_ = sweep_;
}

void FarmForm::Display()
{
    PaintPicture();
    picture_->update();
    status_->setText(StatusText(sweep_));
}

void FarmForm::StopFarm()
{
    RequestStop();
    go_->setEnabled(true);
}

void FarmForm::SavePictureClick() { SavePicture(context_.services.dialogs, picture_->image()); }

void FarmForm::FormClose() { RequestStop(); }

} // namespace creatures
