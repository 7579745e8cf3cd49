/*
 * Builds and runs the tree walk. The constructor builds the scene graph first, then the widgets
 * and the viewer that draws it, then loads the templates' media and places one tree of each kind.
 * While the window is shown, the cadencer calls GLCadencer1Progress once a frame. Key events
 * caught on the viewer by eventFilter, or on the form itself, feed a FrameKeys that each frame
 * reads and drains, and mouse moves drive the mouse look. Every tree is a copy of one of two
 * hidden templates under the trees node, and clearing keeps both templates.
 */
#include "scenes/windows/tree_form.h"

#include "platform/dialogs.h"
#include "platform/random.h"
#include "scene/gl/assets.h"
#include "scene/gl/cadencer.h"
#include "scene/gl/viewer.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <cmath>
#include <set>

namespace scenes {

namespace {

// Media files, relative to the current folder (the program folder).
constexpr const char* MeshFile = "media/mushroom.3ds";
constexpr const char* SpriteFile = "media/xtree0.bmp";
constexpr const char* GroundFile = "media/clover.jpg";

QLabel* MakeLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

TATreeForm::TATreeForm(app::AppContext& context, platform::FormSpec spec)
    : Form(std::move(spec), context.services),
      context_(context)
{
    setWindowTitle("ATreeForm");
    // The scene comes first, because the viewer below is built on scene_ and *camera2_ and the
    // handlers use the nodes it sets.
    BuildScene();

    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout();
    top->setContentsMargins(6, 2, 6, 2);
    f7Label_ = MakeLabel("F7 Third Person", "F7Label", body);
    f8Label_ = MakeLabel("F8 First Person", "F8Label", body);
    top->addWidget(f7Label_);
    top->addWidget(f8Label_);
    top->addWidget(MakeLabel("Move with arrow keys, strafe with CTRL, run with SHIFT", "MoveLabel", body));
    mouseLookCB_ = new QCheckBox("Mouse Look", body);
    mouseLookCB_->setObjectName("MouseLookCB");
    // Kept out of focus so the arrow keys still reach the viewer.
    mouseLookCB_->setFocusPolicy(Qt::NoFocus);
    top->addWidget(mouseLookCB_);
    top->addStretch(1);
    column->addLayout(top);

    auto* row = new QHBoxLayout();
    auto* panel = new QWidget(body);
    panel->setObjectName("ButtonPanel");
    auto* buttons = new QVBoxLayout(panel);
    auto button = [&](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, panel);
        b->setObjectName(name);
        b->setFocusPolicy(Qt::NoFocus); // the arrow keys belong to the walker
        buttons->addWidget(b);
        return b;
    };
    connect(button("Add 5 Sprite Trees", "AddSpriteTreesBtn"), &QPushButton::clicked, this,
            [this] { AddSpriteTrees(5); });
    connect(button("Tree Image", "TreeImageBtn"), &QPushButton::clicked, this, [this] { TreeImageClick(); });
    connect(button("Add 5 3D Object Trees", "AddObjectTreesBtn"), &QPushButton::clicked, this,
            [this] { AddObjectTrees(5); });
    connect(button("Clear All Trees", "ClearAllTreesBtn"), &QPushButton::clicked, this, [this] { ClearAllTrees(); });
    tree3dLabel_ = MakeLabel("0 3ds Tree", "Tree3dLabel", panel);
    treeSpriteLabel_ = MakeLabel("0 Sprite Tree", "TreeSpriteLabel", panel);
    buttons->addWidget(tree3dLabel_);
    buttons->addWidget(treeSpriteLabel_);
    buttons->addStretch(1);
    connect(button("Exit Quit Close", "ExitBtn"), &QPushButton::clicked, this, [this] { close(); });
    // Uses 9900, the same help context this window is given in the window table.
    connect(button("Help", "HelpBtn"), &QPushButton::clicked, this, [this] { OpenHelp(9900); });
    row->addWidget(panel);

    viewer_ = new scene::Viewer(scene_, *camera2_, body);
    viewer_->setObjectName("GLSceneViewer1");
    viewer_->setMouseTracking(true);
    // Strong focus lets the viewer take keys. The filter installed next intercepts them before the
    // viewer acts on them.
    viewer_->setFocusPolicy(Qt::StrongFocus);
    viewer_->installEventFilter(this);
    row->addWidget(viewer_, 1);
    column->addLayout(row, 1);
    setCentralWidget(body);
    resize(760, 520);

    cadencer_ = new scene::Cadencer(this);
    cadencer_->SetSleep(0);
    // Each cadencer tick becomes one frame of the walk; the second value is ignored.
    connect(cadencer_, &scene::Cadencer::Progress, this, [this](double delta, double) { GLCadencer1Progress(delta); });
    // Reports once a second. Timer1Timer resets the viewer's frame count after each report.
    timer1_.setInterval(1000);
    connect(&timer1_, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // Toggling, by a click or by the A and D keys, switches the mouse look and forgets the last
    // mouse point. The first move after that only records a point instead of turning by a stale
    // difference.
    connect(mouseLookCB_, &QCheckBox::toggled, this, [this](bool on) {
        mouseLook_->active = on;
        haveMouse_ = false;
    });

    // Creation: the templates' media, one tree of each kind, the ground.
    std::string error;
    // The mesh loads before AddObjectTrees(1), so the first copy takes its model. On failure an
    // error is shown and the template gets no data.
    if (auto mesh = scene::LoadMesh(MeshFile, &error)) {
        mesh->InvertNormals();
        freeForm_->data = mesh;
    } else {
        services_.dialogs.show(platform::MessageKind::Error, error);
    }
    if (auto picture = scene::LoadPicture(SpriteFile, &error))
        SetTemplateTexture(picture);
    else
        services_.dialogs.show(platform::MessageKind::Error, error);
    // One tree of each kind, added after both templates have been given their media.
    AddObjectTrees(1);
    AddSpriteTrees(1);
    if (auto ground = scene::LoadPicture(GroundFile, &error))
        disk1_->material.texture = ground;
    else
        services_.dialogs.show(platform::MessageKind::Error, error);
    // Starts in first person, which also hides the body and sets the label fonts. It needs the
    // viewer and labels made above.
    UseCamera(false);
}

TATreeForm::~TATreeForm() = default;

// Builds the node tree: sky and ground, the light, the walker with its two cameras and body, and
// the trees node holding the two hidden templates.
void TATreeForm::BuildScene()
{
    scene_.background = {0.6f, 0.7f, 0.9f, 1};
    auto& sky = scene_.root.Add<scene::SkyDome>();
    sky.name = "SkyDome1";
    sky.zenith = {0, 1, 0};
    const scene::Rgba white{1, 1, 1, 1}, haze = scene::FromBytes(150, 165, 215), top = scene::FromBytes(35, 35, 142);
    sky.bands = {{0, 15, white, haze, 1},
                 {15, 90, haze, top, 4},
                 {-15, 0, scene::FromBytes(39, 163, 39), scene::FromBytes(0, 128, 0), 1}};

    // A ground disk of radius 80. Trees are placed within about 45 of the origin on x and z, so
    // they stand on it.
    disk1_ = &scene_.root.Add<scene::Disk>();
    disk1_->name = "Disk1";
    disk1_->outerRadius = 80;
    disk1_->slices = 7;
    disk1_->loops = 1;
    disk1_->textureRepeat = 16;
    disk1_->SetOrientation({0, 1, 0}, {0, 0, 1}); // facing up
    disk1_->material.SetColour({1, 1, 1, 1});
    disk1_->material.linearMinification = true;

    auto& light = scene_.root.Add<scene::Light>();
    light.name = "GLLightSource2";
    light.position = {60, 180, 0};
    light.ambient = {0.9f, 0.9f, 0.9f, 1};
    // Set as the scene's light, in place of the default white light at the camera.
    scene_.light = &light;

    walker_ = &scene_.root.Add<scene::Dummy>();
    walker_->name = "DummyCube2";
    walker_->position = {0, 1, 0};
    // First-person camera, half a unit above the walker, so it moves and turns with it.
    camera2_ = &walker_->Add<scene::Camera>();
    camera2_->name = "GLCamera2";
    camera2_->position = {0, 0.5, 0};
    camera2_->focalLength = 100;
    camera2_->depthOfView = 500;
    // The walker's body, seen from the third-person camera.
    auto& body = walker_->Add<scene::Sphere>();
    body.name = "Actor1";
    // Hidden until UseCamera chooses third person.
    body.radius = 0.5;
    body.visible = false;
    body.material.SetColour(scene::FromBytes(200, 60, 40));
    actor1_ = &body;
    walker_->Add<scene::Dummy>().name = "Actor2";
    auto& dummy3 = walker_->Add<scene::Dummy>();
    dummy3.name = "DummyCube3";
    // Third-person camera at (0, 3, -20) in a node under the walker, aimed at the walker, so it
    // follows at that offset.
    camera1_ = &dummy3.Add<scene::Camera>();
    camera1_->name = "GLCamera1";
    camera1_->position = {0, 3, -20};
    camera1_->target = walker_;
    camera1_->focalLength = 200;
    camera1_->depthOfView = 1000;

    trees_ = &scene_.root.Add<scene::Dummy>();
    trees_->name = "DummyCube1";
    // Hidden template for the mesh trees. AddObjectTrees copies its model, material, orientation,
    // scale and position, and ClearAllTrees keeps it.
    freeForm_ = &trees_->Add<scene::Mesh>();
    freeForm_->name = "FreeForm";
    freeForm_->visible = false;
    freeForm_->position = {1, 1, 0};
    freeForm_->scale = {0.02, 0.025, 0.028};
    freeForm_->material.SetColour(scene::FromBytes(227, 120, 51));
    // Hidden template for the sprite trees, copied and kept in the same way.
    sprite1_ = &trees_->Add<scene::Sprite>();
    sprite1_->name = "GLSprite1";
    sprite1_->visible = false;
    sprite1_->width = 3;
    sprite1_->height = 6;

    // The navigator moves and turns the whole walker about the y axis, carrying both cameras with
    // it. Mouse look turns through the navigator and the first-person camera.
    navigator_ = std::make_unique<scene::Navigator>(*walker_, scene::Vec3{0, 1, 0});
    mouseLook_ = std::make_unique<scene::MouseLook>(*navigator_, *camera2_);
    mouseLook_->speed = 20;
}

// Gives the sprite template a texture whose black texels are see-through. It is drawn without
// writing depth, so transparent parts don't hide what lies behind them.
void TATreeForm::SetTemplateTexture(std::shared_ptr<const scene::Picture> picture)
{
    auto& m = sprite1_->material;
    m.texture = std::move(picture);
    m.blending = scene::Blending::Transparent;
    m.textureReplace = true;
    m.blackTransparent = true;
    m.depthWrite = false;
}

void TATreeForm::UpdateLabels()
{
    tree3dLabel_->setText(QString("%1 3ds Trees").arg(objectTrees_));
    treeSpriteLabel_->setText(QString("%1 Sprite Trees").arg(spriteTrees_));
}

// Adds n copies of the mesh template. For each tree, s = 1 plus a random fraction scales the
// template: s = 1.5 gives scale (0.03, 0.0375, 0.042). The height also grows with s, by 0.8 * s.
void TATreeForm::AddObjectTrees(int n)
{
    auto& random = services_.random;
    for (int i = 0; i < n; ++i) {
        auto& tree = trees_->Add<scene::Mesh>();
        tree.CopyModelFrom(*freeForm_);
        tree.material = freeForm_->material;
        tree.SetOrientation(freeForm_->Direction(), freeForm_->Up());
        tree.visible = true;
        // Random draws per tree, in order: fraction, x, z, turn.
        const double s = 1 + random.fraction();
        tree.scale = freeForm_->scale * s;
        // The draw is shifted down by 45 so trees spread to both sides of the origin; a draw of 10
        // gives -35.
        const int x = random.next(90) - 45;
        const int z = random.next(90) - 45;
        tree.position = {double(x), 0.8 * s + freeForm_->position.z, double(z)};
        // Each tree is turned about its own stem by a random angle.
        tree.Turn(random.next(360));
    }
    // The counts are kept by hand rather than by counting children, and they feed the labels.
    objectTrees_ += n;
    UpdateLabels();
}

// Adds n sprite copies placed like the mesh trees, but without a turn, so each tree takes three
// draws.
void TATreeForm::AddSpriteTrees(int n)
{
    auto& random = services_.random;
    for (int i = 0; i < n; ++i) {
        auto& tree = trees_->Add<scene::Sprite>();
        tree.CopyPlacementFrom(*sprite1_);
        tree.visible = true;
        const double s = 1 + random.fraction();
        tree.scale = sprite1_->scale * s;
        const int x = random.next(90) - 45;
        const int z = random.next(90) - 45;
        tree.position = {double(x), 0.8 * s + sprite1_->position.z, double(z)};
        // A square whose size follows s: for s = 1.5, cos(4.5) + 2 is about 1.79.
        tree.width = tree.height = std::cos(3 * s) + 2;
    }
    spriteTrees_ += n;
    UpdateLabels();
}

// Removes every child of the trees node except the two templates, and zeroes both counts.
void TATreeForm::ClearAllTrees()
{
    // The children are gathered first so that Remove doesn't change the children list while it is
    // being walked.
    std::vector<const scene::Node*> added;
    for (const auto& child : trees_->Children())
        if (child.get() != freeForm_ && child.get() != sprite1_)
            added.push_back(child.get());
    for (const scene::Node* tree : added)
        trees_->Remove(tree);
    objectTrees_ = spriteTrees_ = 0;
    UpdateLabels();
    // Asks the viewer to redraw so the removed trees vanish.
    viewer_->update();
}

void TATreeForm::TreeImageClick()
{
    platform::FileRequest request;
    request.title = "Tree Image";
    request.filter = "Pictures|*.bmp;*.jpg;*.jpeg;*.png";
    request.folder = context_.options.settings.ProgramDir;
    const auto chosen = services_.dialogs.openFile(request);
    // A cancelled dialog or an empty name keeps the current texture.
    if (!chosen || chosen->empty())
        return;
    std::string error;
    if (auto picture = scene::LoadPicture(*chosen, &error))
        SetTemplateTexture(picture);
    else
        services_.dialogs.show(platform::MessageKind::Error, error);
}

bool TATreeForm::MouseLookOn() const { return mouseLookCB_->isChecked(); }

// Shows the scene through camera1_ for third person or camera2_ for first person. The body is
// shown only in third person, and the label of the active key is bolded.
void TATreeForm::UseCamera(bool thirdPerson)
{
    thirdPerson_ = thirdPerson;
    viewer_->SetCamera(thirdPerson ? *camera1_ : *camera2_);
    actor1_->visible = thirdPerson;
    // Both fonts start from the label's own font and differ only in boldness.
    QFont bold = f7Label_->font(), normal = f7Label_->font();
    bold.setBold(true);
    normal.setBold(false);
    f7Label_->setFont(thirdPerson ? bold : normal);
    f8Label_->setFont(thirdPerson ? normal : bold);
}

// Runs one frame. Keys are read once from FrameKeys, so a key tapped between frames still acts
// this frame.
void TATreeForm::GLCadencer1Progress(double seconds)
{
    const std::set<int> keys = keys_.TakeFrame();
    const auto down = [&keys](int key) { return keys.count(key) != 0; };
    // Escape forgets all keys before closing, so none stays held into the next showing.
    if (down(Qt::Key_Escape)) {
        keys_.Clear();
        close();
        return;
    }
    // A and D only set the check box; its toggled handler switches the mouse look.
    if (down(Qt::Key_A))
        mouseLookCB_->setChecked(true);
    if (down(Qt::Key_D))
        mouseLookCB_->setChecked(false);
    if (down(Qt::Key_F7))
        UseCamera(true);
    if (down(Qt::Key_F8))
        UseCamera(false);
    // Shift doubles every move and turn, and Ctrl turns Left and Right into strafing. With Shift
    // held in a 0.5-second frame, u = 1, so Up moves 6 and Left turns by 60, or strafes by 6 with
    // Ctrl.
    const double factor = down(Qt::Key_Shift) ? 2 : 1;
    const double u = seconds * factor;
    const bool strafe = down(Qt::Key_Control);
    if (down(Qt::Key_Up))
        navigator_->MoveForward(6 * u);
    // Up and Down held together cancel out.
    if (down(Qt::Key_Down))
        navigator_->MoveForward(-6 * u);
    if (down(Qt::Key_Left)) {
        if (strafe)
            navigator_->StrafeHorizontal(-6 * u);
        else
            navigator_->TurnHorizontal(-60 * u);
    }
    if (down(Qt::Key_Right)) {
        if (strafe)
            navigator_->StrafeHorizontal(6 * u);
        else
            navigator_->TurnHorizontal(60 * u);
    }
    // Redraws after every frame, whether or not anything moved.
    viewer_->update();
}

// Puts the frame rate in the title and restarts the count for the next second.
void TATreeForm::Timer1Timer()
{
    setWindowTitle(QString::asprintf("%.2f FPS", viewer_->FramesPerSecond()));
    viewer_->ResetFrameCount();
}

// The ticker and the frame-rate timer run only while the window is shown. The viewer takes focus
// so keys reach the filter at once.
void TATreeForm::showEvent(QShowEvent* event)
{
    Form::showEvent(event);
    timer1_.start();
    cadencer_->SetEnabled(true);
    viewer_->setFocus();
}

// Stops the ticker and timer and forgets held keys, so a key released while the window is closed
// isn't stuck on return.
void TATreeForm::FormClose()
{
    timer1_.stop();
    cadencer_->SetEnabled(false);
    keys_.Clear();
}

// Sends key events from both the filter and the form's own handlers into FrameKeys.
void TATreeForm::KeyEvent(int key, bool down)
{
    if (down)
        keys_.Press(key);
    else
        keys_.Release(key);
}

void TATreeForm::keyPressEvent(QKeyEvent* event)
{
    // Auto-repeats are dropped, since FrameKeys already counts a held key every frame until it is
    // released.
    if (!event->isAutoRepeat())
        KeyEvent(event->key(), true);
    Form::keyPressEvent(event);
}

void TATreeForm::keyReleaseEvent(QKeyEvent* event)
{
    if (!event->isAutoRepeat())
        KeyEvent(event->key(), false);
    Form::keyReleaseEvent(event);
}

// Takes the viewer's key events before the viewer does, except F1, which is let through. Mouse
// moves become mouse-look turns by the change since the last point.
bool TATreeForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewer_) {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto* e = static_cast<QKeyEvent*>(event);
            if (e->key() == Qt::Key_F1)
                return false;
            if (!e->isAutoRepeat())
                KeyEvent(e->key(), event->type() == QEvent::KeyPress);
            // Consumed, so the viewer itself never acts on these keys.
            return true;
        }
        if (event->type() == QEvent::MouseMove) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            // The first move after a reset only records the point. Later moves turn by the
            // difference: from (100, 50) to (110, 47) gives (10, -3).
            if (haveMouse_ && MouseLookOn())
                mouseLook_->Apply(at.x() - lastMouse_.x(), at.y() - lastMouse_.y());
            lastMouse_ = at;
            haveMouse_ = true;
            // Returning false passes the move on to the viewer as well.
            return false;
        }
    }
    return Form::eventFilter(watched, event);
}

} // namespace scenes
