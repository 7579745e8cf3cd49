#pragma once

// What the termite and ant windows share: four number boxes, the grid size
// radio group, one check box, Go / Stop / help, the picture in its panel
// right of them and a status line. Go reads the boxes, settles their numbers, lays
// the window out for the grid and runs the world on the run loop until Stop,
// a left click on the picture, closing or shutdown.

#include "app/context.h"
#include "creatures/farm_numbers.h"
#include "creatures/windows/picture_box.h"
#include "platform/qt/film_recorder.h"
#include "platform/qt/form.h"
#include "platform/qt/plot_panel.h"
#include "platform/qt/seed_box.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
namespace platform {
class RunBar;
}

namespace creatures {

struct FarmBox {
    const char* name;
    const char* label;
    const char* text; // default
    const char* hint;
};

struct FarmControls {
    std::array<FarmBox, 4> boxes;
    const char* goName;
    const char* goHint;
    const char* stopHint;
    const char* sizeGroupName;
    const char* sizeGroupCaption;
    const char* checkName;
    const char* checkCaption;
    const char* checkHint;
    bool checkTicked;
    // Extra border of the picture panel on the 4 x 4 sizes (termites 2, ants 4).
    int smallPanelBorder;
    // The title and the two series of the window's plot.
    const char* plotTitle;
    std::array<const char*, 2> plotSeries;
    // The bit of Settings::PlotsShown that remembers whether the plot is shown.
    int32_t plotBit;
    // The vyre-cli command that reads and writes this window's state files,
    // and whether a sweep draws random numbers.
    const char* command;
    bool sweepsDraw;
};

class FarmForm : public platform::Form {
    Q_OBJECT
public:
    FarmForm(app::AppContext& context, platform::FormSpec spec, const FarmControls& controls);

    // True while a run is on the stack.
    bool Running() const { return Session().Running(); }
    // Sweeps of the run going on (or of the last one).
    int64_t SweepCount() const { return sweep_; }

protected:
    // The world's side of a run.
    virtual void BuildWorld(GridSize size, const FarmNumbers& numbers, platform::Random& random) = 0;
    // Runs a few sweeps (a millisecond or so of work; one while the run bar
    // pauses, steps or paces the run: SweepAtATime) and returns how many.
    virtual int64_t StepWorld() = 0;
    bool SweepAtATime() const;
    // One pixel value a cell, row-major.
    virtual void PaintWorld(std::vector<uint32_t>& cells) = 0;
    virtual QString StatusText(int64_t sweep) = 0;
    // The plotted counts of the world as it is now.
    virtual std::array<int64_t, 2> PlotValues() = 0;

    // The world stays after its run, until the next Go or Load state, so
    // that it can be saved.
    virtual bool HasWorld() const = 0;
    // The world as a state file of the window's command.
    virtual std::string StateText() const = 0;
    // Reads a state file without touching the window: what takes the world
    // read into the window (and returns its width and height), or nothing
    // and `error`.
    using TakeWorld = std::function<std::pair<int32_t, int32_t>()>;
    virtual TakeWorld ReadState(const std::string& path, std::string& error) = 0;
    // The command's options that carry the window's settings into a run
    // continued on the command line (" --majicians").
    virtual std::string CommandOptions() const { return ""; }

    // Go: reads the boxes and runs; a Go while a run is still on the stack
    // waits until that run has returned.
    void RunFarm();
    // Stop, and a left click on the picture.
    void StopFarm();
    void SavePictureClick();
    // Save state: the world as it is now (the run goes on); Load state: a
    // world from a state file, which the next Go runs.
    void SaveStateClick();
    void LoadStateClick();
    void FormClose() override;

    app::AppContext& context_;
    QCheckBox* check_ = nullptr;
    PictureBox* picture_ = nullptr;
    platform::FilmRecorder* recorder_ = nullptr;
    platform::PlotPanel* plot_ = nullptr;
    platform::SeedBox* seed_ = nullptr;

private:
    std::optional<FarmNumbers> ReadParameters();
    void Arrange(GridSize size);
    // Paints the world into the picture without showing it yet.
    void PaintPicture();
    void Display();
    // Shows a world taken from a state file and readies Go to run it.
    void StartFromState(std::pair<int32_t, int32_t> sides, const std::string& path);
    virtual void GoClicked() = 0;

    FarmControls controls_;
    std::array<QLineEdit*, 4> boxes_{};
    QButtonGroup* sizes_ = nullptr;
    QPushButton* go_ = nullptr;
    platform::RunBar* runBar_ = nullptr;
    QToolBar* filmBar_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* saveState_ = nullptr;
    QPushButton* loadState_ = nullptr;
    QFrame* panel_ = nullptr;
    QLabel* status_ = nullptr;
    QWidget* column_ = nullptr;
    int columnWidth_ = 88;
    GridSize size_;
    std::vector<uint32_t> cells_;
    int64_t sweep_ = 0;
    int64_t painted_ = -1; // the sweep the picture shows
    // The sweeps are being made (not laid out or ended): a save reseeds them.
    bool sweeping_ = false;
    // The next Go runs the world loaded from a state file.
    bool fromState_ = false;
    std::string stateFolder_;
};

// The grid a world of `width` x `height` cells is shown on: four pixels a
// cell for the sizes offered that way, one pixel otherwise.
GridSize FarmGridOf(int32_t width, int32_t height);

// Sweeps of `walkers` termites or ants per run-loop step: about two
// milliseconds of work (some 130 000 walker steps), so events are handled
// often, without paying for them after every small sweep.
int64_t SweepsPerStep(std::size_t walkers);

// Reads a whole number of 0 or more from `text`; reports a text that does not
// convert, or a negative number (at its sign), to `errors`.
std::optional<int32_t> ReadCount(const std::string& text, platform::DataErrorSink& errors);

} // namespace creatures
