/*
 * Builds and drives the world window of a grass-rabbit-fox run: a framed picture of the grid at
 * four pixels a cell, a docked population plot on a logarithmic axis, a film recorder and, once
 * the parameter window exists, its run bar. BeginWorld comes first for each world: it makes a
 * blank picture, sizes the plot to the screen and fixes the window's size, after which ShowWorld
 * repaints the grid and ShowCounts adds plot samples. The parameter window is looked up in the
 * context's window table on each use, and every use checks for its absence. A left click, a close
 * or RequestStop here passes the stop on to that window.
 */
#include "creatures/windows/gsr_show_form.h"

#include "app/windows/window_table.h"

#include "creatures/windows/grf_form.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/run_bar.h"

#include <QFrame>
#include <QLayout>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>

#include <array>

#include <algorithm>

namespace creatures {

namespace {
// The plot below the world is this high where the screen has room; on a
// lower screen it gives up height down to MinPlotHeight.
constexpr int PlotHeight = 170;
constexpr int MinPlotHeight = 60;
} // namespace

TGSRShowForm::TGSRShowForm(app::AppContext& context, platform::FormSpec spec)
    : Form(std::move(spec), context.services),
      context_(context)
{
    // The picture sits one pixel inside the box frame; BeginWorld later sizes the panel to 4w+4
    // around the 4w+1 image.
    auto* central = new QWidget(this);
    setCentralWidget(central);
    panel_ = new QFrame(central);
    panel_->setFrameShape(QFrame::Box);
    picture_ = new PictureBox(panel_);
    picture_->move(1, 1);
    SetHint(picture_, "Left quit, Right Save");
    // The three counts differ by orders of magnitude: a logarithmic axis.
    plot_ = new platform::PlotPanel(context.services, "Populations", {"grass", "rabbits", "foxes"}, this,
                                    platform::PlotPanel::Scale::Logarithmic);
    plot_->setFeatures(QDockWidget::DockWidgetClosable);
    addDockWidget(Qt::BottomDockWidgetArea, plot_);
    plot_->RememberShown(context.options.settings.PlotsShown(), app::PlotBits::GrassRabbitFoxHidden, true);
    // Record films the world of the parameter window's run as it is now.
    recorder_ = new platform::FilmRecorder(
        context.services,
        [this] {
            // Each frame repaints the picture from the parameter window's current world before it
            // is grabbed, so a frame matches that world even if no ShowWorld came since; without a
            // world the picture is filmed as it stands.
            const TGRFForm* parameters = ParameterWindow();
            if (parameters && parameters->World())
                ShowWorld(*parameters->World());
            return picture_->image();
        },
        [this] {
            const TGRFForm* parameters = ParameterWindow();
            // Without a parameter window the frame counter reads 0.
            return parameters ? parameters->GenerationCount() : int64_t{0};
        },
        this);
    statusBar()->addPermanentWidget(recorder_);
    statusBar()->addPermanentWidget(plot_->MakeToggleButton(this));
    statusBar()->setSizeGripEnabled(false);
    // Hiding or showing the plot changes the window's fixed height, so the window is refitted.
    connect(plot_, &platform::PlotPanel::shownChanged, this, [this](bool) { FitWindow(); });

    connect(picture_, &PictureBox::leftReleased, this, &TGSRShowForm::Image1MouseUpLeft);
    connect(picture_, &PictureBox::rightReleased, this, &TGSRShowForm::Image1MouseUpRight);

    // The window starts with the first of GrfSizes, so it has a picture and a size before any run.
    size_ = GrfSizes[0].size;
    BeginWorld(size_);
}

// The runBar_ guard adds the bar at most once; a window made before the parameter window stays
// without one until a later BeginWorld finds it.
void TGSRShowForm::AddRunBarOnce()
{
    // The parameter window runs the world shown here; its run bar is here.
    if (runBar_)
        return;
    if (TGRFForm* parameters = ParameterWindow())
        runBar_ = platform::AddRunBar(*this, parameters->Session(), "generations");
}

int TGSRShowForm::RunBarHeight() const { return runBar_ ? runBar_->sizeHint().height() : 0; }

void TGSRShowForm::BeginWorld(GridSize size)
{
    AddRunBarOnce();
    size_ = size;
    const int w = size.width;
    const int h = size.height;
    // Four pixels a cell plus one white column and row at the far edges, which DrawCells leaves
    // untouched: a 100 x 60 world gives a 401 x 241 image.
    QImage image(4 * w + 1, 4 * h + 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    picture_->setImage(image);
    panel_->setGeometry(0, 0, 4 * w + 4, 4 * h + 4);
    // The plot gives up height on a low screen, so that the largest world fits.
    const QMargins frame = FrameMargins();
    // Screen height left for the chart after the frame, the world (4h+6, the central widget's
    // height), the status bar, the run bar and the plot's title and splitter. With 1000 available,
    // a 30 + 8 frame, h = 150 (606), status 20, run bar 30 and chrome 25, room is 281 and the plot
    // gets 170; a room of 40 gives 60.
    const int room = AvailableArea().height() - frame.top() - frame.bottom() - (4 * h + 6) -
                     statusBar()->sizeHint().height() - RunBarHeight() - PlotChrome();
    plotHeight_ = std::max(MinPlotHeight, std::min(PlotHeight, room));
    // With no known screen area the room would come out negative, so the full height is used.
    if (AvailableArea().isEmpty())
        plotHeight_ = PlotHeight;
    plot_->SetChartHeight(plotHeight_);
    const app::Settings& s = context_.options.settings;
    plot_->SetColours({platform::toQColor(s.FullColor), platform::toQColor(s.GrowingColor),
                       platform::toQColor(s.OverpopulatedColor)});
    plot_->Clear();
    // One pixel wider and two higher than the panel.
    centralWidget()->setFixedSize(4 * w + 5, 4 * h + 6);
    FitWindow();
    // Worlds of 62 rows or more go to the screen's top-left for the most room below; smaller ones
    // return to their stored place.
    if (h >= 62)
        MoveToScreenTopLeft();
    else
        PlaceFrameAt(StoredPlace());
}

int TGSRShowForm::PlotChrome() const
{
    return plot_->TitleHeight() + style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
}

void TGSRShowForm::FitWindow()
{
    // The window gets a fixed size summed from its parts; a hidden plot adds nothing.
    const int plot = plot_->isHidden() ? 0 : PlotChrome() + plotHeight_;
    const QSize client(centralWidget()->width(),
                       centralWidget()->height() + plot + RunBarHeight() + statusBar()->sizeHint().height());
    setFixedSize(client);
}

void TGSRShowForm::ShowWorld(const GrfWorld& world)
{
    const app::Settings& s = context_.options.settings;
    GrfPalette palette{PixelOf(s.DesolateColor), PixelOf(s.FullColor), PixelOf(s.GrowingColor),
                       PixelOf(s.OverpopulatedColor)};
    // The buffer is reused across calls; the sizes are multiplied in size_t so a large grid cannot
    // overflow int.
    cells_.resize(static_cast<std::size_t>(world.width()) * static_cast<std::size_t>(world.height()));
    // Paint writes one pixel value a cell from the four settings colours; DrawCells blows each up
    // to a 4 x 4 square.
    world.Paint(cells_.data(), palette);
    DrawCells(picture_->image(), cells_, world.width(), world.height(), 4);
    picture_->update();
}

void TGSRShowForm::ShowCaption(int64_t generation, const GrfCounts& counts)
{
    setWindowTitle(QString("#: %1 Grass: %2 Rabbit: %3 Fox: %4")
                       .arg(generation)
                       .arg(counts.grass)
                       .arg(counts.rabbits)
                       .arg(counts.foxes));
}

void TGSRShowForm::ShowCounts(int64_t generation, const GrfCounts& counts)
{
    ShowCaption(generation, counts);
    // Same order as the series names given to the plot in the constructor.
    const std::array<int64_t, 3> values{counts.grass, counts.rabbits, counts.foxes};
    plot_->Append(generation, values);
    plot_->Refresh();
}

TGRFForm* TGSRShowForm::ParameterWindow() const { return app::WindowOf<TGRFForm>(context_); }

void TGSRShowForm::RequestStop()
{
    // The form's own stop first, then the run's, which belongs to the parameter window.
    Form::RequestStop();
    if (TGRFForm* parameters = ParameterWindow())
        parameters->RequestStop();
}

void TGSRShowForm::Image1MouseUpLeft()
{
    // The window is looked up before closing; the stop is requested first and OK is enabled only
    // after the close.
    TGRFForm* parameters = ParameterWindow();
    if (parameters)
        parameters->RequestStop();
    close();
    if (parameters)
        parameters->EnableOK();
}

void TGSRShowForm::Image1MouseUpRight() { SavePicture(context_.services.dialogs, picture_->image()); }

// A close by any other way also stops the run shown here.
void TGSRShowForm::FormClose()
{
    if (TGRFForm* parameters = ParameterWindow())
        parameters->RequestStop();
}

} // namespace creatures
