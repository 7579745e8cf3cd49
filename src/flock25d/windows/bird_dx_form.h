#pragma once

#include "app/context.h"
#include "flock25d/dx_engine.h"
#include "flock25d/dx_state.h"
#include "platform/qt/colour_panel.h"
#include "platform/qt/form.h"
#include "platform/qt/image_canvas.h"
#include "platform/qt/plot_panel.h"

#include <QPointer>

#include <array>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QToolButton;
class QWidget;

namespace platform {
class FilmRecorder;
class SeedBox;
} // namespace platform

namespace flock25d {

// "Birds 2.5 D": the 2.5-D flock on a bitmap canvas, in six scenarios, driven
// from the control panel on the left. The window moves values between its
// controls and the engine's parameters, starts and cancels scenarios and runs
// the frame loop; the engine (flock25d/dx_engine.h) owns every rule.
class TBirdDXForm : public platform::Form {
    Q_OBJECT
public:
    TBirdDXForm(app::AppContext& context, platform::FormSpec spec);
    ~TBirdDXForm() override;

    void ReallyClose() override;

    // Frames per second the flight is paced to; 0 flies as fast as it can.
    int FramesPerSecond = 60;
    // The engine, for the command line's sibling checks in tests.
    const DxEngine& Engine() const { return engine_; }
    // The picture the last frame drew.
    const QImage& Picture() const { return canvas_->image(); }
    // Frames run since the last start.
    long FramesRun() const { return frames_; }

    // Handlers, named as the program names them.
    void BirdsOKBtnClick();
    void CancelBitBtnClick();
    void BirdsBtnClick();
    void BirdsColorPanelClick();
    void WingColorPanelClick();
    void BirdSongBtnClick();
    void BirdSongPanelClick();
    void BirdFileBtnClick();
    void BirdsSaveBtnClick();
    void ClearBtnClick();
    void PrintitBtnClick();
    void BirdsFrenzyBtnClick();
    void DoFranticBtnClick();
    void AttackBtnClick();
    void HelpBtnClick();
    void ExitBtnClick();
    void BarChange(DxBar bar, int position);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPanel();
    void FormResize();
    // Panel into the parameters; false when the count box holds no usable count.
    bool ReadBirdsData();
    // Parameters into the panel.
    void SetBirdsArraytoForm();
    void SetBirdsDefault();
    void ApplyLayout(Scenario s);
    void ShowAllBars();
    // A bar's value label, sized to its text.
    void ShowBarLabel(DxBar bar, int position);
    void RepeatUntilBirdlanded();
    void ShowFrame(const FrameCounts& counts);
    // In the pie, grounded and flying birds, sampled when the flock is drawn.
    void MakePlot();
    void SamplePlot(long frame, const FrameCounts& counts);
    std::string ProgramDir() const;
    Scenario ChosenScenario() const;
    void ShowMessage(const std::string& text);

    app::AppContext& context_;
    DxEngine engine_;
    std::unique_ptr<platform::ImageCanvas> canvas_;
    bool songMark_ = false;
    bool soundWarned_ = false;
    long frames_ = 0;

    QWidget* BirdPanel = nullptr;
    QWidget* DXDraw = nullptr;
    QLabel* statusPanels_[3] = {};
    platform::PlotPanel* plot_ = nullptr;
    QLineEdit* BirdsNameEdit = nullptr;
    QPushButton* BirdsBtn = nullptr;
    QLineEdit* BirdsEdit = nullptr;
    QToolButton* BirdSongBtn = nullptr;
    QLineEdit* SongEdit = nullptr;
    platform::ColourPanel* BirdsColorPanel = nullptr;
    platform::ColourPanel* WingColorPanel = nullptr;
    QCheckBox* FPSCB = nullptr;
    QCheckBox* BirdBGCB = nullptr;
    QGroupBox* BirdsSizeRG = nullptr;
    std::array<QRadioButton*, ScenarioCount> scenarioButtons_{};
    QToolButton* BirdsOKBtn = nullptr;
    QToolButton* CancelBitBtn = nullptr;
    platform::ColourPanel* BirdSongPanel = nullptr;
    platform::ColourPanel* AttackBtn = nullptr;
    std::array<QSlider*, DxBarCount> bars_{};
    std::array<QLabel*, DxBarCount> labels_{};

    // ------------------------------------------------ seeds, states and films
public:
    // "Save state": the flight as it stands, into a state file.
    void SaveStateBtnClick();
    // "Load state": a state file's flight (this window's or the command
    // line's) flies on from where it was kept.
    void LoadStateBtnClick();

private:
    void BuildFlightTools();
    void FlyState(const DxState& state);
    // The canvas takes `width` x `height` (the window grows or shrinks to
    // show it where it can).
    void UseCanvasOfSize(int width, int height);

    platform::SeedBox* seed_ = nullptr;
    platform::FilmRecorder* recorder_ = nullptr;
    // A loaded flight keeps the canvas size it was kept with while it flies.
    bool holdCanvas_ = false;
};

} // namespace flock25d
