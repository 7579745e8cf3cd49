#pragma once

#include "app/context.h"
#include "flock3d/flight.h"
#include "flock3d/flight_scene.h"
#include "flock3d/frame_cadence.h"
#include "platform/clock.h"
#include "platform/colour.h"
#include "platform/qt/colour_panel.h"
#include "platform/qt/film_recorder.h"
#include "platform/qt/form.h"
#include "platform/qt/plot_panel.h"
#include "platform/qt/seed_box.h"
#include "scene/camera.h"
#include "scene/scene.h"

#include <QPointer>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;

namespace scene {
class Cadencer;
class Mesh;
class Sphere;
class Dummy;
class Viewer;
struct MeshData;
} // namespace scene

namespace flock3d {

// "Birds 3D": the 3-D flock in an OpenGL scene. The window moves values
// between its controls and the current flock's parameters, starts, freezes
// and steps the flight (flock3d/flight.h owns every rule); its FlightScene
// mirrors the flight into the scene the viewer draws.
class TAAABirdForm : public platform::Form {
    Q_OBJECT
public:
    TAAABirdForm(app::AppContext& context, platform::FormSpec spec);
    ~TAAABirdForm() override;

    void RequestStop() override;
    void ReallyClose() override;

    const Flight& Engine() const { return flight_; }
    scene::Viewer* Viewer() const { return GLSceneViewer1; }
    bool Stopped() const { return flight_.Stopped; }
    // Frames stepped since the window was created.
    long FramesRun() const { return frames_; }
    // Pictures the viewer drew since the window was created.
    long FramesDrawn() const { return drawn_; }
    // The Record toggle: films what the viewer shows.
    platform::FilmRecorder* Recorder() const { return recorder_; }

    // Handlers, named as the program names them.
    void FlyBirdsBtnClick();
    void CancelFlightBtnClick();
    void DoFranticBtnClick();
    void AttackBtnClick();
    void BirdsBtnClick();
    void FlockUpBtnClick();
    void FlockDownBtnClick();
    void BirdFollowerCBClick();
    void BirdFollowerUpBtnClick();
    void BirdFollowerDownBtnClick();
    void DistanceBarChange();
    void CadencerTBChange();
    void FlyingAreaSizeTBChange();
    void Bird2dCBClick();
    void AxisCBClick();
    void BirdsColorPanelClick();
    void WingColorPanelClick();
    void BirdSongBtnClick();
    void BirdTextureBtnClick();
    void BirdBodyBtnClick();
    void BirdSongPanelClick();
    void BirdFileBtnClick();
    void BirdsSaveBtnClick();
    void PrintitBtnClick();
    void BirdsFrenzyBtnClick();
    void ClearBtnClick();
    void DisplayDemoBtnClick();
    void AboutBtnClick();
    void HelpBtnClick();
    void ExitBtnClick();
    void SaveStateBtnClick();
    void LoadStateBtnClick();
    void GLCadencer1Progress();
    void Timer1Timer();
    void BarChange(BirdControl control);

protected:
    void FormClose() override;
    void keyPressEvent(class QKeyEvent* event) override;
    void showEvent(class QShowEvent* event) override;
    void resizeEvent(class QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildScene();
    void BuildPanel(QWidget* panel);
    void SetBirdsDefault();
    void GetBirdsData();
    void SetBirdsData();
    void Freeze();
    // The flight as the viewer shows it, and flying on from there.
    void ShowWholeFlight();
    void FlyOn();
    void MakeHunterBody(const HunterFile& hunter);
    // A frame is whole: the scene and the plot follow it; the picture and
    // the texts wait for ShowFrame.
    void FrameDone(const FrameReport& report);
    // Draws the last whole frame now, with its texts and the plot.
    void ShowFrame();
    // Makes the frame begun whole at once (before its state is saved).
    void FinishFrame();
    // The camera or the scene changed: drawn at once, or with the next
    // picture of a flight.
    void SceneChanged();
    void StopFrames();
    void StartFrames();
    void FollowBird();
    void SetAttackColour(bool active);
    // The current flock's body or wing colour from the colour dialog.
    void ChooseFlockColour(platform::ColourPanel* panel, uint32_t BirdParams::*field);
    void BirdsMakerWithMeshes(int flock, int count);
    void AddBirdFile(const std::string& path);
    std::shared_ptr<const scene::MeshData> Model(const std::string& fileName);
    void AssetDialog(const char* title, const char* filter, const char* extension, QLineEdit* box,
                     std::string BirdParams::*field);
    std::string ProgramDir() const;
    void Message(const std::string& text);
    void ViewerSize(int& width, int& height) const;
    BirdParams& Current();

    app::AppContext& context_;
    Flight flight_;
    long frames_ = 0;
    long drawn_ = 0;
    // Frames are made in slices of about this long, so the window answers
    // between them however long a frame takes; pictures come at the
    // cadence's rate, of whole frames only.
    static constexpr int SliceMs = 12;
    platform::SteadyClock frameClock_;
    FrameCadence cadence_{frameClock_};
    int64_t shownAt_ = -1;        // when the last picture's drawing returned, until the next tick
    bool unshown_ = false;        // a whole frame is not drawn yet
    bool viewChanged_ = false;    // the camera moved during a flight
    std::string panel1_, panel2_; // the last whole frame's texts
    long plotStart_ = 0;          // frames_ when the flight shown in the plot began
    int divisor_ = 10;
    bool songOn_ = false;
    bool firstTime_ = true;
    bool closing_ = false;
    bool modelMissing_ = false;
    bool loadingControls_ = false;
    QPoint lastMouse_;

    // The scene.
    scene::Scene scene_;
    std::unique_ptr<FlightScene> flightScene_; // what the scene shows of the flight
    scene::Camera* GLCamera1 = nullptr;
    scene::Dummy* GLDummyCube1 = nullptr;
    std::map<std::string, std::shared_ptr<const scene::MeshData>> models_;
    std::string birdModel_ = "Plumex.3ds";

    scene::Viewer* GLSceneViewer1 = nullptr;
    scene::Cadencer* GLCadencer1 = nullptr;
    QTimer* Timer1 = nullptr;
    QLabel* statusPanels_[3] = {};
    // Alive, feeding and hungry birds and their mean speed, one sample a frame.
    platform::PlotPanel* plot_ = nullptr;
    void MakePlot();
    void SamplePlot(const FrameReport& report);

    QLineEdit* BirdsNameEdit = nullptr;
    QLineEdit* BirdsEdit = nullptr;
    QLineEdit* FlockEdit = nullptr;
    QLineEdit* BirdFollowerEdit = nullptr;
    QLineEdit* BirdSongEdit = nullptr;
    QLineEdit* BirdTextureEdit = nullptr;
    QLineEdit* BirdBodyEdit = nullptr;
    QPushButton* FlyBirdsBtn = nullptr;
    platform::ColourPanel* AttackBtn = nullptr;
    platform::ColourPanel* BirdSongPanel = nullptr;
    platform::ColourPanel* BirdsColorPanel = nullptr;
    platform::ColourPanel* WingColorPanel = nullptr;
    QCheckBox* BirdFollowerCB = nullptr;
    QCheckBox* Bird2dCB = nullptr;
    QCheckBox* AxisCB = nullptr;
    QCheckBox* DisplayObstaclesCB = nullptr;
    QCheckBox* BirdDirectorCB = nullptr;
    QCheckBox* FPSCB = nullptr;
    QSlider* DistanceBar = nullptr;
    QSlider* CadencerTB = nullptr;
    QSlider* FlyingAreaSizeTB = nullptr;
    QPushButton* SaveStateBtn = nullptr;
    QPushButton* LoadStateBtn = nullptr;
    platform::SeedBox* seed_ = nullptr;
    platform::FilmRecorder* recorder_ = nullptr;
    std::string stateFolder_;           // where the last state was saved or loaded
    std::vector<QObject*> heldButtons_; // flock and follower buttons: frames wait while held
    std::array<QSlider*, BirdControlCount> bars_{};
    std::array<QLabel*, BirdControlCount> labels_{};
};

} // namespace flock3d
