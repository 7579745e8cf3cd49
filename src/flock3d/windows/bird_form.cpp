/*
 * A Qt window where the user sets up flocks of birds, flies them in a 3D scene with a hunter and
 * obstacles, and saves or loads bird files and whole flight states. The constructor builds the
 * scene, a scrolling panel of buttons and parameter bars, a status bar with a plot, and a cadencer
 * and timer that drive the frames. flight_ holds the flocks; SetBirdsData copies the current
 * flock's parameters onto the panel and GetBirdsData copies them back, while flightScene_ mirrors
 * flight_ into meshes. FlyOn starts the cadencer. Each cadencer tick computes a time slice of a
 * frame, FrameDone passes a finished frame to the scene and the plot, and ShowFrame draws it when
 * the cadence allows. Freeze and the close handlers stop the run.
 */
#include "flock3d/windows/bird_form.h"

#include "app/windows/window_table.h"
#include "flock3d/bird_file.h"
#include "flock3d/flight_state.h"
#include "flock3d/flock_files.h"
#include "platform/atomic_file.h"
#include "platform/data_error_sink.h"
#include "platform/dialogs.h"
#include "platform/file_read.h"
#include "platform/number_text.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/run_bar.h"
#include "platform/random.h"
#include "scene/gl/assets.h"
#include "scene/gl/cadencer.h"
#include "scene/gl/viewer.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace flock3d {

namespace fs = std::filesystem;

namespace {

// Face colour for the song and attack buttons when they are off; an active attack button takes the
// wing colour instead.
constexpr platform::Colour ButtonFace = 0xF0F0F0;
// The bird mesh, looked up in the program folder. It is the fallback for any body that is missing
// or fails to load, and without it no models are set.
constexpr const char* BirdModelName = "Plumex.3ds";
constexpr const char* HunterModelName = "GlsHunter.3ds";
// Side of the viewer as laid out at design time. It is used for the initial window size and as the
// viewer's size until the window is visible.
constexpr int DesignViewerSide = 443;
// The panel's scroll area is never narrower than this. It is widened further if the four button
// columns need more room.
constexpr int PanelWidth = 360;

// Only regular files count; a directory or a failed check (the error_code overload does not throw)
// reads as missing.
bool FileExists(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Strips the folder, e.g. "/x/y/Robin.brd" gives "Robin.brd". Bird parameters store asset names,
// which are later joined onto ProgramDir().
std::string NameOnly(const std::string& path) { return fs::path(path).filename().string(); }

// The hint is optional here; a null hint leaves the button without one.
QPushButton* Button(QWidget* parent, const char* name, const QString& text, const char* hint)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    if (hint)
        platform::Form::SetHint(b, hint);
    return b;
}

platform::ColourPanel* ColourButton(QWidget* parent, const char* name, const QString& text, const char* hint)
{
    auto* b = new platform::ColourPanel(name, text, platform::ColourPanel::Look::Captioned, parent);
    platform::Form::SetHint(b, hint);
    return b;
}

// The check box's own text doubles as its hint.
QCheckBox* Check(QWidget* parent, const char* name, const char* text, bool ticked = false)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    c->setChecked(ticked);
    platform::Form::SetHint(c, text);
    return c;
}

// Creates a horizontal slider with the given range and starting position, and sets the hint when
// one is given.
QSlider* Bar(QWidget* parent, const char* name, int low, int high, int position, const char* hint)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(name);
    s->setRange(low, high);
    s->setValue(position);
    if (hint)
        platform::Form::SetHint(s, hint);
    return s;
}

QLineEdit* Edit(QWidget* parent, const char* name, const QString& text)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    return e;
}

// A path as a shell reads it back: in single quotes unless it is plain.
std::string ShellWord(const std::string& path)
{
    // A path made only of these characters goes out bare, e.g. "/data/run1.txt". Anything else,
    // including an empty path, is wrapped in single quotes, so "/my runs/a.txt" becomes '/my
    // runs/a.txt'.
    if (!path.empty() &&
        path.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+") ==
            std::string::npos)
        return path;
    std::string quoted = "'";
    // A single quote cannot sit inside single quotes, so it closes the quote, adds an escaped
    // quote and reopens: it's becomes 'it'\''s'.
    for (const char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The files saved beside a flight state: flock f's bird file and the hunter's.
std::string StateStem(const std::string& statePath)
{
    const fs::path path(statePath);
    // Keeps the folder and drops the extension, e.g. "/d/run.txt" gives "/d/run". The sibling
    // files are then "/d/run.flock0.brd" and "/d/run.hk".
    return (path.parent_path() / path.stem()).string();
}
std::string FlockFileBeside(const std::string& statePath, int f)
{
    return StateStem(statePath) + ".flock" + std::to_string(f) + ".brd";
}
std::string HunterFileBeside(const std::string& statePath) { return StateStem(statePath) + ".hk"; }

platform::FileRequest StateRequest(const char* title, const std::string& folder)
{
    // Save and load share this request: text files by default, any file on demand, starting in the
    // given folder with no preset name.
    return {title, "Flight states (*.txt)|*.txt|All files (*)|*", folder, "", "txt", {}};
}

} // namespace

// flight_ draws its random numbers from the shared services generator, the same one the seed box
// arms and reseeds.
TAAABirdForm::TAAABirdForm(app::AppContext& context, platform::FormSpec spec)
    : Form(std::move(spec), context.services),
      context_(context),
      flight_(context.services.random)
{
    setObjectName("TAAABirdForm");
    // Must come first: the viewer below needs scene_ and the camera that BuildScene sets in
    // GLCamera1.
    BuildScene();

    auto* body = new QWidget(this);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* scroll = new QScrollArea(body);
    scroll->setObjectName("BirdPanelScroll");
    scroll->setWidgetResizable(true);
    scroll->setFixedWidth(PanelWidth);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* panel = new QWidget(scroll);
    panel->setObjectName("BirdPanel");
    scroll->setWidget(panel);
    row->addWidget(scroll);
    // The viewer draws scene_ through GLCamera1. The event filter is how mouse drags orbit the
    // camera, and drawn_ counts every rendered frame.
    GLSceneViewer1 = new scene::Viewer(scene_, *GLCamera1, body);
    GLSceneViewer1->setObjectName("GLSceneViewer1");
    GLSceneViewer1->setMinimumSize(200, 200);
    GLSceneViewer1->installEventFilter(this);
    connect(GLSceneViewer1, &scene::Viewer::FrameRendered, this, [this] { ++drawn_; });
    row->addWidget(GLSceneViewer1, 1);
    setCentralWidget(body);

    auto* status = new QStatusBar(this);
    status->setObjectName("StatusBar1");
    status->setSizeGripEnabled(false);
    // Minimum widths of the three status panels. The third panel takes any extra width: panel 0
    // shows FPS or the attack target, panel 1 and 2 the frame report, and panel 2 also hints.
    const int widths[3] = {70, 70, 50};
    for (int i = 0; i < 3; ++i) {
        statusPanels_[i] = new QLabel(status);
        statusPanels_[i]->setObjectName(QString("StatusPanel%1").arg(i));
        statusPanels_[i]->setMinimumWidth(widths[i]);
        status->addWidget(statusPanels_[i], i == 2 ? 1 : 0);
    }
    setStatusBar(status);
    // The plot must exist before its toggle button is added to the status bar.
    MakePlot();
    status->addPermanentWidget(plot_->MakeToggleButton(status));
    // Panel plus a square design viewer; the extra 24 pixels leave room for the status bar.
    resize(PanelWidth + DesignViewerSide, DesignViewerSide + 24);

    GLCadencer1 = new scene::Cadencer(this);
    GLCadencer1->setObjectName("GLCadencer1");
    // Sleep between cadencer ticks. The Computer use bar changes it later and starts at the same
    // value, 1.
    GLCadencer1->SetSleep(1);
    connect(GLCadencer1, &scene::Cadencer::Progress, this, [this] { GLCadencer1Progress(); });
    // Adds the run controls for Session(); GLCadencer1Progress asks Session().TakeTick() before
    // each new frame, and FlyOn, Freeze and the close handlers begin and finish the session.
    platform::AddRunBar(*this, Session(), "frames");
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // Fires once a second so Timer1Timer can report and reset the viewer's frame count.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    // The cadencer and timer are created first, since BuildPanel's widgets and SetBirdsDefault
    // below rely on them and on the status panels.
    BuildPanel(panel);
    // The panel's four columns of buttons stay whole beside the scroll bar.
    scroll->setFixedWidth(std::max(PanelWidth, panel->minimumSizeHint().width() +
                                                   scroll->verticalScrollBar()->sizeHint().width() +
                                                   2 * scroll->frameWidth()));

    // Create.
    services_.random.reseedFromClock();
    // Without the bird mesh, modelMissing_ keeps SetModels and MakeHunterBody from running, so no
    // bird or hunter meshes are built.
    if (!FileExists(ProgramDir() + BirdModelName)) {
        modelMissing_ = true;
        Message(std::string(BirdModelName) + " file is missing");
    }
    if (!modelMissing_)
        flightScene_->SetModels([this](const std::string& bodyFile) { return Model(bodyFile); });
    // Viewer size is divided by divisor_ to give the flying area: 443 / 10 gives an extent of 44.
    // It must be set before SetBirdsDefault divides by it.
    divisor_ = 10;
    context_.flocks.ready = false;
    // firstTime_ makes SetBirdsDefault size the area and build the hunter and obstacles once;
    // later calls only clear the birds.
    firstTime_ = true;
    closing_ = false;
    SetBirdsDefault();
}

// The frames are stopped before the window's members go, so no tick runs on a half-destroyed form.
TAAABirdForm::~TAAABirdForm() { StopFrames(); }

std::string TAAABirdForm::ProgramDir() const { return context_.options.settings.ProgramDir; }

void TAAABirdForm::Message(const std::string& text) { services_.dialogs.show(platform::MessageKind::Plain, text); }

// at() throws on a bad index, so every caller first checks that Flocks is not empty.
BirdParams& TAAABirdForm::Current() { return flight_.Flocks.at(static_cast<std::size_t>(flight_.CurrentFlock)).Params; }

// ------------------------------------------------------------------ scene

void TAAABirdForm::BuildScene()
{
    // Builds the scene wrapper over scene_ and keeps raw pointers to its camera and centre.
    // flightScene_ owns them and lives as long as the form.
    flightScene_ = std::make_unique<FlightScene>(scene_);
    GLCamera1 = &flightScene_->Camera();
    GLDummyCube1 = &flightScene_->Centre();
}

// Returns the mesh for a body file, loading each name once. An empty or absent name means the bird
// mesh, and a body that fails to load falls back to the bird mesh too.
std::shared_ptr<const scene::MeshData> TAAABirdForm::Model(const std::string& fileName)
{
    std::string name = fileName;
    if (name.empty() || !FileExists(ProgramDir() + name))
        name = BirdModelName;
    // Results are cached per name, so a later flock with the same body reuses the same mesh.
    if (auto found = models_.find(name); found != models_.end())
        return found->second;
    std::string error;
    std::shared_ptr<const scene::MeshData> data = scene::LoadMesh(ProgramDir() + name, &error);
    // The recursion ends after one step: the fallback call uses BirdModelName, which this test
    // excludes, so a bird mesh that fails returns null.
    if (!data && name != BirdModelName)
        return Model(BirdModelName);
    // Null is cached too, so a failed name returns null at once on the next call.
    models_[name] = data; // a model that does not load is not tried again
    return data;
}

// Sets whether the camera follows a bird, lets the scene pick the followed bird, and updates the
// shown index only when the scene changed it.
void TAAABirdForm::FollowBird()
{
    flightScene_->follow = BirdFollowerCB->isChecked();
    const int before = flightScene_->followIndex;
    flightScene_->FollowBird(flight_);
    if (flightScene_->followIndex != before)
        BirdFollowerEdit->setText(QString::number(flightScene_->followIndex));
}

// Returns the viewer's size for sizing the flying area. A zero size or a hidden window gives the
// design side of 443 for both.
void TAAABirdForm::ViewerSize(int& width, int& height) const
{
    width = GLSceneViewer1 && GLSceneViewer1->width() > 0 ? GLSceneViewer1->width() : DesignViewerSide;
    height = GLSceneViewer1 && GLSceneViewer1->height() > 0 ? GLSceneViewer1->height() : DesignViewerSide;
    if (!isVisible()) {
        // Not laid out yet: the design viewer.
        width = height = DesignViewerSide;
    }
}

// ------------------------------------------------------------------ panel

void TAAABirdForm::BuildPanel(QWidget* panel)
{
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);
    int line = 0;

    // Row by row: name and count, flock choice and song, flight controls, files, misc, then exit
    // across all four columns.
    BirdsNameEdit = Edit(panel, "BirdsNameEdit", "Cardinal.brd");
    SetHint(BirdsNameEdit, "Bird name goes here");
    grid->addWidget(BirdsNameEdit, line, 0, 1, 2);
    auto* birds = Button(panel, "BirdsBtn", "Birds", "Set Birds count");
    BirdsEdit = Edit(panel, "BirdsEdit", "20");
    SetHint(BirdsEdit, "How many?");
    grid->addWidget(birds, line, 2);
    grid->addWidget(BirdsEdit, line, 3);
    ++line;

    auto* flockDown = Button(panel, "FlockDownBtn", "<", "Flock Down");
    FlockEdit = Edit(panel, "FlockEdit", "0");
    // The flock number is changed only by the arrow buttons, never typed.
    FlockEdit->setReadOnly(true);
    auto* flockUp = Button(panel, "FlockUpBtn", ">", "Flock Up");
    BirdSongPanel = ColourButton(panel, "BirdSongPanel", "~", "Sing Bird Song");
    grid->addWidget(flockDown, line, 0);
    grid->addWidget(FlockEdit, line, 1);
    grid->addWidget(flockUp, line, 2);
    grid->addWidget(BirdSongPanel, line, 3);
    ++line;

    FlyBirdsBtn = Button(panel, "FlyBirdsBtn", "Fly", "Fly birdy fly");
    auto* freeze = Button(panel, "CancelFlightBtn", "Freeze", "Freeze Frame");
    auto* frantic = Button(panel, "DoFranticBtn", "Scatter", "Reset Bird Positions");
    AttackBtn = ColourButton(panel, "AttackBtn", "@", "Attack a Flock");
    grid->addWidget(FlyBirdsBtn, line, 0);
    grid->addWidget(freeze, line, 1);
    grid->addWidget(frantic, line, 2);
    grid->addWidget(AttackBtn, line, 3);
    ++line;

    auto* open = Button(panel, "BirdFileBtn", "Open", "Open a bird file");
    auto* save = Button(panel, "BirdsSaveBtn", "Save", "Save the bird file");
    auto* print = Button(panel, "PrintitBtn", "Print", "Print settings");
    auto* frenzy = Button(panel, "BirdsFrenzyBtn", "*", "Load a Flock");
    grid->addWidget(open, line, 0);
    grid->addWidget(save, line, 1);
    grid->addWidget(print, line, 2);
    grid->addWidget(frenzy, line, 3);
    ++line;
    auto* clear = Button(panel, "ClearBtn", "Clear", "Clear Birds to 1 Default Flock");
    auto* demo = Button(panel, "DisplayDemoBtn", "Display Demo", "Display Demo");
    auto* about = Button(panel, "AboutBtn", "About", "About");
    auto* help = Button(panel, "HelpBtn", "Help", "Help");
    grid->addWidget(clear, line, 0);
    grid->addWidget(demo, line, 1);
    grid->addWidget(about, line, 2);
    grid->addWidget(help, line, 3);
    ++line;
    auto* exit = Button(panel, "ExitBtn", "Exit", "Exit");
    grid->addWidget(exit, line, 0, 1, 4);
    ++line;

    // The seed of the next flight and of the last; the flight's state to a
    // file and back; Record films what the viewer shows.
    seed_ = new platform::SeedBox(context_.services, Qt::Horizontal, panel);
    // The seed box spans all four columns; FlyBirdsBtnClick arms it before a flight and tells it
    // the seed the flight started with.
    grid->addWidget(seed_, line, 0, 1, 4);
    ++line;
    SaveStateBtn = Button(panel, "SaveStateBtn", "Save state", "Save every bird, the hunter and the obstacles");
    LoadStateBtn = Button(panel, "LoadStateBtn", "Load state", "Load a saved flight and fly on from it");
    grid->addWidget(SaveStateBtn, line, 0, 1, 2);
    grid->addWidget(LoadStateBtn, line, 2, 1, 2);
    ++line;
    // The recorder grabs a screenshot after uploading the birds, so the film matches the flight
    // state. Its frame number counts from the start of this flight, not from the window's first
    // frame.
    recorder_ = new platform::FilmRecorder(
        context_.services,
        [this] {
            flightScene_->UploadBirds();
            return GLSceneViewer1->Screenshot();
        },
        [this] { return frames_ - plotStart_; }, panel);
    grid->addWidget(recorder_, line, 0, 1, 4);
    ++line;

    // Each asset row gets a button and an edit box spanning three columns. box is where the edit's
    // pointer is stored for later use.
    struct Asset {
        const char* button;
        const char* text;
        const char* hint;
        const char* edit;
        QLineEdit** box;
    };
    const Asset assets[] = {
        {"BirdSongBtn", "Song", "Open Bird song", "BirdSongEdit", &BirdSongEdit},
        {"BirdTextureBtn", "Texture", "Open Bird Texture", "BirdTextureEdit", &BirdTextureEdit},
        {"BirdBodyBtn", "Body", "Open Bird Body", "BirdBodyEdit", &BirdBodyEdit},
    };
    // Kept so the three asset buttons can be connected to their handlers at the end of this
    // method.
    QPushButton* assetButtons[3];
    for (int i = 0; i < 3; ++i) {
        assetButtons[i] = Button(panel, assets[i].button, assets[i].text, assets[i].hint);
        *assets[i].box = Edit(panel, assets[i].edit, "");
        grid->addWidget(assetButtons[i], line, 0);
        grid->addWidget(*assets[i].box, line, 1, 1, 3);
        ++line;
    }

    BirdsColorPanel = ColourButton(panel, "BirdsColorPanel", "Body", "Body color (top side)");
    WingColorPanel = ColourButton(panel, "WingColorPanel", "Wing", "Wing color (under side)");
    grid->addWidget(BirdsColorPanel, line, 0, 1, 2);
    grid->addWidget(WingColorPanel, line, 2, 1, 2);
    ++line;

    // The parameter bars, two to a line: label above, bar below.
    int column = 0;
    // One label and bar per entry of BirdControls(), indexed by its BirdControl value. Each bar
    // starts at its minimum until SetBirdsData sets the flock's values.
    for (const BirdControlSpec& spec : BirdControls()) {
        const auto index = static_cast<std::size_t>(spec.Control);
        labels_[index] = new QLabel(panel);
        labels_[index]->setObjectName(spec.Label);
        // The bar's hint is the spec's Field text.
        bars_[index] = Bar(panel, spec.TrackBar, spec.Min, spec.Max, spec.Min, spec.Field);
        grid->addWidget(labels_[index], line, column * 2, 1, 2);
        grid->addWidget(bars_[index], line + 1, column * 2, 1, 2);
        const BirdControl control = spec.Control;
        // Each bar reports its own control, so one handler, BarChange, serves them all.
        connect(bars_[index], &QSlider::valueChanged, this, [this, control] { BarChange(control); });
        if (++column == 2) {
            column = 0;
            line += 2;
        }
    }
    // An odd last bar still takes its two grid rows before the next section.
    if (column != 0)
        line += 2;

    BirdFollowerCB = Check(panel, "BirdFollowerCB", "Bird Follower Camera");
    auto* followDown = Button(panel, "BirdFollowerDownBtn", "-", "Bird Follower Down");
    BirdFollowerEdit = Edit(panel, "BirdFollowerEdit", "0");
    BirdFollowerEdit->setReadOnly(true);
    auto* followUp = Button(panel, "BirdFollowerUpBtn", "+", "Bird Follower Up");
    grid->addWidget(BirdFollowerCB, line, 0, 1, 4);
    ++line;
    grid->addWidget(followDown, line, 0);
    grid->addWidget(BirdFollowerEdit, line, 1);
    grid->addWidget(followUp, line, 2);
    ++line;

    auto* zoomLabel = new QLabel("Zoomer", panel);
    DistanceBar = Bar(panel, "DistanceBar", 1, 600, 5, "Zoomer");
    auto* cadenceLabel = new QLabel("Computer use", panel);
    CadencerTB = Bar(panel, "CadencerTB", -1, 200, 1, "Computer use");
    auto* areaLabel = new QLabel("Flying Area Size", panel);
    FlyingAreaSizeTB = Bar(panel, "FlyingAreaSizeTB", 1, 10, 10, "Flying Area Size");
    grid->addWidget(zoomLabel, line, 0, 1, 2);
    grid->addWidget(cadenceLabel, line, 2, 1, 2);
    ++line;
    grid->addWidget(DistanceBar, line, 0, 1, 2);
    grid->addWidget(CadencerTB, line, 2, 1, 2);
    ++line;
    grid->addWidget(areaLabel, line, 0, 1, 2);
    grid->addWidget(FlyingAreaSizeTB, line, 2, 1, 2);
    ++line;

    Bird2dCB = Check(panel, "Bird2dCB", "2D Bird");
    AxisCB = Check(panel, "AxisCB", "Display Evil Axis");
    DisplayObstaclesCB = Check(panel, "DisplayObstaclesCB", "Display Obstacles on Screen");
    BirdDirectorCB = Check(panel, "BirdDirectorCB", "Bird Director", true);
    FPSCB = Check(panel, "FPSCB", "Display FPS on Screen");
    grid->addWidget(Bird2dCB, line, 0, 1, 2);
    grid->addWidget(AxisCB, line, 2, 1, 2);
    ++line;
    grid->addWidget(DisplayObstaclesCB, line, 0, 1, 4);
    ++line;
    grid->addWidget(BirdDirectorCB, line, 0, 1, 2);
    grid->addWidget(FPSCB, line, 2, 1, 2);
    ++line;

    // An empty stretching row below the last widgets keeps the widgets packed at the top when the
    // panel is taller than they need.
    grid->setRowStretch(line + 1, 1);

    // The attack button starts in the off face colour.
    SetAttackColour(false);
    connect(birds, &QPushButton::clicked, this, [this] { BirdsBtnClick(); });
    for (QPushButton* held : {flockDown, flockUp, followDown, followUp}) {
        // The frames wait while a flock or follower button is held, and go on
        // when it is let go, wherever and however it is let go.
        connect(held, &QPushButton::pressed, this, [this] { StopFrames(); });
        // Installing the filter on each held button lets eventFilter see its mouse release and
        // restart the frames.
        held->installEventFilter(this); // the release, wherever it happens
        heldButtons_.push_back(held);
    }
    connect(flockUp, &QPushButton::clicked, this, [this] { FlockUpBtnClick(); });
    connect(flockDown, &QPushButton::clicked, this, [this] { FlockDownBtnClick(); });
    connect(followUp, &QPushButton::clicked, this, [this] { BirdFollowerUpBtnClick(); });
    connect(followDown, &QPushButton::clicked, this, [this] { BirdFollowerDownBtnClick(); });
    connect(assetButtons[0], &QPushButton::clicked, this, [this] { BirdSongBtnClick(); });
    connect(assetButtons[1], &QPushButton::clicked, this, [this] { BirdTextureBtnClick(); });
    connect(assetButtons[2], &QPushButton::clicked, this, [this] { BirdBodyBtnClick(); });
    connect(BirdSongPanel, &QPushButton::clicked, this, [this] { BirdSongPanelClick(); });
    connect(BirdsColorPanel, &QPushButton::clicked, this, [this] { BirdsColorPanelClick(); });
    connect(WingColorPanel, &QPushButton::clicked, this, [this] { WingColorPanelClick(); });
    connect(FlyBirdsBtn, &QPushButton::clicked, this, [this] { FlyBirdsBtnClick(); });
    connect(freeze, &QPushButton::clicked, this, [this] { CancelFlightBtnClick(); });
    connect(frantic, &QPushButton::clicked, this, [this] { DoFranticBtnClick(); });
    connect(AttackBtn, &QPushButton::clicked, this, [this] { AttackBtnClick(); });
    connect(BirdFollowerCB, &QCheckBox::clicked, this, [this] { BirdFollowerCBClick(); });
    connect(DistanceBar, &QSlider::valueChanged, this, [this] { DistanceBarChange(); });
    connect(CadencerTB, &QSlider::valueChanged, this, [this] { CadencerTBChange(); });
    connect(FlyingAreaSizeTB, &QSlider::valueChanged, this, [this] { FlyingAreaSizeTBChange(); });
    connect(Bird2dCB, &QCheckBox::clicked, this, [this] { Bird2dCBClick(); });
    connect(AxisCB, &QCheckBox::clicked, this, [this] { AxisCBClick(); });
    connect(open, &QPushButton::clicked, this, [this] { BirdFileBtnClick(); });
    connect(save, &QPushButton::clicked, this, [this] { BirdsSaveBtnClick(); });
    connect(print, &QPushButton::clicked, this, [this] { PrintitBtnClick(); });
    connect(frenzy, &QPushButton::clicked, this, [this] { BirdsFrenzyBtnClick(); });
    connect(clear, &QPushButton::clicked, this, [this] { ClearBtnClick(); });
    connect(demo, &QPushButton::clicked, this, [this] { DisplayDemoBtnClick(); });
    connect(about, &QPushButton::clicked, this, [this] { AboutBtnClick(); });
    connect(help, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
    connect(exit, &QPushButton::clicked, this, [this] { ExitBtnClick(); });
    connect(SaveStateBtn, &QPushButton::clicked, this, [this] { SaveStateBtnClick(); });
    connect(LoadStateBtn, &QPushButton::clicked, this, [this] { LoadStateBtnClick(); });
}

// An active attack shows the current wing colour on the attack button; otherwise it shows the
// plain face colour.
void TAAABirdForm::SetAttackColour(bool active)
{
    AttackBtn->setColour(active ? WingColorPanel->colour() : ButtonFace);
}

// Called for every move of a parameter bar. It stores the new position into the current flock and
// relabels the bar, keeping the bars' coupling rules.
void TAAABirdForm::BarChange(BirdControl control)
{
    const auto index = static_cast<std::size_t>(control);
    const int position = bars_[index]->value();
    // While SetBirdsData is loading the bars, or there is no flock, only the label changes:
    // nothing is stored and no coupling rule runs.
    if (loadingControls_ || flight_.Flocks.empty()) {
        labels_[index]->setText(QString::fromStdString(ControlLabel(control, position)));
        return;
    }
    BirdParams& p = Current();
    switch (control) {
    case BirdControl::Size:
        // Size changes are ignored while birds fly, and the bar is left where it was moved.
        if (!flight_.Stopped)
            return; // ignored during a flight
        break;
    case BirdControl::Speed: {
        // Speed must stay above the hover speed. With MinVelocity at 5, moving Speed to 5 pushes
        // it to 6; the setValue re-enters this method, which then stores the 6.
        const int hover = bars_[static_cast<std::size_t>(BirdControl::MinVelocity)]->value();
        if (hover >= position) {
            bars_[index]->setValue(hover + 1);
            return;
        }
        break;
    }
    case BirdControl::MinVelocity: {
        const int speed = bars_[static_cast<std::size_t>(BirdControl::Speed)]->value();
        // MinVelocity must stay below Speed. With Speed at 8, moving MinVelocity to 9 sets it to 7
        // through a re-entering call.
        if (position >= speed) {
            bars_[index]->setValue(speed - 1);
            return;
        }
        break;
    }
    default: break;
    }
    StoreControl(p, control, position);
    labels_[index]->setText(QString::fromStdString(ControlLabel(control, position)));
    // Visual and avoid radii may not go below the bird size. For size 4, a radius of 2 is stored
    // as 4 and the bar moves back to 4.
    if ((control == BirdControl::VisualRadius || control == BirdControl::AvoidRadius) && position < p.Size) {
        StoreControl(p, control, p.Size);
        bars_[index]->setValue(p.Size);
    }
}

// Shows the current flock's parameters on the panel: bars, labels, file names, bird count, flock
// number and both colours.
void TAAABirdForm::SetBirdsData()
{
    if (flight_.Flocks.empty())
        return;
    const BirdParams& p = Current();
    // Shown without storing: the coupled bars never change a flock being shown.
    loadingControls_ = true;
    for (const BirdControlSpec& spec : BirdControls()) {
        const auto index = static_cast<std::size_t>(spec.Control);
        const int position = ControlPosition(p, spec.Control);
        bars_[index]->setValue(position);
        labels_[index]->setText(QString::fromStdString(ControlLabel(spec.Control, position)));
    }
    loadingControls_ = false;
    BirdsNameEdit->setText(QString::fromStdString(p.Name));
    BirdSongEdit->setText(QString::fromStdString(p.SongFile));
    BirdBodyEdit->setText(QString::fromStdString(p.BodyFile));
    BirdTextureEdit->setText(QString::fromStdString(p.TextureFile));
    BirdsEdit->setText(QString::number(p.BirdCount));
    FlockEdit->setText(QString::number(flight_.CurrentFlock));
    BirdsColorPanel->setColour(p.BodyColor);
    WingColorPanel->setColour(p.WingColor);
}

// Reads the panel back into the current flock: every bar position and the cut file names. The
// count is taken only if it parses.
void TAAABirdForm::GetBirdsData()
{
    if (flight_.Flocks.empty())
        return;
    BirdParams& p = Current();
    for (const BirdControlSpec& spec : BirdControls())
        StoreControl(p, spec.Control, bars_[static_cast<std::size_t>(spec.Control)]->value());
    p.Name = CutBirdText(BirdsNameEdit->text().toStdString());
    p.SongFile = CutBirdText(BirdSongEdit->text().toStdString());
    p.BodyFile = CutBirdText(BirdBodyEdit->text().toStdString());
    p.TextureFile = CutBirdText(BirdTextureEdit->text().toStdString());
    const std::string typed = BirdsEdit->text().toStdString();
    // A bad count is reported and the flock keeps its old count. A good one is clamped to 0 up to
    // the smaller of the file limit and the room this flock has left.
    const auto count = platform::parseInteger(typed);
    if (!count.ok())
        services_.dataErrors.reportDataError(typed, count.errorPosition);
    else
        p.BirdCount = std::clamp(count.value, 0, std::min(MaxFileBirdCount, flight_.BirdRoom(flight_.CurrentFlock)));
}

// ----------------------------------------------------------------- flight

void TAAABirdForm::StopFrames()
{
    // Null checks allow calls before the constructor has made the cadencer or the timer.
    if (GLCadencer1)
        GLCadencer1->SetEnabled(false);
    if (Timer1)
        Timer1->stop();
}

// Starts the one-second timer and enables the cadencer ticks; StopFrames undoes both.
void TAAABirdForm::StartFrames()
{
    Timer1->start();
    GLCadencer1->SetEnabled(true);
}

// Stops a flight at once: the frames stop, a partly computed frame is dropped, and the last
// finished frame is drawn if it has not been. The run, session, attack and title are then reset.
void TAAABirdForm::Freeze()
{
    StopFrames();
    // A frame begun stays as far as it got: Freeze answers at once.
    flight_.DropFrame();
    if (unshown_)
        ShowFrame();
    // Ends any film recording with the last shown picture.
    recorder_->RunEnded();
    setWindowTitle("Birds 3D");
    flight_.Stopped = true;
    Session().Finish();
    FlyBirdsBtn->setEnabled(true);
    flight_.HunterActive = false;
    SetAttackColour(false);
    // A frozen scene shows the hunter even though the attack is off; during a flight
    // ShowWholeFlight shows it only when HunterActive.
    flightScene_->SetHunterShown(true);
    SceneChanged();
}

// Remakes flock f with count birds, then brings its meshes, colours and the panel in line.
void TAAABirdForm::BirdsMakerWithMeshes(int f, int count)
{
    flight_.BirdsMaker(f, count);
    flightScene_->SyncFlock(flight_, f);
    flightScene_->ColourFlock(flight_, f);
    SetBirdsData();
}

// Builds the hunter mesh from the hunter model, or from the bird mesh if the hunter model is
// absent. A texture is added only when one is named and present.
void TAAABirdForm::MakeHunterBody(const HunterFile& hunter)
{
    if (modelMissing_)
        return;
    const std::string hunterModel = FileExists(ProgramDir() + HunterModelName) ? HunterModelName : BirdModelName;
    if (auto data = Model(hunterModel)) {
        const std::string texture = ProgramDir() + hunter.TextureFile;
        std::shared_ptr<scene::Picture> picture;
        if (!hunter.TextureFile.empty() && FileExists(texture))
            picture = scene::LoadPicture(texture);
        flightScene_->MakeHunter(data, hunter, picture);
    }
}

// Resets to one flock: Cardinal.brd when it loads, the built-in defaults otherwise. It stops any
// run first, and clears the frenzy flag and song state.
void TAAABirdForm::SetBirdsDefault()
{
    StopFrames();
    flight_.Stopped = true;
    Session().Finish();
    context_.flocks.ready = false;
    songOn_ = false;
    // Only on the first call: size the area, read hunter.hk, build and place the hunter, and place
    // the obstacles. Later calls keep those and remove the bird meshes.
    if (firstTime_) {
        int w = 0, h = 0;
        ViewerSize(w, h);
        // From the 443 design viewer with divisor 10, X, Y and Z are all 44, or Y is 1 for 2D
        // birds. The max with 1 keeps tiny viewers from giving 0.
        flight_.Extent.X = std::max(w / divisor_, 1);
        flight_.Extent.Z = std::max(h / divisor_, 1);
        flight_.Extent.Y = Bird2dCB->isChecked() ? 1 : std::max(h / divisor_, 1);

        // The hunter, from hunter.hk.
        const HunterFileRead hunter = ReadHunterFile(ProgramDir() + HunterFileName);
        if (!hunter.Problems.empty()) {
            std::string text;
            for (const auto& problem : hunter.Problems)
                text += problem + "\n";
            Message(text);
        }
        flight_.TheHunter.Settings = hunter.Hunter;
        MakeHunterBody(hunter.Hunter);
        flight_.PlaceHunter();
        flightScene_->PlaceHunter(flight_);

        // The obstacles: translucent red spheres, one per octant.
        flight_.PlaceObstacles();
        flightScene_->MakeObstacles(flight_);
    } else {
        flightScene_->ClearBirds();
    }
    flightScene_->followIndex = 0;
    BirdFollowerEdit->setText("0");
    firstTime_ = false;

    // The flock list is emptied before the load, so the file or the defaults become flock 0.
    flight_.Flocks.clear();
    flight_.CurrentFlock = 0;
    bool loaded = false;
    const std::string cardinal = ProgramDir() + "Cardinal.brd";
    if (FileExists(cardinal)) {
        const BirdFileOpenResult result = BirdFileOpen(flight_, cardinal, &services_.dataErrors);
        loaded = result.Added;
        if (!result.Added)
            Message(result.Error);
    }
    // A failed load, or no Cardinal.brd at all, falls back to the built-in flock.
    if (!loaded)
        flight_.SetDefault();
    flightScene_->SyncFlock(flight_, 0);
    flightScene_->ColourFlock(flight_, 0);
    SetBirdsData();
    FollowBird();
    SceneChanged();
}

// Starts a flight from the current set-up, after loading the frenzy flocks when they are ready.
void TAAABirdForm::FlyBirdsBtnClick()
{
    // A seed typed in is the flight's; a box that holds no seed starts nothing.
    if (!seed_->Arm(services_.random))
        return;
    // Panel edits not yet stored, such as the name, files or count, are copied into the flock
    // before the flight starts.
    GetBirdsData();
    FlyBirdsBtn->setEnabled(false);
    // Kept stopped while the flocks load and start; FlyOn releases it.
    flight_.Stopped = true;
    flight_.HunterActive = false;
    SetAttackColour(false);
    // The frenzy window leaves context_.flocks ready; its files are loaded here. Messages and
    // notes are shown, and a successful load retitles the window.
    if (context_.flocks.ready) {
        const FrenzyLoadResult load = FrenzyFilesArray(flight_, context_.flocks, ProgramDir(), &services_.dataErrors);
        for (const auto& message : load.Messages)
            Message(message);
        if (!load.Notes.empty()) {
            std::string text;
            for (const auto& note : load.Notes)
                text += note + "\n";
            Message(text);
        }
        if (load.Loaded)
            setWindowTitle(QString::fromStdString(load.Caption));
        SetBirdsData();
    }
    // Obstacles are shown as the check box says at take-off; GLCadencer1Progress reads it again
    // before each new frame.
    flight_.ObstaclesShown = DisplayObstaclesCB->isChecked();
    flight_.BirdStartup(true);
    seed_->Started(services_.random);
    ShowWholeFlight();
    FlyOn();
}

// Brings every flock's meshes, colours and positions, the obstacles, the hunter, the panel and the
// follower in line with flight_, for a fresh start or a loaded state.
void TAAABirdForm::ShowWholeFlight()
{
    for (int f = 0; f < static_cast<int>(flight_.Flocks.size()); ++f) {
        flightScene_->SyncFlock(flight_, f);
        flightScene_->ColourFlock(flight_, f);
    }
    flightScene_->director = BirdDirectorCB->isChecked();
    flightScene_->MoveBirds(flight_);
    flightScene_->PlaceObstacles(flight_);
    flightScene_->SetHunterShown(flight_.HunterActive);
    flightScene_->PlaceHunter(flight_);
    SetBirdsData();
    FollowBird();
}

// Starts the run: clears the cadence and the plot, notes the first frame of this flight and begins
// the session. The frames and the recorder start last.
void TAAABirdForm::FlyOn()
{
    FlyBirdsBtn->setEnabled(false);
    flight_.Stopped = false;
    cadence_.Restart();
    // -1 means no picture has been shown yet this flight, so the first tick charges no queued
    // time.
    shownAt_ = -1;
    // Frame numbers for the plot and the film count from here, so each flight starts at 0.
    plotStart_ = frames_;
    plot_->Clear();
    Session().Begin();
    StartFrames();
    recorder_->RunBegun();
}

void TAAABirdForm::CancelFlightBtnClick() { Freeze(); }

// Scatters the birds in flight_ and moves their meshes at once; a stopped flight also redraws.
void TAAABirdForm::DoFranticBtnClick()
{
    flight_.Scatter();
    flightScene_->director = BirdDirectorCB->isChecked();
    flightScene_->MoveBirds(flight_);
    SceneChanged();
}

// Starts an attack on a flock; an empty target name means none was started and nothing changes.
void TAAABirdForm::AttackBtnClick()
{
    const std::string target = flight_.Attack();
    if (target.empty())
        return;
    SetAttackColour(flight_.HunterActive);
    flightScene_->SetHunterShown(flight_.HunterActive);
    // The target's name goes to the first status panel, which the FPS display may write over next
    // second.
    statusPanels_[0]->setText(QString::fromStdString(target));
}

// One cadencer tick. It charges the wait since the last picture, computes up to SliceMs of a
// frame, then draws when a frame or view change is waiting and the cadence allows.
void TAAABirdForm::GLCadencer1Progress()
{
    // Ticks are only expected while a flight runs. On a stopped flight it shows a status note,
    // stops the frames and ends any film.
    if (flight_.Stopped) {
        statusPanels_[0]->setText("broken");
        statusPanels_[2]->setText("should not be possible");
        StopFrames();
        recorder_->RunEnded();
        return;
    }
    // The events just run began with what the last picture left for them
    // (the window put together and sent to the display): part of its cost.
    if (shownAt_ >= 0) {
        // Time since the last picture, minus the cadencer's own sleep (clamped at 0 for the -1
        // setting), is charged to the cadence as the cost of the queued events.
        cadence_.Queued(frameClock_.milliseconds() - shownAt_ - std::max(GLCadencer1->Sleep(), 0));
        shownAt_ = -1;
    }
    // A new frame only when the run allows one (not paused, not between two
    // paced frames, the single step not used up); a frame begun goes on.
    bool stepping = flight_.FrameGoing();
    // A new frame is taken only when none is in progress and the session grants a tick; obstacles
    // are re-read as each new frame begins.
    if (!stepping && Session().TakeTick()) {
        flight_.ObstaclesShown = DisplayObstaclesCB->isChecked();
        stepping = true;
    }
    if (stepping) {
        // A slice of the frame, then the events: a frame of ten thousand
        // birds in a tight flock takes most of a second.
        const int64_t sliceEnd = frameClock_.milliseconds() + SliceMs;
        FrameReport report;
        // StepSome returns true only when the frame finished within the slice. Otherwise the frame
        // stays in progress and the next tick goes on with it.
        if (flight_.StepSome(report, [&] { return frameClock_.milliseconds() >= sliceEnd; })) {
            FrameDone(report);
            if (report.Ended) {
                ShowFrame();
                recorder_->RunEnded(); // every bird caught: the film ends with the last picture
                return;
            }
        }
    }
    // Without a finished frame or a view change nothing is drawn. A due cadence also holds back
    // pictures when frames come faster than drawing.
    if ((unshown_ || viewChanged_) && cadence_.Due())
        ShowFrame();
}

// Applies a finished frame: counts it, lets the scene track the birds and hunter, updates the
// panel, the follower and the plot, and marks a picture as owed.
void TAAABirdForm::FrameDone(const FrameReport& report)
{
    ++frames_;
    // The scene follows the flight: grown flocks, every bird, the hunter, and
    // the followed bird after a catch.
    const bool following = BirdFollowerCB->isChecked();
    const int followed = flightScene_->followIndex;
    flightScene_->director = BirdDirectorCB->isChecked();
    flightScene_->follow = following;
    flightScene_->Track(flight_, report);
    if (!report.GrownFlocks.empty())
        SetBirdsData();
    if (!report.Caught.empty())
        SetAttackColour(false);
    // The scene may drop follow mode, for example when no bird is left to follow; the check box is
    // cleared to match.
    if (following && !flightScene_->follow)
        BirdFollowerCB->setChecked(false);
    // After a catch the same index may now be another bird, so the box is rewritten even when the
    // number did not change.
    if (flightScene_->followIndex != followed || (following && !report.Caught.empty()))
        BirdFollowerEdit->setText(QString::number(flightScene_->followIndex));
    panel1_ = report.Panel1;
    panel2_ = report.Panel2;
    SamplePlot(report);
    // The picture is owed until ShowFrame; Freeze and the cadence check read this flag.
    unshown_ = true;
    recorder_->FrameMade();
}

// Draws the current state at once and times it. The status panels and plot refresh only when a new
// frame is shown, not for a view change alone.
void TAAABirdForm::ShowFrame()
{
    const int64_t start = frameClock_.milliseconds();
    flightScene_->UploadBirds();
    if (unshown_) {
        statusPanels_[1]->setText(QString::fromStdString(panel1_));
        statusPanels_[2]->setText(QString::fromStdString(panel2_));
        plot_->Refresh();
    }
    unshown_ = false;
    viewChanged_ = false;
    // Drawn now, not queued: the cadence measures what the picture costs.
    GLSceneViewer1->repaint();
    cadence_.Drawn(start);
    // Marks when the picture ended, so the next tick can measure the events that waited behind it.
    shownAt_ = frameClock_.milliseconds();
}

// Completes a frame in progress with no time limit, then applies and shows it; with no frame in
// progress it does nothing.
void TAAABirdForm::FinishFrame()
{
    if (!flight_.FrameGoing())
        return;
    FrameReport report;
    flight_.StepSome(report);
    FrameDone(report);
    ShowFrame();
}

// During a run the next owed picture carries the change; when stopped, the viewer is asked to
// repaint.
void TAAABirdForm::SceneChanged()
{
    if (GLCadencer1 && GLCadencer1->Enabled())
        viewChanged_ = true; // the flight's next picture shows it
    else
        GLSceneViewer1->update();
}

// The plot shows four series per frame and docks at the bottom. Whether it shows is remembered
// through the settings' Birds3D plot bit, off by default.
void TAAABirdForm::MakePlot()
{
    plot_ = new platform::PlotPanel(services_, "Birds", {"alive", "feeding", "hungry", "mean speed x100"}, this);
    addDockWidget(Qt::BottomDockWidgetArea, plot_);
    plot_->RememberShown(context_.options.settings.PlotsShown(), app::PlotBits::Birds3D, false);
}

// One plot sample per finished frame: living birds, feeding and hungry counts from the report, and
// the mean speed of the living birds.
void TAAABirdForm::SamplePlot(const FrameReport& report)
{
    // A sample every frame, drawn or not; the plot is redrawn with the pictures.
    int64_t alive = 0;
    double speeds = 0;
    for (const Flock& flock : flight_.Flocks)
        for (const Bird& b : flock.Birds)
            if (b.Alive) {
                ++alive;
                speeds += std::sqrt(b.Vx * b.Vx + b.Vy * b.Vy + b.Vz * b.Vz);
            }
    // Scaled by 100 and rounded, so a total speed of 12.5 over 5 birds gives 250. No living birds
    // gives 0 rather than a division by zero.
    const int64_t meanSpeed = alive > 0 ? std::llround(100.0 * speeds / static_cast<double>(alive)) : 0;
    const std::array<int64_t, 4> values{alive, report.Feeding, report.Hungry, meanSpeed};
    plot_->Append(frames_ - plotStart_, values);
}

// Each second, shows the viewer's frames per second when FPS is ticked; the count is reset either
// way.
void TAAABirdForm::Timer1Timer()
{
    if (FPSCB->isChecked())
        statusPanels_[0]->setText(QString::asprintf("%.1f FPS", GLSceneViewer1->FramesPerSecond()));
    GLSceneViewer1->ResetFrameCount();
}

// Applies the typed bird count to the current flock: bad text is reported; otherwise the count is
// clamped and the flock rebuilt.
void TAAABirdForm::BirdsBtnClick()
{
    if (flight_.Flocks.empty())
        return;
    const std::string typed = BirdsEdit->text().toStdString();
    const auto count = platform::parseInteger(typed);
    if (!count.ok()) {
        services_.dataErrors.reportDataError(typed, count.errorPosition);
        return;
    }
    int n = count.value;
    // Counts are clamped to 1 up to the file limit and then to the flock's room, and the box is
    // rewritten to the value used. A clamp for room also warns that the flight is full.
    if (n < 1) {
        n = 1;
        BirdsEdit->setText("1");
    }
    if (n > MaxFileBirdCount) {
        n = MaxFileBirdCount;
        BirdsEdit->setText(QString::number(n));
    }
    if (const int room = flight_.BirdRoom(flight_.CurrentFlock); n > room) {
        n = room;
        BirdsEdit->setText(QString::number(n));
        Message(FlightFullText());
    }
    BirdsMakerWithMeshes(flight_.CurrentFlock, n);
    FollowBird();
}

// Moves to the next flock, wrapping: with 3 flocks, flock 2 goes to 0.
void TAAABirdForm::FlockUpBtnClick()
{
    const int count = static_cast<int>(flight_.Flocks.size());
    if (count == 0)
        return;
    flight_.CurrentFlock = (flight_.CurrentFlock + 1) % count;
    SetBirdsData();
    // When following, a new flock starts at its bird 0, since the old index may not exist in it.
    if (BirdFollowerCB->isChecked()) {
        flightScene_->followIndex = 0;
        BirdFollowerEdit->setText("0");
    }
    FollowBird();
}

// Moves to the previous flock, wrapping: with 3 flocks, (0 + 3 - 1) % 3 gives flock 2.
void TAAABirdForm::FlockDownBtnClick()
{
    const int count = static_cast<int>(flight_.Flocks.size());
    if (count == 0)
        return;
    flight_.CurrentFlock = (flight_.CurrentFlock + count - 1) % count;
    SetBirdsData();
    if (BirdFollowerCB->isChecked()) {
        flightScene_->followIndex = 0;
        BirdFollowerEdit->setText("0");
    }
    FollowBird();
}

// Turning following off resets the index to 0; either way the scene picks up the new state and
// redraws.
void TAAABirdForm::BirdFollowerCBClick()
{
    if (!BirdFollowerCB->isChecked()) {
        flightScene_->followIndex = 0;
        BirdFollowerEdit->setText("0");
    }
    FollowBird();
    SceneChanged();
}

// Next bird of the current flock to follow, only in follow mode, wrapping from the last bird to 0.
void TAAABirdForm::BirdFollowerUpBtnClick()
{
    if (!BirdFollowerCB->isChecked() || flight_.Flocks.empty())
        return;
    const int count = static_cast<int>(flight_.Flocks[flight_.CurrentFlock].Birds.size());
    if (count == 0)
        return;
    flightScene_->followIndex = flightScene_->followIndex + 1 >= count ? 0 : flightScene_->followIndex + 1;
    BirdFollowerEdit->setText(QString::number(flightScene_->followIndex));
    FollowBird();
}

// Previous bird to follow, wrapping: with 20 birds, index 0 goes to 19.
void TAAABirdForm::BirdFollowerDownBtnClick()
{
    if (!BirdFollowerCB->isChecked() || flight_.Flocks.empty())
        return;
    const int count = static_cast<int>(flight_.Flocks[flight_.CurrentFlock].Birds.size());
    if (count == 0)
        return;
    flightScene_->followIndex = flightScene_->followIndex <= 0 ? count - 1 : flightScene_->followIndex - 1;
    BirdFollowerEdit->setText(QString::number(flightScene_->followIndex));
    FollowBird();
}

// Sets the camera's distance from the bar; the bar's range already starts at 1.
void TAAABirdForm::DistanceBarChange()
{
    // The bar is the camera's distance to what it looks at.
    GLCamera1->SetDistanceToTarget(std::max(1, DistanceBar->value()));
    SceneChanged();
}

// The bar runs from -1 to 200 and is the cadencer's sleep between ticks.
void TAAABirdForm::CadencerTBChange()
{
    // -1 and 0: no sleep between frames.
    GLCadencer1->SetSleep(CadencerTB->value());
}

// Takes the new divisor and resizes the area from the viewer: at 443 pixels, divisor 1 gives 443,
// divisor 10 gives 44.
void TAAABirdForm::FlyingAreaSizeTBChange()
{
    divisor_ = FlyingAreaSizeTB->value();
    int w = 0, h = 0;
    ViewerSize(w, h);
    flight_.Extent.X = std::max(w / divisor_, 1);
    flight_.Extent.Y = std::max(h / divisor_, 1);
}

void TAAABirdForm::Bird2dCBClick()
{
    int w = 0, h = 0;
    ViewerSize(w, h);
    // 2D flattens the height to 1; unticking restores it from the viewer height and the current
    // divisor.
    flight_.Extent.Y = Bird2dCB->isChecked() ? 1 : std::max(h / divisor_, 1);
}

// Shows or hides the axes on the centre cube.
void TAAABirdForm::AxisCBClick()
{
    GLDummyCube1->showAxes = AxisCB->isChecked();
    SceneChanged();
}

void TAAABirdForm::BirdsColorPanelClick() { ChooseFlockColour(BirdsColorPanel, &BirdParams::BodyColor); }

void TAAABirdForm::WingColorPanelClick() { ChooseFlockColour(WingColorPanel, &BirdParams::WingColor); }

// Shows the flock's stored colour, lets the user pick a new one, and stores and applies it to the
// current flock's meshes. A cancelled dialog changes nothing.
void TAAABirdForm::ChooseFlockColour(platform::ColourPanel* panel, uint32_t BirdParams::*field)
{
    if (flight_.Flocks.empty())
        return;
    panel->setColour(Current().*field);
    const auto colour = panel->Choose(services_.dialogs, true);
    if (!colour)
        return;
    Current().*field = *colour;
    flightScene_->ColourFlock(flight_, flight_.CurrentFlock);
    SceneChanged();
}

// Picks an asset file for the current flock. Only the cut file name is stored and shown, and the
// file is looked up later in the program folder.
void TAAABirdForm::AssetDialog(const char* title, const char* filter, const char* extension, QLineEdit* box,
                               std::string BirdParams::*field)
{
    const auto chosen =
        services_.dialogs.openFile({title, filter, ProgramDir(), box->text().toStdString(), extension + 1, {}});
    // A cancel, a missing file, a wrong extension (compared in lower case) or no flocks changes
    // nothing.
    if (!chosen || !FileExists(*chosen) || LowerExtension(*chosen) != extension || flight_.Flocks.empty())
        return;
    const std::string name = CutBirdText(NameOnly(*chosen));
    box->setText(QString::fromStdString(name));
    Current().*field = name;
}

void TAAABirdForm::BirdSongBtnClick()
{
    AssetDialog("Bird Song Files", "Bird Songs (*.wav)|*.wav", ".wav", BirdSongEdit, &BirdParams::SongFile);
}

void TAAABirdForm::BirdTextureBtnClick()
{
    AssetDialog("Bird Texture Files", "Bird Texture (*.bmp)|*.bmp", ".bmp", BirdTextureEdit, &BirdParams::TextureFile);
}

void TAAABirdForm::BirdBodyBtnClick()
{
    AssetDialog("Bird Body Files", "Bird Body (*.3ds)|*.3ds", ".3ds", BirdBodyEdit, &BirdParams::BodyFile);
}

// Toggles the song button. Turning on needs the current flock's song, a .wav in the program
// folder; the button then takes the body colour and plays the song if sound is available.
void TAAABirdForm::BirdSongPanelClick()
{
    if (songOn_) {
        songOn_ = false;
        BirdSongPanel->setColour(ButtonFace);
        return;
    }
    const std::string song = flight_.Flocks.empty() ? std::string() : Current().SongFile;
    const std::string path = ProgramDir() + song;
    if (song.empty() || !FileExists(path) || LowerExtension(path) != ".wav") {
        BirdSongPanel->setColour(ButtonFace);
        songOn_ = false;
        Message("BirdSong File Does NOT Exist!\n" + path);
        return;
    }
    // The button shows as on before the sound check, so it stays on even when no sound can play.
    BirdSongPanel->setColour(BirdsColorPanel->colour());
    songOn_ = true;
    if (!services_.sound.available()) {
        Message("Cannot locate WINMM.DLL or MMSYSTEM.DLL.. no sounds");
        return;
    }
    services_.sound.play(path);
}

// Adds a bird file as a flock and makes it current; its notes are shown under the file name. A
// failed add shows the error and leaves everything as it was.
void TAAABirdForm::AddBirdFile(const std::string& path)
{
    const BirdFileOpenResult result = BirdFileOpen(flight_, path, &services_.dataErrors);
    if (!result.Added) {
        Message(result.Error);
        return;
    }
    if (!result.Notes.empty()) {
        std::string text = NameOnly(path) + ":\n";
        for (const auto& note : result.Notes)
            text += note + "\n";
        Message(text);
    }
    flightScene_->SyncFlock(flight_, flight_.CurrentFlock);
    flightScene_->ColourFlock(flight_, flight_.CurrentFlock);
    SetBirdsData();
}

// Stops any flight, lets the user pick a .brd, and adds it as a flock. Fly is enabled again
// afterwards.
void TAAABirdForm::BirdFileBtnClick()
{
    Freeze();
    const auto chosen = services_.dialogs.openFile(
        {"Bird Files", "Birds (*.brd)|*.brd", ProgramDir(), BirdsNameEdit->text().toStdString(), "brd", {}});
    if (!chosen)
        return;
    // The extension is compared in lower case, so "ROBIN.BRD" is accepted.
    if (!FileExists(*chosen) || LowerExtension(*chosen) != ".brd") {
        Message("file not a .brd");
        return;
    }
    AddBirdFile(*chosen);
    FlyBirdsBtn->setEnabled(true);
    SceneChanged();
}

// Saves the current flock, with the panel's values first copied in, as a bird file with numbers in
// scientific form.
void TAAABirdForm::BirdsSaveBtnClick()
{
    Freeze();
    GetBirdsData();
    const auto chosen = services_.dialogs.saveFile(
        {"Bird Files", "Birds (*.brd)|*.brd", ProgramDir(), BirdsNameEdit->text().toStdString(), "brd", {}});
    if (!chosen || flight_.Flocks.empty())
        return;
    // A name without .brd saves nothing, so the saved files always open again through Open.
    if (LowerExtension(*chosen) != ".brd") {
        Message(NameOnly(*chosen) + " is not a .brd file: nothing was saved");
        return;
    }
    std::string error;
    if (!WriteBirdFile(*chosen, ToBirdFileRecord(Current()), BirdNumberForm::Scientific, &error))
        Message("Cannot save " + *chosen + (error.empty() ? "" : ": " + error));
}

// Writes the current flock's report into the program folder and asks the shell to open it.
void TAAABirdForm::PrintitBtnClick()
{
    Freeze();
    GetBirdsData();
    if (flight_.Flocks.empty())
        return;
    const std::string path = ProgramDir() + BirdReportName;
    std::string error;
    if (!platform::writeFileAtomic(path, FormatBirdReport(Current()), &error)) {
        Message("Cannot write " + path + (error.empty() ? "" : ": " + error));
        return;
    }
    // A report that cannot be opened still stays on disk; only a message is shown.
    if (!services_.shell.open(path, "", ProgramDir(), 1))
        Message(ReportNotOpenedText(path));
}

// Freezes the flight and shows the frenzy window, which picks the flocks the next Fly loads.
void TAAABirdForm::BirdsFrenzyBtnClick()
{
    Freeze();
    app::ShowWindow(context_, "TFrenzyForm");
}

// Freezes, then resets to the single default flock.
void TAAABirdForm::ClearBtnClick()
{
    Freeze();
    SetBirdsDefault();
}

// Freezes and shows the demo window.
void TAAABirdForm::DisplayDemoBtnClick()
{
    Freeze();
    app::ShowWindow(context_, "TAAADemoForm");
}

// Shows the About window; the flight is not frozen.
void TAAABirdForm::AboutBtnClick() { app::ShowWindow(context_, "TAboutBoids"); }

void TAAABirdForm::HelpBtnClick() { OpenHelp(8000); }

// Freezes first, so the run, session and recording are ended before the window closes.
void TAAABirdForm::ExitBtnClick()
{
    Freeze();
    close();
}

// ------------------------------------------------------------ flight states

void TAAABirdForm::SaveStateBtnClick()
{
    // Saves the flight to a text file. Each flock's bird file and the hunter file go beside it,
    // and the message gives the command line that flies on from it.
    const auto chosen = services_.dialogs.saveFile(
        StateRequest("Save Flight State", stateFolder_.empty() ? ProgramDir() : stateFolder_));
    if (!chosen)
        return;
    const std::string& path = *chosen;
    // The folder becomes the next state dialog's start, ending in "/" like ProgramDir(), which has
    // names appended directly.
    stateFolder_ = fs::path(path).parent_path().string() + "/";
    // The state saved is a whole frame's.
    FinishFrame();
    // The flocks' parameters and the hunter go beside the state, so that the
    // command line flies the same birds.
    std::string error;
    std::string flockOptions;
    // One bird file per flock, numbered from 0 to match what LoadStateBtnClick looks for. Any
    // write failure stops the save before the state is written.
    for (int f = 0; f < static_cast<int>(flight_.Flocks.size()); ++f) {
        const std::string brd = FlockFileBeside(path, f);
        if (!WriteBirdFile(brd, ToBirdFileRecord(flight_.Flocks[static_cast<std::size_t>(f)].Params),
                           BirdNumberForm::Scientific, &error)) {
            Message("Cannot save " + brd + (error.empty() ? "" : ": " + error));
            return;
        }
        flockOptions += " --brd " + ShellWord(brd);
    }
    const std::string hunter = HunterFileBeside(path);
    if (!WriteHunterFile(hunter, flight_.TheHunter.Settings, &error)) {
        Message("Cannot save " + hunter + (error.empty() ? "" : ": " + error));
        return;
    }
    // The numbers that follow start again at a seed the state holds: the
    // window flies on with them, and so does whatever reads the state.
    const std::optional<uint32_t> seed = flight_.RestartRandomAtDrawnSeed();
    if (!platform::writeFileAtomic(path, FormatFlightState(flight_, seed), &error)) {
        Message("Cannot save " + path + (error.empty() ? "" : ": " + error));
        return;
    }
    // The options repeat the window's set-up: each flock file, the hunter and, when ticked, the
    // obstacles.
    std::string options = flockOptions + " --hunter " + ShellWord(hunter);
    if (DisplayObstaclesCB->isChecked())
        options += " --obstacles";
    std::string note;
    // One flock weight can go on the command line only when all flocks share it; a shared 0 is
    // left out, and 17 significant digits give the double back exactly.
    const double weight = flight_.Flocks.front().Params.FlockWeight;
    const bool oneWeight = std::all_of(flight_.Flocks.begin(), flight_.Flocks.end(),
                                       [weight](const Flock& flock) { return flock.Params.FlockWeight == weight; });
    if (!oneWeight)
        note = "\nThe flocks' different flock weights cannot be given on the command line.";
    else if (weight != 0.0)
        options += " --flock-weight " + platform::formatGeneral(weight, 17);
    // Frames since this flight began, as on the plot.
    const long frame = frames_ - plotStart_;
    Message("Saved frame " + std::to_string(frame) + " of the flight to " + path +
            ", with the flocks and the hunter beside it.\nThe command line flies on from it:\nvyre-cli flock3d" +
            options + " --state-in " + ShellWord(path) + " --frames N" + note);
}

// Loads a flight state and flies on from it. Flocks come from the bird files beside it, or are the
// current ones when there are none.
void TAAABirdForm::LoadStateBtnClick()
{
    const auto chosen = services_.dialogs.openFile(
        StateRequest("Load Flight State", stateFolder_.empty() ? ProgramDir() : stateFolder_));
    if (!chosen)
        return;
    const std::string& path = *chosen;
    // The read is capped at MaxFlightStateBytes; a larger, missing or unreadable file gives the
    // read problem as text.
    const platform::FileBytes file = platform::readRegularFile(path, MaxFlightStateBytes);
    if (!file.ok()) {
        Message("Cannot load " + path + ": it is " + platform::describeReadProblem(file.problem));
        return;
    }
    const std::string text(file.bytes.begin(), file.bytes.end());
    stateFolder_ = fs::path(path).parent_path().string() + "/";

    // The flocks saved beside the state fly it; without them, the flocks the
    // window has now. Everything is tried on a copy first: a state that does
    // not fit changes nothing.
    platform::Random scratch;
    // The probe draws from its own generator, so trying the state leaves the window's numbers and
    // flight untouched until it fits.
    Flight probe(scratch);
    if (FileExists(FlockFileBeside(path, 0))) {
        // Flock files are read in order from .flock0 and stop at the first number with no file.
        for (int f = 0; FileExists(FlockFileBeside(path, f)); ++f) {
            const BirdFileOpenResult result = BirdFileOpen(probe, FlockFileBeside(path, f), &services_.dataErrors);
            if (!result.Added) {
                Message(result.Error);
                return;
            }
        }
    } else {
        probe.Flocks = flight_.Flocks;
    }
    // Without a hunter file beside the state, the current hunter is kept; its read problems are
    // shown only once the load succeeds.
    probe.TheHunter.Settings = flight_.TheHunter.Settings;
    const std::string hunterPath = HunterFileBeside(path);
    std::vector<std::string> hunterProblems;
    if (FileExists(hunterPath)) {
        const HunterFileRead hunter = ReadHunterFile(hunterPath);
        probe.TheHunter.Settings = hunter.Hunter;
        hunterProblems = hunter.Problems;
    }
    std::string error;
    std::optional<uint32_t> seed;
    // The state is parsed into the probe first; on any error the message names the file and
    // nothing else changes.
    if (!ParseFlightState(text, probe, error, &seed)) {
        Message("Cannot load " + path + ": " + error);
        return;
    }
    // A state without its numbers flies on with the seed box's.
    if (!seed && !seed_->Arm(services_.random))
        return;

    // From here the load commits: the old run is frozen and the bird meshes are cleared before the
    // flight takes the probe's flocks.
    Freeze();
    flightScene_->ClearBirds();
    // The hunter mesh is rebuilt only when its size, colours or texture changed; other hunter
    // settings are copied without it.
    const bool newHunter = probe.TheHunter.Settings.Size != flight_.TheHunter.Settings.Size ||
                           probe.TheHunter.Settings.WingColor != flight_.TheHunter.Settings.WingColor ||
                           probe.TheHunter.Settings.BodyColor != flight_.TheHunter.Settings.BodyColor ||
                           probe.TheHunter.Settings.TextureFile != flight_.TheHunter.Settings.TextureFile;
    flight_.TheHunter.Settings = probe.TheHunter.Settings;
    flight_.Flocks = std::move(probe.Flocks);
    // The current flock stays within range: with 2 flocks a current 4 becomes 1, and with none, -1
    // is raised to 0.
    flight_.CurrentFlock = std::min(flight_.CurrentFlock, static_cast<int>(flight_.Flocks.size()) - 1);
    flight_.CurrentFlock = std::max(flight_.CurrentFlock, 0);
    // The parse is repeated on the real flight, which now holds the same flocks and hunter as the
    // probe.
    ParseFlightState(text, flight_, error); // read once already: it fits
    if (!seed)
        services_.random.reseedFromClock();
    seed_->Started(services_.random);
    // Runs after the settings are copied, so MakeHunterBody sees the loaded texture.
    if (newHunter)
        MakeHunterBody(flight_.TheHunter.Settings);
    if (!hunterProblems.empty()) {
        std::string problems;
        for (const std::string& problem : hunterProblems)
            problems += problem + "\n";
        Message(problems);
    }
    flight_.ObstaclesShown = DisplayObstaclesCB->isChecked();
    ShowWholeFlight();
    SetAttackColour(flight_.HunterActive);
    FlyOn();
}

// ------------------------------------------------------------ window events

void TAAABirdForm::RequestStop()
{
    // The stop request ends the run like Freeze's first steps, without redrawing or resetting the
    // panel, and then passes on to Form.
    StopFrames();
    flight_.DropFrame();
    recorder_->RunEnded();
    flight_.Stopped = true;
    Session().Finish();
    Form::RequestStop();
}

void TAAABirdForm::ReallyClose()
{
    StopFrames();
    flight_.DropFrame();
    recorder_->RunEnded();
    flight_.Stopped = true;
    Session().Finish();
    // Only a real close sets closing_, after the run is stopped.
    closing_ = true;
    Form::ReallyClose();
}

// Stops a run as the window closes, and re-enables Fly for when it is shown again.
void TAAABirdForm::FormClose()
{
    StopFrames();
    flight_.DropFrame();
    recorder_->RunEnded();
    flight_.Stopped = true;
    Session().Finish();
    FlyBirdsBtn->setEnabled(true);
}

void TAAABirdForm::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the window; other keys go to Form.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    Form::keyPressEvent(event);
}

void TAAABirdForm::showEvent(QShowEvent* event)
{
    Form::showEvent(event);
    // Routes widget hints to the third status panel each time the window is shown.
    InstallHintHandler([this](const QString& hint) { statusPanels_[2]->setText(hint); });
}

void TAAABirdForm::resizeEvent(QResizeEvent* event)
{
    Form::resizeEvent(event);
    // A hidden window keeps its extents, since ViewerSize would give only the design size.
    if (!isVisible())
        return;
    int w = 0, h = 0;
    ViewerSize(w, h);
    flight_.Extent.X = std::max(w / divisor_, 1);
    flight_.Extent.Y = std::max(h / divisor_, 1);
}

bool TAAABirdForm::eventFilter(QObject* watched, QEvent* event)
{
    // A release on any held button restarts the frames only if a flight is running, so a stopped
    // flight stays stopped.
    if (event->type() == QEvent::MouseButtonRelease &&
        std::find(heldButtons_.begin(), heldButtons_.end(), watched) != heldButtons_.end() && !flight_.Stopped)
        StartFrames();
    if (watched == GLSceneViewer1) {
        if (event->type() == QEvent::MouseButtonPress) {
            // A press records where a left-drag starts; each move then orbits the camera by the
            // pixels moved since the last event.
            lastMouse_ = static_cast<QMouseEvent*>(event)->position().toPoint();
        } else if (event->type() == QEvent::MouseMove) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->buttons() & Qt::LeftButton) {
                const QPoint at = mouse->position().toPoint();
                // Vertical movement is the first orbit argument, horizontal the second, both as
                // last minus current position.
                GLCamera1->Orbit(lastMouse_.y() - at.y(), lastMouse_.x() - at.x());
                lastMouse_ = at;
                SceneChanged();
            }
        }
    }
    // Events are never swallowed here: after the handling above, every event still goes to Form's
    // filter.
    return Form::eventFilter(watched, event);
}

} // namespace flock3d
