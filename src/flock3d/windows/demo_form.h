#pragma once

// "Position Demo": the bird model alone, with a bar for every component of
// its up and direction vectors and for its pitch and roll angles. Every tenth
// of a second it shows the values the scene holds after normalising them,
// and moves the bars to match.

#include "app/context.h"
#include "platform/qt/form.h"
#include "scene/scene.h"

#include <QPoint>
#include <QTimer>

class QLabel;
class QSlider;

namespace scene {
class Viewer;
}

namespace flock3d {

// The four sky bands of the flock scenes, Z up.
std::vector<scene::SkyBand> FlockSkyBands();

class TAAADemoForm : public platform::Form {
    Q_OBJECT
public:
    TAAADemoForm(app::AppContext& context, platform::FormSpec spec);
    ~TAAADemoForm() override;

    // The display update of Timer1.
    void Timer1Timer();
    void StopBtnClick();
    bool Running() const { return running_; }
    scene::Mesh& Bird() const { return *bird_; }
    scene::Viewer* SceneViewer() const { return viewer_; }

protected:
    void showEvent(QShowEvent* event) override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum Bar { UpX, UpY, UpZ, DirX, DirY, DirZ, Pitch, Roll, Distance, BarCount };
    void BarChange(Bar bar, int position);

    app::AppContext& context_;
    scene::Scene scene_;
    scene::Mesh* bird_ = nullptr;     // GLBirdBody
    scene::Dummy* dummy_ = nullptr;   // GLDummyCube1
    scene::Camera* camera_ = nullptr; // GLCamera1
    scene::Viewer* viewer_ = nullptr;
    QSlider* bars_[BarCount] = {};
    QLabel* barLabels_[BarCount] = {};
    QLabel* display_[8] = {};
    QTimer timer1_;
    bool running_ = false;
    QPoint lastMouse_;
};

} // namespace flock3d
