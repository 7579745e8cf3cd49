#include "creatures/windows/gsr_show_form.h"

#include "creatures/windows/grf_form.h"

#include "platform/qt/run_bar.h"
#include <QFrame>

namespace creatures {

namespace {
constexpr int PlotHeight = 170;
}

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
    plot_->setGeometry(0, 4 * h + 6, 4 * w + 4, PlotHeight);
    const app::Settings& s = context_.options.settings;
    plot_->SetColours(s.FullColor, s.GrowingColor, s.OverpopulatedColor);
    plot_->Clear();
    const QSize client(4 * w + 5, 4 * h + 6 + PlotHeight);
    centralWidget()->setFixedSize(client);
    setFixedSize(client);
    if (h >= 62)
        move(0, 0);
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

void TGSRShowForm::ShowCounts(int64_t generation, const GrfCounts& counts)
{
    setWindowTitle(QString("#: %1 Grass: %2 Rabbit: %3 Fox: %4")
                       .arg(generation)
                       .arg(counts.grass)
                       .arg(counts.rabbits)
                       .arg(counts.foxes));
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
