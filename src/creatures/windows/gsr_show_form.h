#pragma once

#include "app/context.h"
#include "creatures/grass_rabbit_fox.h"
#include "creatures/windows/picture_box.h"
#include "creatures/windows/population_plot.h"
#include "platform/qt/form.h"

#include <QPointer>

#include <vector>

class QFrame;

namespace creatures {

class TGRFForm;

// "Grass Rabbit Fox": the world of a grass-rabbit-fox run, one 4 x 4 square a
// cell, with the populations plotted below it. A left click on the world stops
// the run and closes this window; a right click saves the world picture, a
// right click on the plot saves the plot.
class TGSRShowForm : public platform::Form {
    Q_OBJECT
public:
    TGSRShowForm(app::AppContext& context, platform::FormSpec spec);

    // The parameter window whose run this window shows.
    // The parameter window runs the world shown here; its run bar is here.
    void AttachParameterForm(TGRFForm* form);

    // Sizes and places the window for a world of `size` (a new, blank picture)
    // and forgets the previous plot.
    void BeginWorld(GridSize size);
    void ShowWorld(const GrfWorld& world);
    // The caption and the plot show the latest generation the plot holds.
    void ShowLatest();
    PopulationPlot& Plot() { return *plot_; }

    // Stops the run this window shows, too.
    void RequestStop() override;

public slots:
    void Image1MouseUpLeft();
    void Image1MouseUpRight();

protected:
    void FormClose() override;

private:
    app::AppContext& context_;
    QPointer<TGRFForm> parameters_;
    QFrame* panel_ = nullptr;
    PictureBox* picture_ = nullptr;
    PopulationPlot* plot_ = nullptr;
    GridSize size_;
    std::vector<uint32_t> cells_;
};

} // namespace creatures
