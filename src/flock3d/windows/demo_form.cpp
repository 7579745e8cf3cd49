/*
 * Builds a demo window holding a sky dome, a bird mesh, a cube the camera aims at and a camera
 * carrying a light, beside a panel of sliders for the bird's up vector, direction, pitch and roll
 * and for the camera's distance. Each slider move goes through BarChange, which sets the model and
 * redraws. A 100 ms timer, started when the window is shown, reads the bird's orientation into
 * eight labels and moves the sliders to match. Dragging with the left button in the viewer orbits
 * the camera; Stop or closing the window halts the timer.
 */
#include "flock3d/windows/demo_form.h"

#include "platform/dialogs.h"
#include "scene/gl/assets.h"
#include "scene/gl/viewer.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>

#include <cmath>

namespace flock3d {

// The four bands cover elevations from 90 down to -90 without gaps, split at 15, 0 and -15, with
// cyan and white meeting in the two bands around the horizon.
std::vector<scene::SkyBand> FlockSkyBands()
{
    const scene::Rgba cyan{0, 1, 1, 1}, white{1, 1, 1, 1};
    return {{15, 90, cyan, {0.22f, 0.69f, 0.87f, 1}, 4},
            {0, 15, white, cyan, 1},
            {-15, 0, cyan, white, 1},
            {-90, -15, {0.196f, 0.196f, 0.8f, 1}, cyan, 2}};
}

namespace {

struct BarSpec {
    const char* name;
    const char* caption;
    int min, max, design;
};
// Row b configures the slider for Bar(b) in the constructor loop, so the rows must stay in the
// enum's order; design is the slider's starting value.
constexpr BarSpec BarSpecs[] = {
    {"UpXTB", "Up X", -100, 100, 0},
    {"UpYTB", "Up Y", -100, 100, 0},
    {"UpZTB", "Up Z", -100, 100, 0},
    {"DirectionXTB", "Direction X", -100, 100, 0},
    {"DirectionYTB", "Direction Y", -100, 100, 0},
    {"DirectionZTB", "Direction Z", -100, 100, 0},
    {"PitchAngle", "Pitch", -180, 180, 0},
    {"RollAngle", "Roll", -180, 180, 0},
    {"DistanceBar", "Zoomer", 1, 400, 5},
};
// The display labels, in the order of the update.
constexpr const char* DisplayNames[8] = {"UpXValue",  "UpYValue",  "UpZValue",  "PitchValue",
                                         "RollValue", "DirXValue", "DirYValue", "DirZValue"};
// Formats pair by index with DisplayNames and with the values array in Timer1Timer: up, then pitch
// and roll, then direction.
constexpr const char* DisplayFormats[8] = {"%.4f Up X", "%.4f Up Y",  "%.4f Up Z",  "%.4f Pitch",
                                           "%.4f Roll", "%.4f Dir X", "%.4f Dir Y", "%.4f Dir Z"};

int RoundToBar(double v) { return static_cast<int>(std::nearbyint(v)); }

} // namespace

TAAADemoForm::TAAADemoForm(app::AppContext& context, platform::FormSpec spec)
    : Form(std::move(spec), context.services),
      context_(context)
{
    auto& sky = scene_.root.Add<scene::SkyDome>();
    sky.name = "GLSkyDome1";
    sky.bands = FlockSkyBands();
    dummy_ = &scene_.root.Add<scene::Dummy>();
    dummy_->name = "GLDummyCube1";
    dummy_->cubeSize = 4;
    dummy_->showCube = true;
    bird_ = &scene_.root.Add<scene::Mesh>();
    bird_->name = "GLBirdBody";
    bird_->FaceModel({0, 1, 0}, {0, 0, 1});
    bird_->SetOrientation({0, 1, 0}, {0, 0, 1});
    bird_->scale = {2, 2, 2};
    bird_->material.front.diffuse = {0.8f, 0.1f, 0.1f, 1};
    bird_->material.front.ambient = {0.16f, 0.02f, 0.02f, 1};
    bird_->material.back.diffuse = {0.9f, 0.8f, 0.2f, 1};
    bird_->material.back.ambient = {0.18f, 0.16f, 0.04f, 1};
    camera_ = &scene_.root.Add<scene::Camera>();
    camera_->name = "GLCamera1";
    camera_->depthOfView = 500;
    camera_->focalLength = 50;
    camera_->target = dummy_;
    camera_->position = {-11, 0, 0};
    camera_->SetOrientation({1, 0, 0}, {0, 0, 1});
    // The light is added under the camera, and the scene is told which light to use.
    auto& light = camera_->Add<scene::Light>();
    light.name = "GLLightSource1";
    light.ambient = {0.4f, 0.4f, 0.4f, 1};
    scene_.light = &light;

    auto* body = new QWidget(this);
    auto* row = new QHBoxLayout(body);
    auto* panel = new QWidget(body);
    auto* grid = new QGridLayout(panel);
    for (int b = 0; b < BarCount; ++b) {
        const BarSpec& spec = BarSpecs[b];
        grid->addWidget(new QLabel(spec.caption, panel), b, 0);
        auto* bar = new QSlider(Qt::Horizontal, panel);
        bar->setObjectName(spec.name);
        bar->setRange(spec.min, spec.max);
        bar->setValue(spec.design);
        bar->setMinimumWidth(140);
        if (b == Distance)
            SetHint(bar, "Zoomer");
        auto* label = new QLabel(QString::number(spec.design), panel);
        label->setObjectName(QString(spec.name) + "Label");
        label->setMinimumWidth(32);
        grid->addWidget(bar, b, 1);
        grid->addWidget(label, b, 2);
        bars_[b] = bar;
        barLabels_[b] = label;
        // b is captured by value, so each slider reports its own Bar.
        connect(bar, &QSlider::valueChanged, this, [this, b](int position) { BarChange(Bar(b), position); });
    }
    // The eight read-out labels take rows BarCount to BarCount+7 across all three columns; Stop
    // comes after them, and the stretch row below keeps everything at the top.
    for (int i = 0; i < 8; ++i) {
        display_[i] = new QLabel(panel);
        display_[i]->setObjectName(DisplayNames[i]);
        grid->addWidget(display_[i], BarCount + i, 0, 1, 3);
    }
    auto* stop = new QPushButton("Stop", panel);
    stop->setObjectName("StopBtn");
    connect(stop, &QPushButton::clicked, this, [this] { StopBtnClick(); });
    grid->addWidget(stop, BarCount + 8, 0, 1, 3);
    grid->setRowStretch(BarCount + 9, 1);
    row->addWidget(panel);

    viewer_ = new scene::Viewer(scene_, *camera_, body);
    viewer_->setObjectName("GLSceneViewer1");
    // Mouse presses and moves on the viewer now reach eventFilter first.
    viewer_->installEventFilter(this);
    row->addWidget(viewer_, 1);
    setCentralWidget(body);
    resize(760, 520);

    // The interval is set here, but the timer only starts in showEvent.
    timer1_.setInterval(100);
    connect(&timer1_, &QTimer::timeout, this, [this] { Timer1Timer(); });

    // The bird model: without it the window shows an empty sky and the
    // program goes on.
    const std::string path = context_.options.settings.ProgramDir + "Plumex.3ds";
    // On failure the mesh keeps no model data and only an error message is shown.
    if (auto mesh = scene::LoadMesh(path))
        bird_->data = mesh;
    else
        services_.dialogs.show(platform::MessageKind::Error, "Plumex.3ds file is missing");
}

TAAADemoForm::~TAAADemoForm() = default;

void TAAADemoForm::BarChange(Bar bar, int position)
{
    barLabels_[bar]->setText(QString::number(position));
    // Sliders give hundredths: position 35 sets a component to 0.35.
    const double v = position / 100.0;
    switch (bar) {
    case UpX:
    case UpY:
    case UpZ: {
        scene::Vec3 up = bird_->Up();
        (&up.x)[bar - UpX] = v;
        bird_->SetUp(up); // a zero or parallel up is refused
        break;
    }
    case DirX:
    case DirY:
    case DirZ: {
        scene::Vec3 d = bird_->Direction();
        (&d.x)[bar - DirX] = v;
        bird_->SetDirection(d);
        break;
    }
    // Pitch and roll take the raw position, -180 to 180, with no division by 100.
    case Pitch: bird_->SetPitchAngle(position); break;
    case Roll: bird_->SetRollAngle(position); break;
    case Distance: {
        const double d = camera_->DistanceToTarget();
        // The check avoids dividing by zero; otherwise the position vector is scaled by
        // position/d, so with d 10 and position 20 it doubles.
        if (d > 0)
            camera_->position = camera_->position * (position / d);
        break;
    }
    // Present only so the switch names every enum value.
    case BarCount: break;
    }
    viewer_->update();
}

void TAAADemoForm::Timer1Timer()
{
    // Ticks do nothing until the window is shown or after Stop.
    if (!running_)
        return;
    const scene::Vec3 up = bird_->Up(), dir = bird_->Direction();
    const double values[8] = {up.x, up.y, up.z, bird_->PitchAngle(), bird_->RollAngle(), dir.x, dir.y, dir.z};
    for (int i = 0; i < 8; ++i)
        display_[i]->setText(QString::asprintf(DisplayFormats[i], values[i]));
    // The bars follow; each move sets the model again from the rounded value.
    bars_[UpX]->setValue(RoundToBar(up.x * 100));
    bars_[UpY]->setValue(RoundToBar(up.y * 100));
    bars_[UpZ]->setValue(RoundToBar(up.z * 100));
    bars_[DirX]->setValue(RoundToBar(dir.x * 100));
    bars_[DirY]->setValue(RoundToBar(dir.y * 100));
    bars_[DirZ]->setValue(RoundToBar(dir.z * 100));
    bars_[Pitch]->setValue(RoundToBar(bird_->PitchAngle()));
    bars_[Roll]->setValue(RoundToBar(bird_->RollAngle()));
}

void TAAADemoForm::StopBtnClick()
{
    // running_ is cleared first so any tick that still arrives returns at once.
    running_ = false;
    timer1_.stop();
    close();
}

void TAAADemoForm::showEvent(QShowEvent* event)
{
    Form::showEvent(event);
    running_ = true;
    timer1_.start();
    // Without this call the labels would stay empty until the first tick, 100 ms later.
    Timer1Timer(); // the labels hold values at once
}

void TAAADemoForm::FormClose()
{
    timer1_.stop();
    running_ = false;
}

bool TAAADemoForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewer_) {
        if (event->type() == QEvent::MouseButtonPress) {
            // A press only records the point; returning true keeps it from the viewer.
            lastMouse_ = static_cast<QMouseEvent*>(event)->position().toPoint();
            return true;
        }
        if (event->type() == QEvent::MouseMove) {
            auto* e = static_cast<QMouseEvent*>(event);
            const QPoint at = e->position().toPoint();
            if (e->buttons() & Qt::LeftButton) {
                // Vertical movement is passed first and horizontal second; moving 10 px right
                // passes -10.
                camera_->Orbit(lastMouse_.y() - at.y(), lastMouse_.x() - at.x());
                viewer_->update();
            }
            // Updated on every move, with or without a button, so a drag starts from the latest
            // point.
            lastMouse_ = at;
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

} // namespace flock3d
