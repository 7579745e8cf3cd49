#pragma once

#include "app/context.h"
#include "ca2d/automaton_run.h"
#include "ca2d/members.h"
#include "platform/qt/film_recorder.h"
#include "platform/qt/form.h"
#include "platform/qt/plot_panel.h"
#include "platform/qt/run_bar.h"
#include "platform/qt/seed_box.h"

#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace ca2d {

// The picture of a run, shown as it is painted (no copy: the run paints into
// the very words drawn here). Right click opens the window's pop-up menu.
class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent);
    // Shows `picture` (the whole of it is drawn at the next paint).
    void Show(const Picture* picture);
    // Redraws only these parts of the picture shown, at once (the rest of
    // the screen already shows the picture as it is there).
    void ShowPainted(const std::vector<PictureRect>& painted);

signals:
    void DoubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    const Picture* picture_ = nullptr;
};

// "Cellular Vyre": every 2-D run happens here. Conway's rule in four grid
// sizes, the same painted by class, the pixel automaton and the alien rules;
// Genesis starts from a file, Leviticus at random, Exodus stops.
class TVyreForm : public platform::Form {
    Q_OBJECT
public:
    TVyreForm(app::AppContext& context, platform::FormSpec spec);

    void RequestStop() override;
    void ReallyClose() override;

    // Handlers, named as the window names them.
    void POGeniBtnClick();
    // Offers an RLE or plain-text pattern's rule when it is another of the
    // window's rules than the one selected (selecting it on Yes); names a
    // rule the window has not and goes on.
    void OfferPatternRule(const std::string& path);
    void POLeviBtnClick();
    void POExBtnClick();
    void StopVyre();
    void MENUChanges();
    void LargeVyreClick() { Select(Choice::Large); }
    void MediumVyreClick() { Select(Choice::Medium); }
    void FullSmallClick() { Select(Choice::FullSmall); }
    void FullPixelClick() { Select(Choice::FullPixel); }
    void FullScreenPixelsClick() { Select(Choice::Pixels); }
    void FredkinClick() { Select(Choice::Fredkin); }
    void kinClick() { Select(Choice::Kin); }
    void DirectedClick() { Select(Choice::Directed); }
    void InvasionClick() { Select(Choice::Invasion); }
    void StepChildClick() { Select(Choice::StepOMatic); }
    void BriansBrainClick() { Select(Choice::BriansBrain); }
    void SporadicClick() { Select(Choice::Sporadic); }
    void HodgePodgeClick() { Select(Choice::HodgePodge); }
    void Open1Click();
    void Walled1Click();
    void Torus1Click();
    void Slow1Click();
    void ColorMyWorldClick();
    void FullScreenClick();
    void SaveImage1Click();
    void Image1DblClick();
    void QUIT1Click();

    // Starts `member` from a file path or "Random" (the run members' argument).
    void RunMember(Member member, const std::string& source);

    bool Running() const { return Session().Running(); }
    Choice Selection() const { return choice_; }
    EdgeMode CurrentEdgeMode() const;
    // The picture as shown now.
    const Picture& CurrentPicture() const;
    // Replaces the picture (the editor's picture target); refused while a run
    // is going, and then false.
    bool ReplacePicture(const Picture& picture);

protected:
    void FormClose() override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FormHide();
    void Select(Choice choice);
    void SetEdgeTicks(std::optional<EdgeMode> mode);
    void ToggleEdge(EdgeMode mode);
    void EnableStartButtons(bool enabled);
    void ShowPictureOf(const Picture* picture, bool maximised);
    // Sizes the window to its picture (unless maximised) and keeps it on screen.
    void FitToPicture();
    // The plot of live and changed cells, and one sample of the run shown.
    void MakePlot();
    void SamplePlot();
    int ReadSlowDelay() const;
    // The generation limit box: empty is none; false (reported) when its
    // text is no whole number above 0.
    bool ReadGenerationLimit(std::optional<int64_t>& limit);
    void ServeImageSave();
    void EndOfRun();
    void RefreshTexts();
    // Redraws what the run has painted since the last time.
    void ShowPainted();
    std::string SaveFolder() const;

    app::AppContext& context_;

    QPushButton* POGeniBtn_ = nullptr;
    QPushButton* POExBtn_ = nullptr;
    QPushButton* POLeviBtn_ = nullptr;
    QLabel* Panel2_ = nullptr;
    QLineEdit* NumberEdit_ = nullptr;
    PictureView* Image1_ = nullptr;
    platform::FilmRecorder* recorder_ = nullptr;
    platform::PlotPanel* plot_ = nullptr;
    // The seed of a random start (Leviticus), in a row above the picture.
    platform::SeedBox* seed_ = nullptr;
    QMenu* PopupMenu1_ = nullptr;
    std::map<Choice, QAction*> choiceActions_;
    QAction* Open1_ = nullptr;
    QAction* Walled1_ = nullptr;
    QAction* Torus1_ = nullptr;
    QAction* Slow1_ = nullptr;
    QAction* ColorMyWorld_ = nullptr;
    QAction* FullScreen_ = nullptr;
    platform::RunBar* runBar_ = nullptr;
    // On the run bar: the automatic stop, and a generation to end the run at.
    QCheckBox* StopWhenSettled_ = nullptr;
    QLineEdit* GenerationLimit_ = nullptr;

    Choice choice_ = Choice::Large;
    bool colouring_ = false;
    bool slow_ = false;
    bool fullScreen_ = false;
    bool imageSaveRequested_ = false;
    bool reallyClosed_ = false;

    std::unique_ptr<AutomatonRun> run_;
    Picture idle_; // shown when no run holds a picture
};

} // namespace ca2d
