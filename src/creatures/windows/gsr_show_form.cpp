#include "creatures/windows/gsr_show_form.h"

#include "creatures/windows/grf_form.h"

#include "platform/qt/run_bar.h"
#include <QFrame>

#include <algorithm>

namespace creatures {

namespace {
// The plot below the world is this high where the screen has room; on a
// lower screen it gives up height down to MinPlotHeight, and is left out
// below that.
constexpr int PlotHeight = 170;
constexpr int MinPlotHeight = 60;
} // namespace

TGSRShowForm::TGSRShowForm(app::AppContext& context, platform::FormSpec spec)
    : Form(std::move(spec), context.services),
      context_(context)
{
    auto* central = new QWidget(this);
    setCentralWidget(central);
    panel_ = new QFrame(central);
    panel_->setFrameShape(QFrame::Box);
    picture_ = new PictureBox(panel_);
    picture_->move(1, 1);
    SetHint(picture_, "Left quit, Right Save");
    plot_ = new PopulationPlot(central);
    const app::Settings& s = context_.options.settings;
    plot_->SetColours(s.FullColor, s.GrowingColor, s.OverpopulatedColor);

    connect(picture_, &PictureBox::leftReleased, this, &TGSRShowForm::Image1MouseUpLeft);
    connect(picture_, &PictureBox::rightReleased, this, &TGSRShowForm::Image1MouseUpRight);
    connect(plot_, &PopulationPlot::rightReleased, this,
            [this] { SavePicture(context_.services.dialogs, plot_->Picture(), true); });

    size_ = GrfSizes[0].size;
    BeginWorld(size_);
}

void TGSRShowForm::BeginWorld(GridSize size)
{
    size_ = size;
    const int w = size.width;
    const int h = size.height;
    QImage image(4 * w + 1, 4 * h + 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    picture_->setImage(image);
    panel_->setGeometry(0, 0, 4 * w + 4, 4 * h + 4);
    const QMargins frame = FrameMargins();
    const int room = AvailableArea().height() - frame.top() - frame.bottom() - (4 * h + 6);
    int plotHeight = std::min(PlotHeight, room);
    if (AvailableArea().isEmpty())
        plotHeight = PlotHeight;
    if (plotHeight < MinPlotHeight)
        plotHeight = 0;
    plot_->setGeometry(0, 4 * h + 6, 4 * w + 4, plotHeight);
    plot_->setVisible(plotHeight > 0);
    const app::Settings& s = context_.options.settings;
    plot_->SetColours(s.FullColor, s.GrowingColor, s.OverpopulatedColor);
    plot_->Clear();
    const QSize client(4 * w + 5, 4 * h + 6 + plotHeight);
    centralWidget()->setFixedSize(client);
    setFixedSize(client);
    if (h >= 62)
        MoveToScreenTopLeft();
    else
        PlaceFrameAt(StoredPlace());
}

void TGSRShowForm::ShowWorld(const GrfWorld& world)
{
    const app::Settings& s = context_.options.settings;
    GrfPalette palette{PixelOf(s.DesolateColor), PixelOf(s.FullColor), PixelOf(s.GrowingColor),
                       PixelOf(s.OverpopulatedColor)};
    cells_.resize(static_cast<std::size_t>(world.width()) * static_cast<std::size_t>(world.height()));
    world.Paint(cells_.data(), palette);
    DrawCells(picture_->image(), cells_, world.width(), world.height(), 4);
    picture_->update();
}

void TGSRShowForm::ShowLatest()
{
    const auto counts = plot_->Latest();
    setWindowTitle(QString("#: %1 Grass: %2 Rabbit: %3 Fox: %4")
                       .arg(plot_->Generations())
                       .arg(counts[0])
                       .arg(counts[1])
                       .arg(counts[2]));
    plot_->update();
}

void TGSRShowForm::AttachParameterForm(TGRFForm* form)
{
    parameters_ = form;
    if (form && !findChild<platform::RunBar*>("RunBar"))
        platform::AddRunBar(*this, form->Session(), "generations");
}

void TGSRShowForm::RequestStop()
{
    Form::RequestStop();
    if (parameters_)
        parameters_->RequestStop();
}

void TGSRShowForm::Image1MouseUpLeft()
{
    if (parameters_)
        parameters_->RequestStop();
    close();
    if (parameters_)
        parameters_->EnableOK();
}

void TGSRShowForm::Image1MouseUpRight() { SavePicture(context_.services.dialogs, picture_->image()); }

void TGSRShowForm::FormClose()
{
    if (parameters_)
        parameters_->RequestStop();
}

} // namespace creatures
