#pragma once

#include "app/context.h"
#include "creatures/grass_rabbit_fox.h"
#include "creatures/windows/picture_box.h"
#include "platform/qt/film_recorder.h"
#include "platform/qt/form.h"
#include "platform/qt/plot_panel.h"

#include <vector>

class QFrame;
namespace platform {
class RunBar;
}

namespace creatures {

class TGRFForm;

// "Grass Rabbit Fox": the world of a grass-rabbit-fox run, one 4 x 4 square a
// cell, with the populations plotted below it on a logarithmic axis (a plot
// the "Plot" button hides and shows). A left click on the world stops the run
// and closes this window; a right click saves the world picture, a right click
// on the plot saves the plot or its data. Record films the world.
class TGSRShowForm : public platform::Form {
    Q_OBJECT
public:
    TGSRShowForm(app::AppContext& context, platform::FormSpec spec);

    // Sizes and places the window for a world of `size` (a new, blank picture)
    // and forgets the previous plot.
    void BeginWorld(GridSize size);
    void ShowWorld(const GrfWorld& world);
    // Generation `generation` with its counts (taken before an extinct
    // population is sown again): the caption and the plot's next sample.
    void ShowCounts(int64_t generation, const GrfCounts& counts);
    // The caption alone (a world loaded, not yet run).
    void ShowCaption(int64_t generation, const GrfCounts& counts);
    platform::PlotPanel& Plot() { return *plot_; }
    // Record: films the world as this window shows it.
    platform::FilmRecorder& Recorder() { return *recorder_; }

    // Stops the run this window shows, too.
    void RequestStop() override;

public slots:
    void Image1MouseUpLeft();
    void Image1MouseUpRight();

protected:
    void FormClose() override;

private:
    // The window's size: the world, the plot if shown, the status line.
    void FitWindow();
    // The plot's height above its chart: its title bar and the splitter.
    int PlotChrome() const;
    // The parameter window whose runs this window shows (the table's).
    TGRFForm* ParameterWindow() const;
    // The run bar of the parameter window's session, once that window is
    // in the table (a window made before it gets it at its first world).
    void AddRunBarOnce();
    int RunBarHeight() const;

    app::AppContext& context_;
    QFrame* panel_ = nullptr;
    PictureBox* picture_ = nullptr;
    platform::PlotPanel* plot_ = nullptr;
    platform::RunBar* runBar_ = nullptr;
    platform::FilmRecorder* recorder_ = nullptr;
    int plotHeight_ = 0;
    GridSize size_;
    std::vector<uint32_t> cells_;
};

} // namespace creatures
