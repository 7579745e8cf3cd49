#include "ca2d/windows/vyre_form.h"

#include "ca2d/text_pattern.h"

#include "platform/clock.h"
#include "platform/data_error_sink.h"
#include "platform/dialogs.h"
#include "platform/number_text.h"
#include "platform/pump.h"
#include "platform/qt/run_bar.h"
#include "platform/run_loop.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <filesystem>

namespace ca2d {

namespace {

constexpr int NormalPictureWidth = 391;
constexpr int NormalPictureHeight = 241;

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The file's name in double quotes, to open a message with.
std::string Quoted(const std::string& path)
{
    std::string text(1, '"');
    text += FileNameOf(path);
    text += '"';
    return text;
}

// Holds one widget over its whole area, without a layout. A label held so
// takes a new text without asking the layouts above it to be worked out
// again: through the row's layout, every new scoreboard text of a run (at
// every display) had the whole window laid out anew, run bar included.
class Holder final : public QWidget {
public:
    Holder(QWidget* held, QWidget* parent) : QWidget(parent), held_(held)
    {
        held_->setParent(this);
        setSizePolicy(held_->sizePolicy());
    }
    QSize sizeHint() const override { return held_->sizeHint(); }
    QSize minimumSizeHint() const override { return held_->minimumSizeHint(); }

protected:
    void resizeEvent(QResizeEvent*) override { held_->setGeometry(rect()); }

private:
    QWidget* held_;
};

} // namespace

PictureView::PictureView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void PictureView::Show(const Picture* picture)
{
    picture_ = picture;
    if (picture_)
        setFixedSize(picture_->Width(), picture_->Height());
    update();
}

void PictureView::ShowPainted(const std::vector<PictureRect>& painted)
{
    if (painted.empty())
        return;
    // The rectangles lie in separate bands of rows, top to bottom: a region as
    // it is (no union to compute).
    std::vector<QRect> rects;
    rects.reserve(painted.size());
    for (const PictureRect& r : painted)
        rects.emplace_back(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
    QRegion region;
    region.setRects(rects.data(), static_cast<int>(rects.size()));
    // Drawn now (with whatever else of the window waits to be drawn, such as
    // the texts), not at some later look at the event queue: the run loop
    // counts the drawing as the display's cost and spaces displays by it.
    repaint(region);
}

void PictureView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (!picture_ || picture_->Width() == 0) {
        painter.fillRect(event->rect(), Qt::white);
        return;
    }
    // The picture's own words, drawn only where they are asked for (each
    // rectangle of the region, not the box around them); white only where
    // the widget reaches past the picture.
    const QImage image(reinterpret_cast<const uchar*>(picture_->Data()), picture_->Width(), picture_->Height(),
                       picture_->BytesPerLine(), QImage::Format_RGB32);
    for (const QRect& asked : event->region()) {
        const QRect drawn = asked & image.rect();
        if (drawn != asked) {
            const QRegion rest = QRegion(asked) - QRegion(drawn);
            for (const QRect& r : rest)
                painter.fillRect(r, Qt::white);
        }
        if (!drawn.isEmpty())
            painter.drawImage(drawn.topLeft(), image, drawn);
    }
}

void PictureView::mouseDoubleClickEvent(QMouseEvent*) { emit DoubleClicked(); }

TVyreForm::TVyreForm(app::AppContext& context, platform::FormSpec spec)
    : Form(std::move(spec), context.services),
      context_(context),
      idle_(NormalPictureWidth, NormalPictureHeight, White)
{
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QWidget(body);
    top->setFixedHeight(25);
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto button = [&](const char* name, const char* caption, const char* hint, void (TVyreForm::*handler)()) {
        auto* b = new QPushButton(caption, top);
        b->setObjectName(name);
        SetHint(b, hint);
        connect(b, &QPushButton::clicked, this, handler);
        row->addWidget(b);
        return b;
    };
    POGeniBtn_ = button("POGeniBtn", "Genesis", "Load and run Vyre style from file", &TVyreForm::POGeniBtnClick);
    POExBtn_ = button("POExBtn", "Exodus", "Stop Halt Kill", &TVyreForm::POExBtnClick);
    POLeviBtn_ = button("POLeviBtn", "Leviticus", "Start Random Vyre", &TVyreForm::POLeviBtnClick);
    Panel2_ = new QLabel("Scoreboard", top);
    Panel2_->setObjectName("Panel2");
    Panel2_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The scoreboard takes the room the picture leaves it: the window is as
    // wide as its picture, not as its longest scoreboard.
    Panel2_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    SetHint(Panel2_, "Displays Game Scores");
    row->addWidget(new Holder(Panel2_, top), 1);
    NumberEdit_ = new QLineEdit("0", top);
    NumberEdit_->setObjectName("NumberEdit");
    NumberEdit_->setFixedWidth(NumberEdit_->fontMetrics().horizontalAdvance("# 99999999 ") + 12);
    SetHint(NumberEdit_, "Enter Slow speed, displays Vyre reincarnations");
    row->addWidget(NumberEdit_);
    column->addWidget(top);
    seed_ = new platform::SeedBox(context.services, Qt::Horizontal, body);
    column->addWidget(seed_, 0, Qt::AlignLeft);

    // The run bar under the buttons, and under it this window's own stop
    // rules. The bar takes the picture's width: what does not fit folds
    // behind its extension button, and the window stays as wide as its
    // picture.
    runBar_ = new platform::RunBar(Session(), "generations", body);
    runBar_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(runBar_);
    auto* rules = new QWidget(body);
    rules->setObjectName("StopRules");
    rules->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* rulesRow = new QHBoxLayout(rules);
    rulesRow->setContentsMargins(4, 0, 4, 2);
    StopWhenSettled_ = new QCheckBox("Stop when settled", rules);
    StopWhenSettled_->setObjectName("StopWhenSettled");
    StopWhenSettled_->setChecked(true);
    SetHint(StopWhenSettled_, "End the run when its counts repeat (unticked: run until Exodus or the limit)");
    rulesRow->addWidget(StopWhenSettled_);
    rulesRow->addSpacing(12);
    rulesRow->addWidget(new QLabel("Generation limit", rules));
    GenerationLimit_ = new QLineEdit(rules);
    GenerationLimit_->setObjectName("GenerationLimit");
    GenerationLimit_->setFixedWidth(GenerationLimit_->fontMetrics().horizontalAdvance("99999999") + 12);
    SetHint(GenerationLimit_, "End the run at this generation (empty: no limit)");
    rulesRow->addWidget(GenerationLimit_);
    rulesRow->addStretch(1);
    column->addWidget(rules);

    // Record films the picture as the run paints it.
    recorder_ = new platform::FilmRecorder(
        context.services,
        [this] {
            const Picture& p = CurrentPicture();
            return QImage(reinterpret_cast<const uchar*>(p.Data()), p.Width(), p.Height(), p.BytesPerLine(),
                          QImage::Format_RGB32);
        },
        [this] { return run_ ? run_->Generation() : int64_t{0}; }, body);
    // The window keeps the size of its picture: Record is reached through
    // the picture's menu, and films at display rate.
    recorder_->hide();

    Image1_ = new PictureView(body);
    Image1_->setObjectName("Image1");
    Image1_->setFocusPolicy(Qt::ClickFocus); // a click leaves the text boxes
    SetHint(Image1_, "Right click for Menu");
    Image1_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Image1_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1_->popup(Image1_->mapToGlobal(at)); });
    connect(Image1_, &PictureView::DoubleClicked, this, &TVyreForm::Image1DblClick);
    column->addWidget(Image1_, 0, Qt::AlignLeft | Qt::AlignTop);
    column->addStretch(1);
    setCentralWidget(body);

    // The pop-up menu of the picture.
    PopupMenu1_ = new QMenu(this);
    PopupMenu1_->setObjectName("PopupMenu1");
    auto action = [&](QMenu* menu, const char* name, const char* caption, const char* hint, bool checkable,
                      auto handler) {
        auto* a = menu->addAction(caption);
        a->setObjectName(name);
        a->setCheckable(checkable);
        if (hint)
            a->setToolTip(hint);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    QMenu* conway = PopupMenu1_->addMenu("Conway");
    conway->setObjectName("Conway1");
    choiceActions_[Choice::Large] =
        action(conway, "LargeVyre", "Large Vyre Cells", nullptr, true, &TVyreForm::LargeVyreClick);
    choiceActions_[Choice::Medium] =
        action(conway, "MediumVyre", "Small Vyre Cells", nullptr, true, &TVyreForm::MediumVyreClick);
    choiceActions_[Choice::FullSmall] =
        action(conway, "FullSmall", "Full screen Large", nullptr, true, &TVyreForm::FullSmallClick);
    choiceActions_[Choice::FullPixel] =
        action(conway, "FullPixel", "Full screen Small", nullptr, true, &TVyreForm::FullPixelClick);
    choiceActions_[Choice::Pixels] =
        action(conway, "FullScreenPixels", "Full Screen Pixels", nullptr, true, &TVyreForm::FullScreenPixelsClick);
    conway->addSeparator();
    ColorMyWorld_ = action(conway, "ColorMyWorld", "Color my world", nullptr, true, &TVyreForm::ColorMyWorldClick);
    Slow1_ = action(conway, "Slow1", "Slower", nullptr, true, &TVyreForm::Slow1Click);
    conway->addSeparator();
    Open1_ = action(conway, "Open1", "Open", nullptr, true, &TVyreForm::Open1Click);
    Walled1_ = action(conway, "Walled1", "Walled", nullptr, true, &TVyreForm::Walled1Click);
    Torus1_ = action(conway, "Torus1", "Torus", nullptr, true, &TVyreForm::Torus1Click);

    QMenu* alien = PopupMenu1_->addMenu("Alien Vyre");
    alien->setObjectName("AlienVyre1");
    alien->setToolTipsVisible(true);
    FullScreen_ = action(alien, "FullScreen", "Full Screen ?", nullptr, true, &TVyreForm::FullScreenClick);
    alien->addSeparator();
    choiceActions_[Choice::BriansBrain] =
        action(alien, "BriansBrain", "Brians Brain", nullptr, true, &TVyreForm::BriansBrainClick);
    choiceActions_[Choice::StepOMatic] =
        action(alien, "StepChild", "Step O Matic", "Seeds", true, &TVyreForm::StepChildClick);
    choiceActions_[Choice::Sporadic] = action(alien, "Sporadic", "Sporadic", nullptr, true, &TVyreForm::SporadicClick);
    choiceActions_[Choice::HodgePodge] =
        action(alien, "HodgePodge", "HodgePodge", nullptr, true, &TVyreForm::HodgePodgeClick);
    alien->addSeparator();
    choiceActions_[Choice::Fredkin] = action(alien, "Fredkin", "Fred's", "Fred runs", true, &TVyreForm::FredkinClick);
    choiceActions_[Choice::Kin] = action(alien, "kin", "kin", "Freds kin run", true, &TVyreForm::kinClick);
    choiceActions_[Choice::Directed] =
        action(alien, "Directed", "Directed", "Directed runs", true, &TVyreForm::DirectedClick);
    choiceActions_[Choice::Invasion] = action(alien, "Invasion", "Invasion", nullptr, true, &TVyreForm::InvasionClick);

    action(PopupMenu1_, "SaveImage1", "Save Image...", nullptr, false, &TVyreForm::SaveImage1Click);
    QAction* record =
        action(PopupMenu1_, "Record1", "Record Film...", "Film the picture: .mp4 or a folder of PNG pictures", true,
               [this] { recorder_->Button()->click(); });
    connect(recorder_->Button(), &QPushButton::toggled, record, &QAction::setChecked);
    MakePlot();
    PopupMenu1_->addAction(plot_->MakeToggleAction(PopupMenu1_));
    QAction* note = PopupMenu1_->addAction("(a double click on the picture saves it too)");
    note->setObjectName("DoubleClickNote");
    note->setEnabled(false);
    action(PopupMenu1_, "QUIT1", "QUIT", nullptr, false, &TVyreForm::QUIT1Click);

    // FormCreate: Large, Torus, the toggles off, no requests pending.
    Select(Choice::Large);
    SetEdgeTicks(EdgeMode::Torus);
    Image1_->Show(&idle_);
    FitToPicture();
    Session().SetPoster(PostToEventQueue());

    platform::AddRunBarKeys(*this, *runBar_);
}

// --- the choices ------------------------------------------------------------

void TVyreForm::MENUChanges()
{
    choice_ = Choice::None;
    for (auto& [choice, act] : choiceActions_)
        act->setChecked(false);
}

void TVyreForm::Select(Choice choice)
{
    MENUChanges();
    choice_ = choice;
    if (auto found = choiceActions_.find(choice); found != choiceActions_.end())
        found->second->setChecked(true);
}

void TVyreForm::SetEdgeTicks(std::optional<EdgeMode> mode)
{
    Open1_->setChecked(mode == EdgeMode::Open);
    Walled1_->setChecked(mode == EdgeMode::Walled);
    Torus1_->setChecked(mode == EdgeMode::Torus);
}

// A click on a mode ticks it and clears the others; a click on the ticked
// mode clears it, and no mode behaves as Walled. (The action has already
// toggled its own tick when this runs.)
void TVyreForm::ToggleEdge(EdgeMode mode)
{
    QAction* clicked = mode == EdgeMode::Open ? Open1_ : mode == EdgeMode::Walled ? Walled1_ : Torus1_;
    SetEdgeTicks(clicked->isChecked() ? std::optional<EdgeMode>(mode) : std::nullopt);
}

void TVyreForm::Open1Click() { ToggleEdge(EdgeMode::Open); }
void TVyreForm::Walled1Click() { ToggleEdge(EdgeMode::Walled); }
void TVyreForm::Torus1Click() { ToggleEdge(EdgeMode::Torus); }
void TVyreForm::Slow1Click() { slow_ = Slow1_->isChecked(); }
void TVyreForm::ColorMyWorldClick() { colouring_ = ColorMyWorld_->isChecked(); }
void TVyreForm::FullScreenClick() { fullScreen_ = FullScreen_->isChecked(); }

EdgeMode TVyreForm::CurrentEdgeMode() const
{
    if (Open1_->isChecked())
        return EdgeMode::Open;
    if (Walled1_->isChecked())
        return EdgeMode::Walled;
    if (Torus1_->isChecked())
        return EdgeMode::Torus;
    return EdgeMode::None;
}

// --- starting and stopping --------------------------------------------------

void TVyreForm::EnableStartButtons(bool enabled)
{
    // A start button that is switched off while it has the focus would hand
    // it to the number box, which keeps Space and "." for itself: the picture
    // takes it, so the run bar's keys work at once.
    if (!enabled && (POGeniBtn_->hasFocus() || POLeviBtn_->hasFocus()))
        Image1_->setFocus(Qt::OtherFocusReason);
    POGeniBtn_->setEnabled(enabled);
    POLeviBtn_->setEnabled(enabled);
}

std::string TVyreForm::SaveFolder() const { return context_.options.settings.PatternDir; }

void TVyreForm::POGeniBtnClick()
{
    // The old loop is still unwinding: start once it has ended.
    if (Session().DeferIfRunning([this] { POGeniBtnClick(); }))
        return;
    EnableStartButtons(false);
    platform::FileRequest request;
    request.title = "Genesis";
    request.filter = GenesisFilter(choice_) + "|" + TextPatternFilter;
    request.folder = context_.options.settings.PatternDir;
    request.places = InstalledPatternFolders();
    const auto path = services_.dialogs.openFile(request);
    if (!path) {
        EnableStartButtons(true);
        return;
    }
    if (TextPatternFormatOf(*path)) {
        OfferPatternRule(*path);
        RunMember(PickTextPatternMember(choice_, colouring_, fullScreen_), *path);
        return;
    }
    const auto member = PickGenesisMember(choice_, colouring_, UpperExtension(*path));
    if (!member) {
        services_.dialogs.show(platform::MessageKind::Information,
                               Quoted(*path) + " does not suit the chosen size or rule.");
        POGeniBtn_->setText("Genesis");
        EnableStartButtons(true);
        return;
    }
    RunMember(*member, *path);
}

void TVyreForm::OfferPatternRule(const std::string& path)
{
    const TextPattern pattern = ReadTextPattern(path);
    if (pattern.Rule.empty())
        return; // an unreadable file says why when the run tries to start
    const auto rule = ParseLifeRule(pattern.Rule);
    const auto match = rule ? MatchCa2dRule(*rule) : std::nullopt;
    if (!match) {
        services_.dialogs.show(platform::MessageKind::Information,
                               "The pattern's rule \"" + pattern.Rule +
                                   "\" is none of the cellular window's rules; it is ignored.");
        return;
    }
    const bool alien = match->choice != Choice::Large;
    const bool selectedAlien = choice_ != Choice::None && IsAlienChoice(choice_);
    const bool same = alien ? choice_ == match->choice : !selectedAlien;
    if (same)
        return;
    if (!services_.dialogs.question("The pattern's rule \"" + pattern.Rule + "\" is " + match->name +
                                    ". Run it under that rule?"))
        return;
    if (alien) {
        Select(match->choice);
        if (match->member >= 0) {
            FullScreen_->setChecked(match->member == 1);
            fullScreen_ = match->member == 1;
        }
    } else {
        Select(Choice::Large);
    }
}

void TVyreForm::POLeviBtnClick()
{
    if (Session().DeferIfRunning([this] { POLeviBtnClick(); }))
        return;
    EnableStartButtons(false);
    const LeviticusPick pick = PickLeviticusMember(choice_, colouring_, fullScreen_);
    if (pick.selectsLarge)
        Select(Choice::Large);
    RunMember(pick.member, "Random");
}

void TVyreForm::POExBtnClick()
{
    StopVyre();
    EnableStartButtons(true);
}

void TVyreForm::StopVyre() { RequestStop(); }

void TVyreForm::RequestStop() { Form::RequestStop(); }

int TVyreForm::ReadSlowDelay() const
{
    const auto parsed = platform::parseInteger(NumberEdit_->text().toStdString());
    return parsed.ok() && parsed.value > 0 ? parsed.value : 0;
}

bool TVyreForm::ReadGenerationLimit(std::optional<int64_t>& limit)
{
    limit.reset();
    const std::string text = GenerationLimit_->text().trimmed().toStdString();
    if (text.empty())
        return true;
    const auto parsed = platform::parseInteger(text);
    if (!parsed.ok()) {
        services_.dataErrors.reportDataError(text, parsed.errorPosition);
        return false;
    }
    if (parsed.value < 1) {
        services_.dataErrors.reportDataError(text, 1);
        return false;
    }
    limit = parsed.value;
    return true;
}

void TVyreForm::ShowPictureOf(const Picture* picture, bool maximised)
{
    Image1_->Show(picture);
    if (maximised) {
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        setWindowState(windowState() & ~Qt::WindowMaximized);
        FitToPicture();
    }
}

void TVyreForm::MakePlot()
{
    // Live and changed cells under the picture, sampled when the picture is shown.
    plot_ = new platform::PlotPanel(services_, "Cells", {"live cells", "changed cells"}, this);
    addDockWidget(Qt::BottomDockWidgetArea, plot_);
    plot_->RememberShown(context_.options.settings.PlotsShown(), app::PlotBits::Cellular, false);
    connect(plot_, &platform::PlotPanel::shownChanged, this, [this](bool) {
        if (!plot_->isFloating())
            QTimer::singleShot(0, this, [this] { FitToPicture(); });
    });
}

void TVyreForm::SamplePlot()
{
    if (!run_)
        return;
    const std::array<int64_t, 2> counts{run_->LiveCount(), run_->Hamming()};
    plot_->Append(run_->Generation(), counts);
    plot_->Refresh();
}

void TVyreForm::FitToPicture()
{
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    // The layouts take the picture's size now, so the window can shrink to it.
    centralWidget()->layout()->activate();
    layout()->activate();
    // The picture and the rows above it (buttons and scoreboard, run bar,
    // stop rules).
    resize(sizeHint());
    KeepOnScreen();
}

void TVyreForm::changeEvent(QEvent* event)
{
    Form::changeEvent(event);
    // Back from maximised, the window fits its picture, not the size it had
    // before it was maximised.
    if (event->type() == QEvent::WindowStateChange && !(windowState() & Qt::WindowMaximized))
        QTimer::singleShot(0, this, [this] { FitToPicture(); });
}

const Picture& TVyreForm::CurrentPicture() const { return run_ ? run_->Image() : idle_; }

bool TVyreForm::ReplacePicture(const Picture& picture)
{
    if (Session().Running())
        return false;
    run_.reset();
    idle_ = picture;
    ShowPictureOf(&idle_, false);
    return true;
}

void TVyreForm::RefreshTexts()
{
    if (!run_)
        return;
    Panel2_->setText(QString::fromStdString(run_->ScoreboardLine()));
    NumberEdit_->setText(QString::fromStdString(GenerationText(run_->Generation())));
}

void TVyreForm::ShowPainted()
{
    if (run_)
        Image1_->ShowPainted(run_->TakePaintedArea());
}

void TVyreForm::RunMember(Member member, const std::string& source)
{
    if (Session().Running())
        return; // one loop at a time: no grid is replaced under a running loop
    std::optional<int64_t> limit;
    if (!ReadGenerationLimit(limit)) {
        POGeniBtn_->setText("Genesis");
        EnableStartButtons(true);
        return;
    }
    const MemberSpec& spec = SpecOf(member);
    const bool pixels = spec.rule == Rule::Pixels;
    if (source == "Random" && !seed_->Arm(services_.random))
        return;
    Session().Begin();

    const auto& s = context_.options.settings;
    RunSettings settings;
    settings.mode = CurrentEdgeMode();
    settings.colouring = colouring_;
    settings.colours = {s.DesolateColor, s.GrowingColor, s.FullColor, s.OverpopulatedColor};
    auto run = MakeRun(member, settings, services_.random);
    const int delay = slow_ ? ReadSlowDelay() : 0;
    if (pixels)
        for (int i = 0; i <= delay && !StopRequested(); ++i)
            services_.pump.processPendingEvents();

    const bool random = source == "Random";
    const std::string name = random ? "Random" : FileNameOf(source);
    std::string problem;
    if (random) {
        run->SeedRandom();
        seed_->Started(services_.random);
    } else
        problem = run->SeedFromFile(source);
    if (!problem.empty()) {
        Session().Finish();
        services_.dialogs.show(platform::MessageKind::Information,
                               Quoted(name) + " cannot start a run: " + problem + ".");
        POGeniBtn_->setText("Genesis");
        EnableStartButtons(true);
        return;
    }
    run_ = std::move(run);
    POGeniBtn_->setText(QString::fromStdString(name));
    if (pixels)
        setWindowTitle(QString::fromStdString("Cellular Vyre: " + name));
    run_->Prepare();
    ShowPictureOf(&run_->Image(), spec.maximised);

    platform::RunHooks hooks;
    // The cells are painted into the shown picture as they change (no copy);
    // at display rate the parts painted since the last display are redrawn
    // (only those) and the texts and plot brought up to date. Events are taken between generations by the loop alone
    // (in slow motion also before the painting), and an image save asked for
    // during a generation is served after it.
    hooks.Display = [this] {
        RefreshTexts();
        ShowPainted();
        SamplePlot();
    };
    // A display costs a fraction of a millisecond when the display server
    // answers at once, and several when it is slow to (a busy machine): drawn
    // at most a ninth of the run's time, the run keeps close to the engine's
    // pace, and the picture still follows at screen rate on an idle machine.
    hooks.DisplayCostFactor = 8;
    hooks.AfterGeneration = [this] {
        if (imageSaveRequested_)
            ServeImageSave();
    };
    plot_->Clear();
    SamplePlot();
    AutomatonRun& r = *run_;
    recorder_->RunBegun();
    Session().Loop(
        [&] {
            r.SetEdgeMode(CurrentEdgeMode());
            r.Step();
            if (slow_) {
                RefreshTexts(); // the new generation's texts before its cells are painted one by one
                services_.pump.processPendingEvents();
            }
            if (slow_ && delay > 0 && !pixels) {
                // Slow motion: one cell at a time, each followed by the pause.
                // Once a stop is asked for, the rest is painted without pauses.
                while (r.PendingPaints() > 0) {
                    r.PaintPending(1);
                    if (StopRequested())
                        continue;
                    ShowPainted();
                    services_.pump.processPendingEvents();
                    Session().Wait(delay);
                }
            } else {
                r.PaintPending();
            }
            const bool settled = r.StopRuleFires();
            if (limit && r.Generation() >= *limit)
                return platform::StepVerdict::Finished;
            return settled && StopWhenSettled_->isChecked() ? platform::StepVerdict::Settled
                                                            : platform::StepVerdict::Continue;
        },
        recorder_->Watch(hooks));
    recorder_->RunEnded();

    if (reallyClosed_) {
        // The program is shutting down: no questions, nothing more to show,
        // nothing more to start.
        Session().DropDeferred();
        Session().Finish();
        return;
    }
    EndOfRun();
    if (isHidden())
        Image1_->setFixedSize(NormalPictureWidth, NormalPictureHeight); // hidden during the run
    FitToPicture();
    Session().Finish(); // a start asked for during the run follows from the event queue
}

void TVyreForm::EndOfRun()
{
    const MemberSpec& spec = run_->Spec();
    auto saveGrid = [&](const CellGrid& grid, const std::string& defaultName) {
        platform::FileRequest request;
        request.title = "Save";
        request.filter = "Vyre files|*" + spec.Extension();
        request.folder = SaveFolder();
        request.name = defaultName;
        request.defaultExtension = spec.Extension().substr(1);
        const auto path = services_.dialogs.saveFile(request);
        if (!path)
            return;
        std::string error;
        if (!WritePatternFile(*path, grid.Bytes(), &error))
            services_.dialogs.show(platform::MessageKind::Error, Quoted(*path) + " was not saved: " + error);
    };
    switch (spec.endOffer) {
    case EndOffer::StartAndEnd:
        if (services_.dialogs.question(spec.BeginningQuestion()))
            saveGrid(*run_->StartGrid(), "RandomVyre" + spec.Extension());
        if (services_.dialogs.question("Save the End of Vyre values into a file ?"))
            saveGrid(*run_->CurrentGrid(), "NewVyre" + spec.Extension());
        break;
    case EndOffer::EndPicture:
        if (services_.dialogs.question("Save the End of Vyre values into a file ?")) {
            imageSaveRequested_ = true;
            ServeImageSave();
        }
        setWindowTitle("Cellular Vyre");
        break;
    case EndOffer::Nothing: break;
    }
    POGeniBtn_->setText("Genesis");
    EnableStartButtons(true);
}

// --- pictures ---------------------------------------------------------------

void TVyreForm::ServeImageSave()
{
    imageSaveRequested_ = false;
    platform::FileRequest request;
    request.title = "Save Image";
    request.filter = "Vyre files|*.bmp";
    request.folder = SaveFolder();
    request.name = "NewVyre.bmp";
    request.defaultExtension = "bmp";
    const auto path = services_.dialogs.saveFile(request);
    if (!path)
        return;
    std::string error;
    if (!SavePicture(*path, CurrentPicture(), &error))
        services_.dialogs.show(platform::MessageKind::Error, Quoted(*path) + " was not saved: " + error);
}

// Served after the current generation of a run, or at once when none is going.
void TVyreForm::SaveImage1Click()
{
    imageSaveRequested_ = true;
    if (!Session().Running())
        ServeImageSave();
}

void TVyreForm::Image1DblClick() { SaveImage1Click(); }

// --- hiding and closing -----------------------------------------------------

void TVyreForm::hideEvent(QHideEvent* event)
{
    Form::hideEvent(event);
    if (!event->spontaneous())
        FormHide();
}

void TVyreForm::FormHide()
{
    RequestStop();
    EnableStartButtons(true);
    setWindowState(windowState() & ~Qt::WindowMaximized);
    // A run still on the stack sizes the picture back when it ends.
    if (!Session().Running()) {
        Image1_->setFixedSize(NormalPictureWidth, NormalPictureHeight);
        FitToPicture();
    }
}

void TVyreForm::FormClose()
{
    RequestStop();
    if (!Session().Running() && run_) {
        // The grids go; the picture stays on show.
        idle_ = run_->Image();
        run_.reset();
        Image1_->Show(&idle_);
    }
}

void TVyreForm::ReallyClose()
{
    reallyClosed_ = true;
    RequestStop();
    Form::ReallyClose();
}

void TVyreForm::QUIT1Click()
{
    RequestStop();
    close();
}

} // namespace ca2d
