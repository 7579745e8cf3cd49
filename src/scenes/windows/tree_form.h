#pragma once

// "ATreeForm": a walk through a small scene of trees under a sky dome. The
// walker moves with the arrow keys (Ctrl strafes, Shift runs) or looks about
// with the mouse; trees come in batches of five, as copies of a mesh or as
// camera-facing sprites. A frame ticker drives it while it is shown.

#include "app/context.h"
#include "platform/qt/form.h"
#include "scene/navigator.h"
#include "scene/scene.h"
#include "scenes/frame_keys.h"

#include <QPoint>
#include <QTimer>

#include <memory>
#include <string>

class QCheckBox;
class QLabel;

namespace scene {
class Cadencer;
class Viewer;
} // namespace scene

namespace scenes {

class TATreeForm : public platform::Form {
    Q_OBJECT
public:
    TATreeForm(app::AppContext& context, platform::FormSpec spec);
    ~TATreeForm() override;

    int ObjectTrees() const { return objectTrees_; }
    int SpriteTrees() const { return spriteTrees_; }
    scene::Viewer* SceneViewer() const { return viewer_; }
    scene::Node& Walker() const { return *walker_; }
    scene::Node& Trees() const { return *trees_; }
    bool MouseLookOn() const;
    bool ThirdPerson() const { return thirdPerson_; }

    void AddObjectTrees(int n);
    void AddSpriteTrees(int n);
    void ClearAllTrees();
    void TreeImageClick();
    // One frame of `seconds` with the keys held now and those tapped since
    // the last frame.
    void GLCadencer1Progress(double seconds);
    // The frame-rate report.
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildScene();
    void UpdateLabels();
    void SetTemplateTexture(std::shared_ptr<const scene::Picture> picture);
    void UseCamera(bool thirdPerson);
    void KeyEvent(int key, bool down);

    app::AppContext& context_;
    scene::Scene scene_;
    scene::Node* walker_ = nullptr;    // DummyCube2
    scene::Camera* camera2_ = nullptr; // first person
    scene::Camera* camera1_ = nullptr; // third person
    scene::Node* actor1_ = nullptr;
    scene::Node* trees_ = nullptr; // DummyCube1
    scene::Mesh* freeForm_ = nullptr;
    scene::Sprite* sprite1_ = nullptr;
    scene::Disk* disk1_ = nullptr;
    std::unique_ptr<scene::Navigator> navigator_;
    std::unique_ptr<scene::MouseLook> mouseLook_;
    scene::Viewer* viewer_ = nullptr;
    scene::Cadencer* cadencer_ = nullptr;
    QTimer timer1_;
    QCheckBox* mouseLookCB_ = nullptr;
    QLabel* tree3dLabel_ = nullptr;
    QLabel* treeSpriteLabel_ = nullptr;
    QLabel* f7Label_ = nullptr;
    QLabel* f8Label_ = nullptr;
    int objectTrees_ = 0;
    int spriteTrees_ = 0;
    bool thirdPerson_ = false;
    FrameKeys keys_; // Shift and Ctrl among them
    QPoint lastMouse_;
    bool haveMouse_ = false;
};

} // namespace scenes
