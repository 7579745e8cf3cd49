/*
 * Runs a 3D cellular automaton and shows it, either as lit cubes in a 3D viewer or as a ray-cast
 * volume picture over that viewer. The window builds a toolbar, the slice and cell-size sliders,
 * the viewer and a status bar, and a popup menu whose actions are also put in the menu bar.
 * StartRun hands display hooks to universe_.RunCycle, which calls back CycleStarted and
 * GenerationDone. Each display goes through DisplayPass, which gathers visible cubes into visible_
 * and view_ or builds volumeView_ for DrawOverlay to render. Session() keeps work from nesting:
 * loads, starts and closes that arrive during a run are deferred until it returns. The universe's
 * cells are allocated on a show and released on close, tracked by released_.
 */
#include "ca3d/windows/vyre3d_form.h"

#include "ca2d/text_pattern.h"

#include "app/settings.h"
#include "app/windows/window_table.h"
#include "ca3d/cell_changes.h"
#include "ca3d/cube_file.h"
#include "ca3d/rules.h"
#include "ca3d/universe_file.h"
#include "ca3d/windows/universes_form.h"
#include "ca3d/windows/vyre_files_form.h"
#include "platform/atomic_file.h"
#include "platform/data_error_sink.h"
#include "platform/dialogs.h"
#include "platform/number_text.h"
#include "platform/pump.h"
#include "platform/qt/run_bar.h"
#include "platform/run_loop.h"
#include "scene/gl/viewer.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QBuffer>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QSlider>
#include <QStatusBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

namespace ca3d {

namespace {

// Our own cursors: a white glyph with a black outline on 32 x 32 pixels.
QCursor DrawCursor(const std::function<void(QPainterPath&)>& glyph)
{
    // The glyph is stroked twice along the same path: first 4 pixels wide in black, then 2 pixels
    // wide in white on top, which leaves a black rim of 1 pixel on each side.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    glyph(path);
    p.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.end();
    // The hot spot is the centre (16, 16) of the 32 x 32 picture.
    return QCursor(pixmap, 16, 16);
}

void Arrow(QPainterPath& path, QPointF from, QPointF to)
{
    path.moveTo(from);
    path.lineTo(to);
    // d is the unit vector from `from` to `to`, and n is d turned a quarter turn. The two strokes
    // of the head start 5 pixels back along d and 4 pixels to either side along n.
    const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF n(-d.y(), d.x());
    path.moveTo(to - d * 5 + n * 4);
    path.lineTo(to);
    path.lineTo(to - d * 5 - n * 4);
}

std::map<ViewerCursor, QCursor> MakeCursors()
{
    using M = ViewerCursor;
    std::map<M, QCursor> c;
    c[M::Rotate] = DrawCursor([](QPainterPath& p) {
        // An open circle is drawn from 30 degrees through 280 more, with an arrow head at the gap,
        // for turning.
        p.arcMoveTo(6, 6, 20, 20, 30);
        p.arcTo(6, 6, 20, 20, 30, 280);
        Arrow(p, QPointF(24, 18), QPointF(25, 11));
    });
    c[M::Zoom] = DrawCursor([](QPainterPath& p) {
        p.addEllipse(QPointF(13, 13), 8, 8);
        p.moveTo(19, 19);
        p.lineTo(28, 28);
        p.moveTo(9, 13);
        p.lineTo(17, 13);
        p.moveTo(13, 9);
        p.lineTo(13, 17);
    });
    c[M::PanXY] = DrawCursor([](QPainterPath& p) {
        Arrow(p, QPointF(16, 16), QPointF(16, 3));
        Arrow(p, QPointF(16, 16), QPointF(16, 29));
        Arrow(p, QPointF(16, 16), QPointF(3, 16));
        Arrow(p, QPointF(16, 16), QPointF(29, 16));
    });
    c[M::PanZ] = DrawCursor([](QPainterPath& p) {
        Arrow(p, QPointF(12, 16), QPointF(12, 3));
        Arrow(p, QPointF(12, 16), QPointF(12, 29));
        p.moveTo(18, 10);
        p.lineTo(28, 10);
        p.lineTo(18, 22);
        p.lineTo(28, 22);
    });
    c[M::Focus] = DrawCursor([](QPainterPath& p) {
        p.addEllipse(QPointF(16, 16), 11, 11);
        p.addEllipse(QPointF(16, 16), 4, 4);
        p.moveTo(16, 1);
        p.lineTo(16, 8);
        p.moveTo(16, 24);
        p.lineTo(16, 31);
    });
    c[M::Light] = DrawCursor([](QPainterPath& p) {
        p.addEllipse(QPointF(16, 13), 7, 7);
        p.moveTo(13, 21);
        p.lineTo(13, 27);
        p.lineTo(19, 27);
        p.lineTo(19, 21);
        for (int i = 0; i < 5; ++i) {
            // Five rays 0.3 pi apart, from 0.9 pi to 2.1 pi, fan over the top of the bulb; y grows
            // downward, so the middle ray, at 1.5 pi, points straight up.
            const double a = scene::Pi * (0.9 + 0.3 * i);
            p.moveTo(16 + std::cos(a) * 10, 13 + std::sin(a) * 10);
            p.lineTo(16 + std::cos(a) * 14, 13 + std::sin(a) * 14);
        }
    });
    // Help is the only mode that uses a stock cursor instead of a drawn one.
    c[M::Help] = QCursor(Qt::WhatsThisCursor);
    return c;
}

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

} // namespace

Tavyre3dForm::Tavyre3dForm(app::AppContext& context, platform::FormSpec spec)
    : Form(std::move(spec), context.services),
      context_(context),
      universe_(context.services.random)
{
    // The rule table lives for the rest of the process with 27 flags a row,
    // so that a count of 26 can be ticked.
    if (!context_.ruleTable)
        context_.ruleTable = std::make_unique<RuleTable>(27);
    // rules_ points into the context's table, which the rule dialog also writes; the form reads it
    // but does not own it.
    rules_ = context_.ruleTable.get();
    // A table made elsewhere with shorter rows is widened, so counts up to 26 can be stored.
    if (rules_->EntriesPerRow() < 27)
        rules_->SetEntriesPerRow(27);

    cursors_ = MakeCursors();
    // BuildControls must come first: it creates recorder_, which the run bar takes below, and the
    // edits that the settings fill below.
    BuildControls();
    // Record sits with the run's controls: the status bar's width is left to
    // the generation's counts, which grow long in a large universe.
    platform::RunBar* runBar = platform::AddRunBar(*this, Session(), "generations");
    runBar->addSeparator();
    runBar->addWidget(recorder_);
    // The keypad's "." keeps picking the light mode: only the main "." steps.
    auto* keypadDot = new QShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Period), this);
    keypadDot->setAutoRepeat(false);
    connect(keypadDot, &QShortcut::activated, this, [this] { SetMode(MouseMode::Light); });
    // BuildMenu creates sideLightAction_ and the plot, and both are used below.
    BuildMenu();

    // Creation: boxes from the settings; cell size 1.0; "10"; "Fall off";
    // "Two Tone"; the fixed Conway rule; slow-down off; the slice bounds; view reset.
    auto& settings = context_.options.settings;
    // The last good values start from the settings, so StoreBoxes has something to fall back on if
    // an edit never holds a valid number.
    lastGoodDelay_ = settings.SlowDown3D();
    lastGoodLimit_ = settings.MaxRandomCells3D();
    numberEdit_->setText(QString::number(settings.SlowDown3D()));
    maxRandomCellsEdit_->setText(QString::number(settings.MaxRandomCells3D()));
    view_.sideLight = settings.Light3D() == 1;
    sideLightAction_->setChecked(view_.sideLight);
    // Index 9 gives an edge of 10 cells, which matches the size item that BuildMenu ticks.
    universe_.SetMaxIndex(9);
    universe_.Release(); // sized when the window is shown
    // The sliders are set to the full range and bounds_ is copied from them before anything is
    // drawn.
    SmashTheSliders();
    ResetView();
    SetMode(MouseMode::Rotate);
    resize(720, 600);
}

Tavyre3dForm::~Tavyre3dForm() = default;

QToolButton* Tavyre3dForm::AddButton(QWidget* bar, const char* name, const QString& caption, const QString& hint)
{
    // bar must already have a layout; the button is appended to it and returned so that the caller
    // can connect it.
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(caption);
    button->setMinimumWidth(28);
    SetHint(button, hint);
    bar->layout()->addWidget(button);
    return button;
}

void Tavyre3dForm::BuildControls()
{
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    aVyrePanel_ = new QWidget(body);
    aVyrePanel_->setObjectName("aVyrePanel");
    auto* bar = new QHBoxLayout(aVyrePanel_);
    bar->setContentsMargins(4, 2, 4, 2);
    AddButton(aVyrePanel_, "HelpBtn", "?", "Help or F1 something");
    // HelpBtn is looked up by its object name because AddButton's return value was not kept.
    connect(findChild<QToolButton*>("HelpBtn"), &QToolButton::clicked, this, [this] { OpenHelp(1800); });
    connect(AddButton(aVyrePanel_, "ExitBtn", "Exit", "Exit"), &QToolButton::clicked, this, [this] { close(); });
    connect(AddButton(aVyrePanel_, "VyreFileBtn", "Open", "Open Vyre file"), &QToolButton::clicked, this,
            [this] { VyreFileBtnClick(); });
    runVyreBtn_ = AddButton(aVyrePanel_, "RunVyreBtn", "*", "RUN");
    connect(runVyreBtn_, &QToolButton::clicked, this, [this] { RunVyreBtnClick(); });
    runBtn_ = AddButton(aVyrePanel_, "RunBtn", ">", "Run");
    connect(runBtn_, &QToolButton::clicked, this, [this] { RunBtnClick(); });
    pauseStepBtn_ = AddButton(aVyrePanel_, "PauseStepBtn", "||", "Pause Step");
    connect(pauseStepBtn_, &QToolButton::clicked, this, [this] { PauseStepBtnClick(); });
    connect(AddButton(aVyrePanel_, "StopVyreBtn", "Stop", "Freeze Frame"), &QToolButton::clicked, this,
            [this] { StopVyreBtnClick(); });
    // Resume and Step make sense only during a run; SetControlsRunning turns them on and off.
    runBtn_->setEnabled(false);
    pauseStepBtn_->setEnabled(false);

    saveStartCB_ = new QCheckBox("Start", aVyrePanel_);
    saveStartCB_->setObjectName("SaveStartCB");
    SetHint(saveStartCB_, "Save the Beginning of Vyre values?");
    bar->addWidget(saveStartCB_);
    saveEndCB_ = new QCheckBox("End", aVyrePanel_);
    saveEndCB_->setObjectName("SaveEndCB");
    SetHint(saveEndCB_, "Save the End of Vyre values into a file ?");
    bar->addWidget(saveEndCB_);
    numberEdit_ = new QLineEdit(aVyrePanel_);
    numberEdit_->setObjectName("NumberEdit");
    numberEdit_->setMaximumWidth(60);
    SetHint(numberEdit_, "Slow down speed to see Vyre reincarnations");
    bar->addWidget(numberEdit_);
    maxRandomCellsEdit_ = new QLineEdit(aVyrePanel_);
    maxRandomCellsEdit_->setObjectName("MaxRandomCellsEdit");
    maxRandomCellsEdit_->setMaximumWidth(80);
    SetHint(maxRandomCellsEdit_, "Max Random Cells");
    bar->addWidget(maxRandomCellsEdit_);
    seed_ = new platform::SeedBox(services_, Qt::Horizontal, aVyrePanel_);
    bar->addWidget(seed_);
    auto* menuButton = AddButton(aVyrePanel_, "MenuBtn", "Menu", "The viewer's menu (also on the right button)");
    bar->addStretch(1);
    column->addWidget(aVyrePanel_);

    // The slice bars: first index (red), second (green), third (blue).
    aMinMaxPanel_ = new QWidget(body);
    aMinMaxPanel_->setObjectName("aMinMaxPanel");
    auto* grid = new QGridLayout(aMinMaxPanel_);
    grid->setContentsMargins(4, 2, 4, 2);
    const char* names[6] = {"RedMinTrackBar",   "RedMaxTrackBar",  "GreenMinTrackBar",
                            "GreenMaxTrackBar", "BlueMinTrackBar", "BlueMaxTrackBar"};
    const char* hints[6] = {"Red Min", "Red X Max", "Green Min", "Green Y Max", "Blue Min", "Blue Z Max"};
    const char* colours[3] = {"#c00000", "#008000", "#0000c0"};
    // An even b is a minimum and an odd b a maximum; b / 2 is the axis (0 red, the first index; 1
    // green; 2 blue). Each axis takes a grid row: its labels go in columns 0 and 2, each with its
    // slider to the right.
    for (int b = 0; b < 6; ++b) {
        auto* slider = new QSlider(Qt::Horizontal, aMinMaxPanel_);
        slider->setObjectName(names[b]);
        SetHint(slider, hints[b]);
        auto* label = new QLabel("0", aMinMaxPanel_);
        label->setObjectName(QString(names[b]).replace("TrackBar", "Label"));
        label->setMinimumWidth(28);
        label->setStyleSheet(QString("color: %1").arg(colours[b / 2]));
        grid->addWidget(label, b / 2, (b % 2) * 2);
        grid->addWidget(slider, b / 2, (b % 2) * 2 + 1);
        sliceBars_[b] = slider;
        sliceLabels_[b] = label;
        // The Min and Max of an axis are set independently, one slider at a time. Moves made by
        // SmashTheSliders are blocked and never reach this handler.
        connect(slider, &QSlider::valueChanged, this, [this, b](int value) {
            sliceLabels_[b]->setText(QString::number(value));
            if (b % 2 == 0)
                bounds_.Min[b / 2] = value;
            else
                bounds_.Max[b / 2] = value;
            // Drawn at once, also while a run is paused.
            DisplayPass();
        });
    }
    // The panel stays hidden until "Display Min..Max Bar" is ticked.
    aMinMaxPanel_->hide();
    column->addWidget(aMinMaxPanel_);

    auto* middle = new QHBoxLayout();
    middle->setSpacing(0);
    viewer_ = new scene::Viewer(view_.scene, *mainCam_, body);
    viewer_->setObjectName("Viewer");
    viewer_->setMouseTracking(true);
    viewer_->setFocusPolicy(Qt::StrongFocus);
    // The viewer's mouse, wheel and key events pass through eventFilter below.
    viewer_->installEventFilter(this);
    // Runs after the scene is drawn: first the volume picture and the box outline, then the pick
    // rectangle on top.
    viewer_->postRender = [this](QPainter& painter) {
        DrawOverlay(painter);
        // ViewerPostRender: the pick rectangle's outline while it is dragged.
        if (draggingRect_) {
            painter.setPen(QPen(Qt::white, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(pickRect_.normalized());
        }
    };
    middle->addWidget(viewer_, 1);
    auto* sizeColumn = new QVBoxLayout();
    sizeLabel_ = new QLabel("10", body);
    sizeLabel_->setObjectName("SizeLabel");
    sizeLabel_->setAlignment(Qt::AlignCenter);
    cellSizeTB_ = new QSlider(Qt::Vertical, body);
    cellSizeTB_->setObjectName("CellSizeTB");
    cellSizeTB_->setRange(1, 10);
    cellSizeTB_->setInvertedAppearance(true); // position 1 (the largest cubes) at the top
    cellSizeTB_->setValue(1);
    SetHint(cellSizeTB_, "Cell Size");
    connect(cellSizeTB_, &QSlider::valueChanged, this, [this](int position) {
        // Position p gives cubes of (11 - p) / 10 of a cell: p = 1 gives 1.0, p = 10 gives 0.1,
        // and the label shows 11 - p.
        cellSize_ = (11 - position) / 10.0;
        sizeLabel_->setText(QString::number(11 - position));
        DisplayPass(); // smaller cubes leave gaps: the inner cells show again
    });
    sizeColumn->addWidget(sizeLabel_);
    sizeColumn->addWidget(cellSizeTB_, 1);
    middle->addLayout(sizeColumn);
    column->addLayout(middle, 1);
    setCentralWidget(body);

    statusBarred_ = new QStatusBar(this);
    statusBarred_->setObjectName("StatusBarred");
    statusBarred_->setSizeGripEnabled(false);
    SetHint(statusBarred_, "Displays Rule and Game Scores");
    // Panel 0 holds the rule text; panel 1 stretches and takes the run counts, picks and focal
    // length; panel 2 takes the cell-limit note.
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(statusBarred_);
        panels_[i]->setObjectName(QString("StatusPanel%1").arg(i));
        panels_[i]->setMinimumWidth(i == 0 ? 100 : 50);
        statusBarred_->addWidget(panels_[i], i == 1 ? 1 : 0);
    }
    // Panel 2: "shown n of N" while the cell limit hides cells.
    panels_[0]->setText(ConwayRuleText);
    // Record films the viewer's picture, the scene filled from the generation
    // the run has reached.
    recorder_ = new platform::FilmRecorder(
        services_,
        [this] {
            // The film must show the generation the run has reached, so a scene last gathered for
            // an earlier cycle is refilled first.
            if (gatheredCycle_ != universe_.Cycle)
                DisplayPass();
            QImage shot = viewer_->Screenshot();
            if (shot.isNull()) {
                // No picture from a viewer that is not on the screen: a
                // black one of its size keeps the film going.
                shot = QImage(std::max(1, viewer_->width()), std::max(1, viewer_->height()), QImage::Format_RGB32);
                shot.fill(Qt::black);
            }
            return shot;
        },
        [this] { return universe_.Cycle; }, statusBarred_);
    setStatusBar(statusBarred_);

    // The menu button pops the menu up just below itself.
    connect(menuButton, &QToolButton::clicked, this,
            [this, menuButton] { popupMenu1_->popup(menuButton->mapToGlobal(QPoint(0, menuButton->height()))); });
    aVyrePanel_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(aVyrePanel_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popupMenu1_->popup(aVyrePanel_->mapToGlobal(at)); });
}

void Tavyre3dForm::BuildMenu()
{
    popupMenu1_ = new QMenu(this);
    popupMenu1_->setObjectName("PopupMenu1");

    sizeMenu_ = popupMenu1_->addMenu("Number of Cells ^3");
    sizeMenu_->setObjectName("NumberOfCells");
    auto* sizes = new QActionGroup(this);
    for (const SizeItem& item : SizeItems) {
        QAction* a = sizeMenu_->addAction(item.Caption);
        a->setObjectName(QString("Size%1").arg(item.Caption));
        a->setCheckable(true);
        sizes->addAction(a);
        // The items are keyed by MaxIndex, so TickSizeItem can tick the item for whatever size the
        // universe has.
        sizeActions_[item.MaxIndex] = a;
        const int maxIndex = item.MaxIndex;
        connect(a, &QAction::triggered, this, [this, maxIndex] { SetSize(maxIndex); });
    }
    // 9 must be among the MaxIndex values in SizeItems; it is the size the constructor gives the
    // universe.
    sizeActions_[9]->setChecked(true);

    QMenu* edges = popupMenu1_->addMenu("Edge of the World");
    auto* edgeGroup = new QActionGroup(this);
    fallOff_ = edges->addAction("Fall off");
    fallOff_->setObjectName("FallOff");
    warpAround_ = edges->addAction("Warp Around");
    warpAround_->setObjectName("WarpAround");
    for (QAction* a : {fallOff_, warpAround_}) {
        a->setCheckable(true);
        edgeGroup->addAction(a);
    }
    fallOff_->setChecked(true);
    // The edge rule is written straight into universe_; unlike the size and rules menus,
    // SetControlsRunning does not disable it during a run.
    connect(fallOff_, &QAction::triggered, this, [this] { universe_.Edges = EdgeRule::FallOff; });
    connect(warpAround_, &QAction::triggered, this, [this] { universe_.Edges = EdgeRule::WrapAround; });
    QAction* infinity = edges->addAction("Infinity");
    infinity->setObjectName("Infinity");
    // Infinity is not a rule: it only opens a help page.
    connect(infinity, &QAction::triggered, this, [this] { OpenHelp(1801); });

    QMenu* colours = popupMenu1_->addMenu("Cell Color Scheme");
    auto* colourGroup = new QActionGroup(this);
    twoTone_ = colours->addAction("Two Tone");
    twoTone_->setObjectName("TwoTone");
    colorRgb_ = colours->addAction("Color RGB");
    colorRgb_->setObjectName("ColorRGB");
    colours->addSeparator();
    colorAll_ = colours->addAction("Color All");
    colorAll_->setObjectName("ColorAll");
    const std::pair<QAction*, ColourScheme> schemes[] = {
        {twoTone_, ColourScheme::TwoTone}, {colorRgb_, ColourScheme::ColorRgb}, {colorAll_, ColourScheme::ColorAll}};
    for (auto [action, scheme] : schemes) {
        action->setCheckable(true);
        colourGroup->addAction(action);
        // The init-capture copies the loop's scheme into the lambda, so each action keeps its own
        // value.
        connect(action, &QAction::triggered, this, [this, scheme = scheme] {
            scheme_ = scheme;
            DisplayPass(); // at once, also while a run is paused
        });
    }
    twoTone_->setChecked(true);

    rulesMenu_ = popupMenu1_->addMenu("Cellular Rules");
    rulesMenu_->setObjectName("CellularRules");
    conway1_ = rulesMenu_->addAction("Conway 23/3");
    conway1_->setObjectName("Conway1");
    universes_ = rulesMenu_->addAction("Universes...");
    universes_->setObjectName("Universes");
    // These two are checkable but not in an action group; Conway1Click and UniversesClick tick one
    // and untick the other themselves.
    conway1_->setCheckable(true);
    universes_->setCheckable(true);
    conway1_->setChecked(true);
    connect(conway1_, &QAction::triggered, this, [this] { Conway1Click(); });
    connect(universes_, &QAction::triggered, this, [this] { UniversesClick(); });

    useSlowDown_ = popupMenu1_->addAction("Use Slow down");
    useSlowDown_->setObjectName("UseSlowDown");
    useSlowDown_->setCheckable(true);
    minMaxBar_ = popupMenu1_->addAction("Display Min..Max Bar");
    minMaxBar_->setObjectName("DisplayMinMaxBar");
    minMaxBar_->setCheckable(true);
    // ShowSliderPanel also sets the action's check, so calls from elsewhere keep the action and
    // the panel in step.
    connect(minMaxBar_, &QAction::triggered, this, [this](bool on) { ShowSliderPanel(on); });
    MakePlot();
    popupMenu1_->addAction(plot_->MakeToggleAction(popupMenu1_));
    viewLif_ = popupMenu1_->addAction("View .lif files...");
    viewLif_->setObjectName("ViewLifFiles");
    connect(viewLif_, &QAction::triggered, this, [this] {
        // Nothing happens if the table yields no browser.
        if (auto* browser = app::WindowOf<TVyreFilesForm>(context_))
            browser->ShowForm();
    });
    startRunning_ = popupMenu1_->addAction("Start - Running");
    startRunning_->setObjectName("StartRunning");
    connect(startRunning_, &QAction::triggered, this, [this] { RunVyreBtnClick(); });
    QAction* stop = popupMenu1_->addAction("Stop Vyre");
    stop->setObjectName("StopVyre");
    connect(stop, &QAction::triggered, this, [this] { StopVyreBtnClick(); });
    popupMenu1_->addSeparator();
    QAction* picture = popupMenu1_->addAction("Save Picture...");
    picture->setObjectName("SavePicture");
    connect(picture, &QAction::triggered, this, [this] { SavePicture(); });
    QAction* reset = popupMenu1_->addAction("Reset View");
    reset->setObjectName("ResetView");
    connect(reset, &QAction::triggered, this, [this] { ResetView(); });
    QAction* fit = popupMenu1_->addAction("Fit View\tV");
    fit->setObjectName("FitView");
    connect(fit, &QAction::triggered, this, [this] { FitView(); });
    volumeAction_ = popupMenu1_->addAction("Volume View");
    volumeAction_->setObjectName("VolumeView");
    volumeAction_->setCheckable(true);
    connect(volumeAction_, &QAction::triggered, this, [this](bool on) { SetVolumeView(on); });
    fogAction_ = popupMenu1_->addAction("Depth Fog");
    fogAction_->setObjectName("DepthFog");
    fogAction_->setCheckable(true);
    // Only a repaint is needed: DrawOverlay reads the fog check each time it paints.
    connect(fogAction_, &QAction::triggered, this, [this] { viewer_->update(); });
    sideLightAction_ = popupMenu1_->addAction("Side Light");
    sideLightAction_->setObjectName("SideLight");
    sideLightAction_->setCheckable(true);
    // The side light is saved as 1 or 0 in the setting Light3D, the value the constructor reads
    // back.
    connect(sideLightAction_, &QAction::triggered, this, [this](bool on) {
        view_.sideLight = on;
        context_.options.settings.Light3D() = on ? 1 : 0;
        CameraChanged();
    });
    QMenu* limits = popupMenu1_->addMenu("Cell Limit");
    limits->setObjectName("CellLimit");
    for (int64_t limit : {1000, 10000, 100000, 1000000}) {
        QAction* a = limits->addAction(QLocale::c().toString(qlonglong(limit)).replace(',', ' '));
        a->setObjectName(QString("CellLimit%1").arg(limit));
        connect(a, &QAction::triggered, this, [this, limit] { SetCellLimit(limit); });
    }
    QAction* clear = popupMenu1_->addAction("Clear Universe");
    clear->setObjectName("ClearUniverse");
    connect(clear, &QAction::triggered, this, [this] { ClearUniverse(); });
    popupMenu1_->addSeparator();
    QAction* exit = popupMenu1_->addAction("Exit");
    exit->setObjectName("Exit");
    connect(exit, &QAction::triggered, this, [this] { close(); });

    // The same menu from the menu bar, for a user who does not right-click.
    QMenu* bar = menuBar()->addMenu("&Vyre");
    bar->setObjectName("VyreMenu");
    // The same QAction objects are added, so ticks and enabling are shared by both menus.
    for (QAction* a : popupMenu1_->actions())
        bar->addAction(a);
}

// ---- rules ----

const RuleTable& Tavyre3dForm::Rules() { return *rules_; }

void Tavyre3dForm::Conway1Click()
{
    conway1_->setChecked(true);
    universes_->setChecked(false);
    // With UseRuleTable false the fixed rule applies; the table is left as it was for a later
    // Universes choice.
    universe_.UseRuleTable = false;
    SetStatus(0, ConwayRuleText);
}

void Tavyre3dForm::UniversesClick()
{
    TaUniversesForm* dialog = app::WindowOf<TaUniversesForm>(context_);
    // A missing dialog and a cancelled one both fall back to the fixed rule through Conway1Click,
    // even if the table was in use before.
    if (dialog && dialog->Execute()) {
        universes_->setChecked(true);
        conway1_->setChecked(false);
        universe_.UseRuleTable = true;
        SetStatus(0, QString::fromStdString(FormatRuleText(*rules_)));
    } else {
        Conway1Click();
    }
}

// ---- sizes and slices ----

void Tavyre3dForm::SetSize(int maxIndex)
{
    // Sizes cannot change during a run; SetControlsRunning also disables the size menu then.
    if (Session().Running())
        return;
    universe_.SetMaxIndex(maxIndex);
    // A size chosen while the window is closed is released again, so no cells are held until
    // showEvent allocates them.
    if (released_)
        universe_.Release();
    TickSizeItem();
    // The sliders are reset before drawing, so bounds_ covers the new range: from 0..9 to 0..m on
    // each axis.
    SmashTheSliders();
    CameraChanged();
    DisplayPass();
}

void Tavyre3dForm::TickSizeItem()
{
    auto it = sizeActions_.find(universe_.MaxIndex());
    if (it != sizeActions_.end())
        it->second->setChecked(true);
}

void Tavyre3dForm::SmashTheSliders()
{
    const int m = universe_.MaxIndex();
    for (int b = 0; b < 6; ++b) {
        // Blocking valueChanged keeps each slider's handler from redrawing, with bounds_ only half
        // updated, six times; bounds_ is copied once, after the loop.
        QSignalBlocker block(sliceBars_[b]);
        sliceBars_[b]->setRange(0, m);
        // An odd b is a maximum and starts at m; an even b starts at 0.
        sliceBars_[b]->setValue(b % 2 ? m : 0);
        sliceLabels_[b]->setText(QString::number(sliceBars_[b]->value()));
    }
    for (int a = 0; a < 3; ++a) {
        bounds_.Min[a] = sliceBars_[2 * a]->value();
        bounds_.Max[a] = sliceBars_[2 * a + 1]->value();
    }
}

void Tavyre3dForm::ShowSliderPanel(bool show)
{
    aMinMaxPanel_->setVisible(show);
    minMaxBar_->setChecked(show);
    // Showing the panel resets the slices to the whole universe, so a slice left from before does
    // not reappear unseen.
    if (show)
        SmashTheSliders();
    // While a run is going, its next display draws the change.
    if (!Session().Running())
        DisplayPass();
}

// ---- runs ----

void Tavyre3dForm::SetStatus(int panel, const QString& text) { panels_[panel]->setText(text); }

void Tavyre3dForm::SetControlsRunning(bool running)
{
    sizeMenu_->setEnabled(!running);
    rulesMenu_->setEnabled(!running);
    viewLif_->setEnabled(!running);
    startRunning_->setEnabled(!running);
    runVyreBtn_->setEnabled(!running);
    runBtn_->setEnabled(running);
    pauseStepBtn_->setEnabled(running);
}

// The name "Random" makes StartRun arm the seed and CycleStarted count the run as a soup.
void Tavyre3dForm::RunVyreBtnClick() { StartRun("Random"); }

void Tavyre3dForm::RunBtnClick() { Session().Resume(); }

void Tavyre3dForm::PauseStepBtnClick() { Session().Step(); }

void Tavyre3dForm::StopVyreBtnClick()
{
    // A held run is let go first; events waiting in the queue act before the stop.
    Session().Resume();
    services_.pump.processPendingEvents();
    Session().RequestStop();
    runBtn_->setEnabled(false);
    pauseStepBtn_->setEnabled(false);
    // If the run already returned during the pump, the controls are restored here; otherwise
    // AfterRun restores them when the run returns.
    if (!Session().Running())
        SetControlsRunning(false);
}

void Tavyre3dForm::StartRun(const std::string& name)
{
    // Runs never nest: this one starts when the running one has returned.
    if (Session().DeferIfRunning([this, name] { StartRun(name); }))
        return;
    const std::string limitText = maxRandomCellsEdit_->text().toStdString();
    // An unreadable limit is reported through dataErrors, and the run does not start.
    const std::optional<int32_t> limit = ReadCellLimit(limitText, services_.dataErrors);
    if (!limit)
        return; // reported; no run starts
    // Only a random run needs the seed box; if arming fails, nothing starts.
    if (name == "Random" && !seed_->Arm(services_.random))
        return;
    // A window closed and never shown again still holds no cells, so they are allocated before the
    // run touches them.
    if (released_) {
        universe_.Allocate();
        released_ = false;
    }
    // runLimit_ stays fixed for the run: while running, DisplayPass uses it instead of the edit's
    // text.
    runLimit_ = *limit;
    Session().Begin();
    SetControlsRunning(true);

    platform::RunHooks hooks;
    cycleStatus_.clear();
    // countKnown_ is true only around this DisplayPass, so only a pass that directly follows a
    // generation may reuse that generation's live count.
    hooks.Display = [this] {
        if (!cycleStatus_.empty())
            SetStatus(1, QString::fromStdString(cycleStatus_));
        // Right after a generation its population is the count of live cells.
        countKnown_ = true;
        DisplayPass();
        countKnown_ = false;
        SamplePlot();
        // Drawn by the event pump right after, together with the texts: one
        // composition of the window a frame (a repaint now and the texts
        // later would compose it twice). The run loop counts that pump as
        // the frame's cost.
        viewer_->update();
    };
    // The plot starts empty for each run; SamplePlot adds one point for each display.
    plot_->Clear();
    // Drawing the cubes costs about as much as a generation of a large
    // universe: drawn at most a fifth of the run's time, the engine keeps
    // four fifths of its pace or more. Generations slower than the screen,
    // or half as slow as a picture (the largest universes), are each news to
    // the eye however rarely they are drawn: drawing then takes at most a
    // tenth of the run.
    hooks.DisplayCostFactor = 4;
    hooks.SlowStepCostFactor = 9;
    // CycleStarted shows the first generation; the first pump draws it.
    hooks.StartShown = true;
    // Read at each step, so editing the delay or ticking "Use Slow down" during a run takes effect
    // at once; it is 0 when unticked.
    hooks.SlowMotionMs = [this] {
        return useSlowDown_->isChecked() ? ReadDelay(numberEdit_->text().toStdString()) : 0;
    };
    // RunCycle returns only when the run ends, with this window taking its callbacks; the recorder
    // wraps the hooks so it can film each display.
    universe_.RunCycle(name, runLimit_, *this, Session(), recorder_->Watch(hooks));
    recorder_->RunEnded();
    AfterRun();
}

void Tavyre3dForm::AfterRun()
{
    // The end-of-run saves write this run's cells: the universe is released,
    // and another file loaded, only after them (the session carries out what
    // was asked for during the run when it finishes).
    if (universe_.Allocated() && (saveStartCB_->isChecked() || saveEndCB_->isChecked()))
        OfferEndOfRunSaves(universe_, services_.dialogs, context_.options.settings.PatternDir,
                           saveStartCB_->isChecked(), saveEndCB_->isChecked());
    SetControlsRunning(false);
    Session().Finish();
}

void Tavyre3dForm::ReleaseUniverse()
{
    // released_ marks that the universe must be allocated again before any run, load or show uses
    // it.
    universe_.Release();
    released_ = true;
    ReleaseDrawing();
}

void Tavyre3dForm::MakePlot()
{
    plot_ = new platform::PlotPanel(services_, "Cells", {"live", "born", "died"}, this);
    addDockWidget(Qt::BottomDockWidgetArea, plot_);
    // Whether the plot shows is kept as the Viewer3D bit of the settings' PlotsShown, hidden by
    // default.
    plot_->RememberShown(context_.options.settings.PlotsShown(), app::PlotBits::Viewer3D, false);
}

void Tavyre3dForm::SamplePlot()
{
    // Cycle 0 has no earlier generation to compare against, so nothing is sampled.
    if (universe_.Cycle <= 0 || !plot_ || !universe_.Allocated())
        return;
    // Born and died: cells that became 1, and cells that were 1, against the
    // copy of the generation before (cells never evaluated never change). The
    // generation just made counted them as it went; any other is counted here.
    BornDied changes;
    // stepCountsCycle_ is set by GenerationDone and reset to -1 by CycleStarted, so counts from an
    // earlier run or cycle are never reused.
    if (stepCountsCycle_ == universe_.Cycle) {
        changes = {stepCounts_.Born, stepCounts_.Died};
    } else {
        const std::vector<uint8_t>& now = universe_.Cells();
        const std::vector<uint8_t>& before = universe_.PreviousCopy();
        // After a resize the copy may not match the current cells; the sample is skipped rather
        // than compared.
        if (now.size() != before.size())
            return;
        changes = CountBornAndDied(now.data(), before.data(), now.size());
    }
    // The order live, born, died matches the series names given in MakePlot.
    const std::array<int64_t, 3> counts{universe_.Population, changes.Born, changes.Died};
    plot_->Append(universe_.Cycle, counts);
    plot_->Refresh();
}

void Tavyre3dForm::CycleStarted(const std::string& name)
{
    setWindowTitle(QString::fromStdString("Vyre: " + name));
    stepCountsCycle_ = -1;
    // soupRun_ lets DisplayPass trust the population at cycle 0, where only a random soup's count
    // is known.
    soupRun_ = name == "Random";
    if (soupRun_)
        seed_->Started(services_.random);
    // The first generation's count is known, as it is after each generation (see the Display
    // hook).
    countKnown_ = true;
    DisplayPass();
    countKnown_ = false;
    // A film opens with the run's first picture.
    recorder_->RunBegun();
}

void Tavyre3dForm::GenerationDone(int64_t cycle, StepCounts counts)
{
    // Shown with the picture, at display rate.
    cycleStatus_ = FormatCycleStatus(counts.Changes, counts.Population, cycle);
    // These counts let SamplePlot skip recounting when it samples this same cycle.
    stepCounts_ = counts;
    stepCountsCycle_ = cycle;
}

void Tavyre3dForm::DisplayPass()
{
    // The cycle is recorded first, even when nothing is drawn, so the recorder's check sees the
    // scene as current.
    gatheredCycle_ = universe_.Cycle;
    // With no cells held, the cubes are emptied and the picture is repainted blank.
    if (!universe_.Allocated() || universe_.Cells().empty()) {
        batch_->instances.clear();
        batch_->Changed();
        viewer_->update();
        return;
    }
    const auto& s = context_.options.settings;
    const GatherColours colours{s.FullColor, s.GrowingColor, s.OverpopulatedColor};
    // While running, the run's own limit applies; otherwise the edit's number does, and text that
    // does not parse leaves runLimit_. For example, "abc" in the edit keeps the last run's limit.
    int64_t limit = runLimit_;
    if (!Session().Running()) {
        const auto parsed = platform::parseInteger(maxRandomCellsEdit_->text().toStdString());
        if (parsed.ok())
            limit = parsed.value;
    }
    // The volume is rebuilt on each pass with Build's default of 2 threads; visible_ is emptied,
    // so the hidden cube batch holds nothing.
    if (volume_) {
        // Every shown cell, ray cast when the viewer paints; no cubes.
        volumeView_.Build(universe_.Cells().data(), universe_.Marks().data(), universe_.EdgeLength(), bounds_, scheme_);
        visible_.clear();
        view_.Fill(visible_, cellSize_);
        SetStatus(2, QString());
        viewer_->update();
        return;
    }
    // The live cells of the whole universe need no second count.
    const int m = universe_.MaxIndex();
    // For example, with m = 9 and every slider at 0..9 the box is whole; moving any slider in
    // makes it false, and the cells are counted again.
    const bool wholeBox = bounds_.Min[0] <= 0 && bounds_.Min[1] <= 0 && bounds_.Min[2] <= 0 && bounds_.Max[0] >= m &&
                          bounds_.Max[1] >= m && bounds_.Max[2] >= m;
    const bool populationKnown = universe_.Cycle > 0 || soupRun_;
    // known = -1 tells GatherVisible to count the cells itself. Color All is excluded, because it
    // draws marks rather than live cells.
    const int64_t known = countKnown_ && populationKnown && wholeBox && scheme_ != ColourScheme::ColorAll
                              ? universe_.LiveAfterGeneration()
                              : -1;
    // Cubes of the full size touch: those inside a solid block are never seen.
    const GatherResult gathered =
        GatherVisible(universe_.Cells().data(), universe_.Marks().data(), universe_.EdgeLength(), bounds_, scheme_,
                      colours, limit, visible_, cellSize_ >= 1.0, known);
    view_.Fill(visible_, cellSize_);
    // For example, with 1000 shown, 50 hidden and 20000 counted, the panel reads "shown 1050 of
    // 20000".
    SetStatus(2, gathered.LimitReached
                     ? QString("shown %1 of %2").arg(gathered.Shown + gathered.Hidden).arg(gathered.Counted)
                     : QString());
    viewer_->update();
}

// ---- files ----

void Tavyre3dForm::VyreFileBtnClick()
{
    // During a run, a fresh call is deferred and the run is stopped; the file dialog opens after
    // the run has returned.
    if (Session().DeferIfRunning([this] { VyreFileBtnClick(); })) {
        StopVyreBtnClick();
        return;
    }
    auto& settings = context_.options.settings;
    platform::FileRequest request;
    request.title = "Vyre Files";
    request.filter =
        std::string("Vyre files|*.l01;*.l02;*.l05;*.l10;*.l15;*.l20;*.l25;*.l30;*.l40;*.l50;*.llf;*.lmf;*.lrf;*.lif") +
        "|" + ca2d::TextPatternFilter;
    request.places = ca2d::InstalledPatternFolders();
    request.folder = settings.PatternDir;
    request.name = "*.l??";
    const auto chosen = services_.dialogs.openFile(request);
    if (!chosen || chosen->empty())
        return;
    std::error_code ec;
    // The error_code form does not throw; a missing path or a folder gets the message.
    if (!std::filesystem::is_regular_file(*chosen, ec)) {
        services_.dialogs.show(platform::MessageKind::Plain, "file not a .l3d");
        return;
    }
    std::string folder = std::filesystem::path(*chosen).parent_path().string();
    // The folder is stored ending in '/': "/a/b/x.lif" gives "/a/b/".
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    settings.PatternDir = folder;
    ShowDown(*chosen);
}

void Tavyre3dForm::LoadFromBrowser(const std::string& path)
{
    // Showing first lets showEvent allocate now, rather than later over cells the load has placed.
    if (!isVisible())
        ShowForm(); // sized now, so that showing it later cannot reset the run
    ShowDown(path);
}

void Tavyre3dForm::ShowDown(const std::string& path)
{
    // Stop the running cycle; the load starts when it has returned.
    if (Session().DeferIfRunning([this, path] { ShowDown(path); })) {
        StopVyreBtnClick();
        return;
    }
    setWindowTitle(QString::fromStdString("Vyre 3D Cells: " + FileNameOf(path)));
    // Queued events run before the load, and one of them may start a run, which the check below
    // catches.
    services_.pump.processPendingEvents();
    if (Session().Running()) // a button pressed while the events ran
        return;
    // The load needs cells, so a released universe is allocated first.
    if (released_) {
        universe_.Allocate();
        released_ = false;
    }
    LifPattern pattern;
    const int before = universe_.MaxIndex();
    const LoadResult result = LoadUniverseFile(universe_, path, pattern, services_.dataErrors);
    // A file may set its own size; the size item, sliders and camera then follow the new edge.
    if (result.SizeChanged || universe_.MaxIndex() != before) {
        TickSizeItem();
        SmashTheSliders();
        CameraChanged();
    }
    // An RLE or plain-text pattern's rule is offered; one the universe cannot follow is named.
    if (!result.RuleNote.empty())
        services_.dialogs.show(platform::MessageKind::Information, result.RuleNote);
    // If the offered rule is declined, the pattern's rules are cleared, so ApplyLifRules finds
    // none to apply.
    if (!result.RuleOffer.empty() &&
        !services_.dialogs.question("The pattern's rule is \"" + result.RuleOffer + "\". Run it under this rule?"))
        pattern.Rules.clear();
    // When rules were applied, the status text changes, and the two rule items are ticked to match
    // UseRuleTable.
    if (auto text = ApplyLifRules(pattern, *rules_, universe_.UseRuleTable)) {
        SetStatus(0, QString::fromStdString(*text));
        conway1_->setChecked(!universe_.UseRuleTable);
        universes_->setChecked(universe_.UseRuleTable);
    }
    // An error is shown, but whatever was placed is still drawn by the pass below.
    if (!result.Error.empty())
        services_.dialogs.show(platform::MessageKind::Error, result.Error);
    DisplayPass();
    // When nothing was placed, no run starts, even if the file asked for one.
    if (!result.NothingPlaced.empty()) {
        // A run on the old universe would look as if the file had been loaded.
        services_.dialogs.show(platform::MessageKind::Plain,
                               "Nothing was placed from " + FileNameOf(path) + ": " + result.NothingPlaced);
        return;
    }
    if (result.StartRun)
        StartRun(result.RunName);
}

// ---- show and close ----

void Tavyre3dForm::showEvent(QShowEvent* event)
{
    // The base class handles the show first; the universe is then sized only when it was released.
    Form::showEvent(event);
    // Only a real show after a close sizes the universe: restoring the window
    // from the task bar keeps whatever it holds.
    if (!released_ || Session().Running())
        return;
    universe_.Allocate();
    released_ = false;
    // The view, then the camera and far plane, are set for the allocated edge before the first
    // draw.
    view_.ShowView();
    CameraChanged();
    DisplayPass();
}

void Tavyre3dForm::StoreBoxes()
{
    auto& settings = context_.options.settings;
    // Each Box binds an edit to its last good value and to its setting by reference, so the loop
    // writes both in place.
    struct Box {
        QLineEdit* edit;
        int32_t& lastGood;
        int32_t& setting;
    };
    Box boxes[] = {{numberEdit_, lastGoodDelay_, settings.SlowDown3D()},
                   {maxRandomCellsEdit_, lastGoodLimit_, settings.MaxRandomCells3D()}};
    for (Box& box : boxes) {
        const std::string text = box.edit->text().toStdString();
        const auto parsed = platform::parseInteger(text);
        if (parsed.ok()) {
            box.lastGood = parsed.value;
        } else {
            // Reported; the last good value is kept and the close goes on.
            services_.dataErrors.reportDataError(text, parsed.errorPosition);
            box.edit->setText(QString::number(box.lastGood));
        }
        // The setting always receives the last good value, whether it was just parsed or kept from
        // before.
        box.setting = box.lastGood;
    }
}

void Tavyre3dForm::FormClose()
{
    // The stop request is made first; pending events then run, so a run on the stack can see it
    // before the boxes are stored.
    RequestStop();
    services_.pump.processPendingEvents();
    // The edits are saved before anything is released, whatever happens to the run.
    StoreBoxes();
    // A run still on the stack releases after it has returned, unless the
    // window was shown again meanwhile.
    if (Session().DeferIfRunning([this] {
            if (!isVisible())
                ReleaseUniverse();
        }))
        return;
    ReleaseUniverse();
}

void Tavyre3dForm::ReleaseDrawing()
{
    // The shown cubes' storage goes too (16 bytes a cube, a million at most).
    std::vector<VisibleCell>().swap(visible_);
    std::vector<scene::CubeInstance>().swap(batch_->instances);
    batch_->Changed();
}

// ---- camera, mouse and keys ----

void Tavyre3dForm::CameraChanged()
{
    // The light follows the camera; the far plane always reaches past the
    // universe at the current distance.
    view_.CameraChanged(universe_.EdgeLength());
    viewer_->update();
}

void Tavyre3dForm::ResetView()
{
    camera_.Reset();
    CameraChanged();
}

void Tavyre3dForm::FitView()
{
    // FitCells fits the camera to the shown cells in the slice box, for the scheme's cells or
    // marks, at the viewer's current pixel size.
    camera_.FitCells(universe_, bounds_, scheme_, viewer_->width(), viewer_->height());
    CameraChanged();
}

void Tavyre3dForm::ClearUniverse()
{
    // A pattern loaded next lands on an empty universe.
    universe_.Clear();
    DisplayPass();
}

void Tavyre3dForm::SetVolumeView(bool on)
{
    volume_ = on;
    volumeAction_->setChecked(on);
    // The cube batch is hidden in volume mode; leaving that mode frees the volume's bits and
    // grids.
    batch_->visible = !on;
    if (!on)
        volumeView_.Clear();
    DisplayPass();
}

void Tavyre3dForm::SetCellLimit(int64_t limit)
{
    maxRandomCellsEdit_->setText(QString::number(limit));
    // The edit and runLimit_ change together, so a running run and idle passes both see the new
    // limit.
    runLimit_ = limit; // a running run shows more from its next picture on
    DisplayPass();
}

void Tavyre3dForm::DrawOverlay(QPainter& painter)
{
    const int w = viewer_->width(), h = viewer_->height();
    // The volume picture is drawn only in volume mode and only when cells are held.
    if (volume_ && universe_.Allocated() && !universe_.Cells().empty()) {
        VolumeStyle style;
        const auto& s = context_.options.settings;
        style.Scheme = scheme_;
        style.Colours = {s.FullColor, s.GrowingColor, s.OverpopulatedColor};
        style.Light = light1_->AbsolutePosition();
        // The diffuse term is scaled by the light's red component, as the cube view's light sets
        // it.
        style.Diffuse = 0.75 * light1_->diffuse.r;
        style.Fog = fogAction_->isChecked();
        // RGB32 pixels are 0xFFRRGGBB, the format Render writes, so its output goes straight into
        // the image's bits.
        QImage picture(w, h, QImage::Format_RGB32);
        volumeView_.Render(*mainCam_, w, h, style, reinterpret_cast<uint32_t*>(picture.bits()));
        painter.drawImage(QRect(0, 0, w, h), picture);
    }
    // A thin outline of the universe's box, in both views.
    const double lo = -0.5, hi = universe_.EdgeLength() - 0.5;
    std::optional<scene::ScreenPoint> corners[8];
    // Bits 1, 2 and 4 of c pick the high end in x, y and z, giving all 8 corners; a corner the
    // camera cannot project is left empty.
    for (int c = 0; c < 8; ++c)
        corners[c] = mainCam_->Project({c & 1 ? hi : lo, c & 2 ? hi : lo, c & 4 ? hi : lo}, w, h);
    painter.setPen(QPen(QColor(64, 64, 64), 1));
    // Each of the 12 edges joins two corners that differ by one bit and is drawn once, from the
    // corner where that bit is clear; corner 0, for example, gives edges to 1, 2 and 4. An edge
    // with an unprojected end is skipped.
    for (int c = 0; c < 8; ++c)
        for (int bit : {1, 2, 4})
            if (!(c & bit) && corners[c] && corners[c | bit])
                painter.drawLine(QPointF(corners[c]->x, corners[c]->y),
                                 QPointF(corners[c | bit]->x, corners[c | bit]->y));
}

void Tavyre3dForm::SetMode(MouseMode mode)
{
    camera_.SetMode(mode);
    ApplyCursor();
}

// cursors_ is indexed with operator[], so a cursor value missing from the map yields a default
// cursor.
void Tavyre3dForm::ApplyCursor() { viewer_->setCursor(cursors_[camera_.Cursor()]); }

bool Tavyre3dForm::MouseOverViewer() const
{
    if (!viewer_->isVisible())
        return false;
    // The cursor's screen position is mapped into the viewer, so this works when the key goes to
    // another widget.
    return viewer_->rect().contains(viewer_->mapFromGlobal(QCursor::pos()));
}

void Tavyre3dForm::KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers & Qt::KeypadModifier;
    switch (key) {
    // Modifier keys choose a mode while they are held; any key release sets Rotate again.
    case Qt::Key_Shift: SetMode(MouseMode::Zoom); break;
    case Qt::Key_Control: SetMode(MouseMode::PanXY); break;
    case Qt::Key_Alt: SetMode(MouseMode::PanZ); break;
    case Qt::Key_F: SetMode(MouseMode::Focus); break;
    case Qt::Key_L: SetMode(MouseMode::Light); break;
    case Qt::Key_W:
    case Qt::Key_F8: SetMode(MouseMode::PickOne); break;
    case Qt::Key_G: SetMode(MouseMode::PickRectangle); break;
    case Qt::Key_R:
    case Qt::Key_F3:
        // Reset applies only over the viewer, so R typed into an edit does not move the camera.
        if (MouseOverViewer())
            ResetView();
        break;
    case Qt::Key_V: FitView(); break;
    case Qt::Key_Escape:
    case Qt::Key_Q:
    case Qt::Key_F2: close(); break;
    case Qt::Key_6:
        if (keypad)
            SetMode(MouseMode::Focus);
        break;
    case Qt::Key_7:
        if (keypad)
            SetMode(MouseMode::PickRectangle);
        break;
    case Qt::Key_Comma:
    case Qt::Key_Period:
        if (keypad)
            SetMode(MouseMode::Light);
        break;
    default: break;
    }
}

bool Tavyre3dForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewer_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            // The right button opens the menu where it was pressed instead of acting on the
            // camera.
            if (e->button() == Qt::RightButton) {
                popupMenu1_->popup(e->globalPosition().toPoint());
                return true;
            }
            ViewerMousePress(e->position().toPoint());
            // Every other press is consumed here, so the viewer gets no mouse press of its own.
            return true;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            ViewerMouseMove(e->position().toPoint(), e->buttons());
            return true;
        }
        case QEvent::MouseButtonRelease:
            ViewerMouseRelease(static_cast<QMouseEvent*>(event)->position().toPoint());
            return true;
        case QEvent::Wheel: {
            auto* e = static_cast<QWheelEvent*>(event);
            // Wheel steps come in units of 120 per notch, so two notches, 240, give Wheel(2.0).
            camera_.Wheel(e->angleDelta().y() / 120.0);
            CameraChanged();
            SetStatus(1, QString::number(std::lround(mainCam_->focalLength)));
            return true;
        }
        case QEvent::KeyPress: {
            auto* e = static_cast<QKeyEvent*>(event);
            if (!e->isAutoRepeat())
                KeyDown(e->key(), e->modifiers());
            // Alt over the viewer is consumed, so it does not open the menu.
            return e->key() == Qt::Key_Alt;
        }
        case QEvent::KeyRelease: {
            auto* e = static_cast<QKeyEvent*>(event);
            // Releasing any key that is not an auto-repeat returns the mouse to Rotate.
            if (!e->isAutoRepeat())
                SetMode(MouseMode::Rotate);
            return e->key() == Qt::Key_Alt;
        }
        default: break;
        }
    }
    return Form::eventFilter(watched, event);
}

void Tavyre3dForm::keyPressEvent(QKeyEvent* event)
{
    // Keys the focused control does not take choose the mouse mode too.
    if (!event->isAutoRepeat())
        KeyDown(event->key(), event->modifiers());
    // The base class still receives the key, for shortcuts and default handling.
    Form::keyPressEvent(event);
}

void Tavyre3dForm::keyReleaseEvent(QKeyEvent* event)
{
    if (!event->isAutoRepeat())
        SetMode(MouseMode::Rotate);
    Form::keyReleaseEvent(event);
}

void Tavyre3dForm::ViewerMousePress(const QPoint& at)
{
    camera_.Press(at.x(), at.y());
    // Focus moves to the viewer so that its key events pass through eventFilter.
    viewer_->setFocus();
    if (Mode() == MouseMode::PickOne) {
        const scene::PickResult hit = viewer_->PickAt(at.x(), at.y());
        // Only a hit on the cube batch whose instance index falls inside visible_ is read.
        if (hit && hit.node == batch_ && hit.instance >= 0 && std::size_t(hit.instance) < visible_.size()) {
            const VisibleCell& c = visible_[std::size_t(hit.instance)];
            const double tag = double(c.I) * c.J * c.K;
            // The colour holds red in its low byte, then green, then blue, as in red + 256*green +
            // 65536*blue; the last field shows the product of the cell's three indices.
            SetStatus(1, QString("Red:%1, Green:%2, Blue:%3, Vyre:%4")
                             .arg(c.Colour & 0xFF)
                             .arg((c.Colour >> 8) & 0xFF)
                             .arg((c.Colour >> 16) & 0xFF)
                             .arg(std::llround(tag)));
            SetMode(MouseMode::Rotate);
            viewer_->update();
        }
    } else if (Mode() == MouseMode::PickRectangle) {
        pickRect_ = QRect(at, at);
        draggingRect_ = true;
    }
}

void Tavyre3dForm::ViewerMouseMove(const QPoint& at, Qt::MouseButtons buttons)
{
    // When Move reports no change, there is nothing to redraw.
    if (!camera_.Move(at.x(), at.y(), buttons != Qt::NoButton))
        return;
    if (Mode() == MouseMode::PickRectangle) {
        if (draggingRect_)
            pickRect_.setBottomRight(at);
        // An immediate repaint keeps the rectangle under the mouse during the drag.
        viewer_->repaint();
    }
    CameraChanged();
    SetStatus(1, QString::number(std::lround(mainCam_->focalLength)));
}

void Tavyre3dForm::ViewerMouseRelease(const QPoint& at)
{
    camera_.Release();
    if (Mode() == MouseMode::PickRectangle && draggingRect_) {
        pickRect_.setBottomRight(at);
        draggingRect_ = false;
        SetMode(MouseMode::Rotate);
        viewer_->update();
        // MyGetPickedObject
        const QRect r = pickRect_.normalized();
        // The count covers the pick rectangle in viewer pixels; a count of 0 leaves the status
        // unchanged.
        const int count = viewer_->CountIn(r.left(), r.top(), r.right(), r.bottom());
        if (count >= 1)
            SetStatus(1, QString("%1 Objects found").arg(count));
    }
}

// ---- picture ----

void Tavyre3dForm::SavePicture()
{
    platform::FileRequest request;
    request.title = "Save Picture";
    request.filter = "PNG pictures|*.png";
    request.folder = context_.options.settings.PatternDir;
    request.name = "Vyre3D.png";
    request.defaultExtension = "png";
    const auto chosen = services_.dialogs.saveFile(request);
    if (!chosen || chosen->empty())
        return;
    // The picture is taken from the viewer as it stands, including the overlay.
    const QImage image = viewer_->Screenshot();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    std::string error;
    // The PNG is built in memory and then written atomically; when no error text is given, the
    // message names the chosen path.
    if (image.isNull() || !image.save(&buffer, "PNG") ||
        !platform::writeFileAtomic(
            *chosen, {reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size())}, &error))
        services_.dialogs.show(platform::MessageKind::Error,
                               "The picture could not be saved: " + (error.empty() ? *chosen : error));
}

} // namespace ca3d
