#pragma once

// "Vyre 3D Cells": the 3-D universe shown as cubes in an OpenGL scene. The
// window is the listener of the universe's generation cycle: it reads the
// cell limit and the delay, shows the counters, and gathers the shown cells
// of the slice box into one cube batch after a generation (at most once per
// frame: when drawing is slower than the engine, only the latest generation
// is drawn).

#include "app/context.h"
#include "ca3d/gather.h"
#include "ca3d/lif_reader.h"
#include "ca3d/universe.h"
#include "ca3d/universe_view.h"
#include "ca3d/viewer_camera.h"
#include "ca3d/volume_view.h"
#include "platform/qt/film_recorder.h"
#include "platform/qt/form.h"
#include "platform/qt/plot_panel.h"
#include "platform/qt/seed_box.h"
#include "scene/scene.h"

#include <QCursor>
#include <QPoint>
#include <QRect>

#include <map>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class QSlider;
class QStatusBar;
class QToolButton;
class QWidget;

namespace scene {
class Viewer;
}

namespace ca3d {

class Tavyre3dForm : public platform::Form, private CycleListener {
    Q_OBJECT
public:
    Tavyre3dForm(app::AppContext& context, platform::FormSpec spec);
    ~Tavyre3dForm() override;

    // The loader dispatch: stops a running cycle first (the load waits for it
    // to return), loads the file and starts a cycle named after it.
    void ShowDown(const std::string& path);
    // The browser's "3D": shows the viewer first when it is hidden.
    void LoadFromBrowser(const std::string& path);

    bool Running() const { return Session().Running(); }
    Universe3D& Universe() { return universe_; }
    scene::Viewer* SceneViewer() const { return viewer_; }

    // The mouse modes of the viewer, chosen by the key held.
    using MouseMode = ca3d::MouseMode;
    MouseMode Mode() const { return camera_.Mode(); }

    // Handlers, by the names of their controls.
    void VyreFileBtnClick();
    void RunVyreBtnClick();
    void RunBtnClick();
    void PauseStepBtnClick();
    void StopVyreBtnClick();
    void Conway1Click();
    void UniversesClick();
    void SmashTheSliders();
    void ResetView();
    // Places the camera so that the live cells' box (the whole universe when
    // none live) fills the viewer; its direction stays.
    void FitView();
    // Every cell 0, the counters kept.
    void ClearUniverse();
    // The volume view instead of cubes (both use the same camera, colours and slices).
    void SetVolumeView(bool on);
    bool VolumeViewShown() const { return volume_; }
    const UniverseScene& Scene() const { return view_; }
    // Saves what the viewer shows as a PNG picture.
    void SavePicture();
    // Record: films what the viewer shows, at display rate or every N generations.
    platform::FilmRecorder& Recorder() { return *recorder_; }

protected:
    void FormClose() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // CycleListener
    void CycleStarted(const std::string& name) override;
    void GenerationDone(int64_t cycle, StepCounts counts) override;
    const RuleTable& Rules() override;
    bool ClassifyCrowded() override { return scheme_ == ColourScheme::ColorAll; }

    void BuildControls();
    void BuildMenu();
    QToolButton* AddButton(QWidget* bar, const char* name, const QString& caption, const QString& hint);
    void StartRun(const std::string& name);
    void AfterRun();
    // Frees the universe's cubes and empties the shown batch.
    void ReleaseUniverse();
    void SetControlsRunning(bool running);
    void DisplayPass();
    void ReleaseDrawing();
    void SetSize(int maxIndex);
    void TickSizeItem();
    void SetStatus(int panel, const QString& text);
    void SetMode(MouseMode mode);
    void ApplyCursor();
    void CameraChanged();
    void ViewerMouseMove(const QPoint& at, Qt::MouseButtons buttons);
    void ViewerMousePress(const QPoint& at);
    void ViewerMouseRelease(const QPoint& at);
    void KeyDown(int key, Qt::KeyboardModifiers modifiers);
    bool MouseOverViewer() const;
    void ShowSliderPanel(bool show);
    void StoreBoxes();

    app::AppContext& context_;
    Universe3D universe_;
    RuleTable* rules_ = nullptr;
    std::unique_ptr<RuleTable> ownRules_;

    UniverseScene view_;
    scene::Camera* mainCam_ = view_.mainCam;
    scene::Light* light1_ = view_.light1;
    scene::CubeBatch* batch_ = view_.cubes;
    ViewerCamera camera_{view_}; // mouse modes, drags, wheel, Reset and Fit View
    scene::Viewer* viewer_ = nullptr;

    QWidget* aVyrePanel_ = nullptr;
    QWidget* aMinMaxPanel_ = nullptr;
    QStatusBar* statusBarred_ = nullptr;
    platform::FilmRecorder* recorder_ = nullptr;
    int64_t gatheredCycle_ = -1; // the generation the scene was last filled from
    // Live, born and died cells of the run, sampled when the universe is shown.
    platform::PlotPanel* plot_ = nullptr;
    // The seed of a random universe ("*").
    platform::SeedBox* seed_ = nullptr;
    void MakePlot();
    void SamplePlot();
    QLabel* panels_[3] = {nullptr, nullptr, nullptr};
    QToolButton* runVyreBtn_ = nullptr;
    QToolButton* runBtn_ = nullptr;
    QToolButton* pauseStepBtn_ = nullptr;
    QCheckBox* saveStartCB_ = nullptr;
    QCheckBox* saveEndCB_ = nullptr;
    QLineEdit* numberEdit_ = nullptr;
    QLineEdit* maxRandomCellsEdit_ = nullptr;
    QSlider* cellSizeTB_ = nullptr;
    QLabel* sizeLabel_ = nullptr;
    QSlider* sliceBars_[6] = {};
    QLabel* sliceLabels_[6] = {};

    QMenu* popupMenu1_ = nullptr;
    QMenu* sizeMenu_ = nullptr;
    QMenu* rulesMenu_ = nullptr;
    std::map<int, QAction*> sizeActions_;
    QAction* fallOff_ = nullptr;
    QAction* warpAround_ = nullptr;
    QAction* twoTone_ = nullptr;
    QAction* colorRgb_ = nullptr;
    QAction* colorAll_ = nullptr;
    QAction* conway1_ = nullptr;
    QAction* universes_ = nullptr;
    QAction* useSlowDown_ = nullptr;
    QAction* minMaxBar_ = nullptr;
    QAction* viewLif_ = nullptr;
    QAction* startRunning_ = nullptr;
    QAction* volumeAction_ = nullptr;
    QAction* fogAction_ = nullptr;
    QAction* sideLightAction_ = nullptr;

    double cellSize_ = 1.0;
    ColourScheme scheme_ = ColourScheme::TwoTone;
    SliceBounds bounds_;
    int64_t runLimit_ = 1000;
    std::vector<VisibleCell> visible_;
    bool volume_ = false;
    VolumeView volumeView_;
    void DrawOverlay(QPainter& painter);
    void SetCellLimit(int64_t limit);

    bool released_ = true;    // the universe's cubes are empty until the first show
    std::string cycleStatus_; // the last generation's counts, shown at display rate
    StepCounts stepCounts_;   // the counts of generation stepCountsCycle_ of this run
    int64_t stepCountsCycle_ = -1;
    bool countKnown_ = false; // displaying right after a generation, or right after a soup is laid
    bool soupRun_ = false;    // the run started from a random soup (its population is known at cycle 0)

    QRect pickRect_;
    bool draggingRect_ = false;
    std::map<ViewerCursor, QCursor> cursors_;
    int32_t lastGoodDelay_ = 427;
    int32_t lastGoodLimit_ = 1000;
};

} // namespace ca3d
