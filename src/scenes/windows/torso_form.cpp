/*
 * Builds the torso window: a still figure with unread parameter boxes on one page, and on the
 * other a noise picture that OK animates. The OK handler owns one run at a time. It creates a
 * NoiseGrid, steps it once per loop turn, and on each display paints the grid into the picture;
 * the film recorder can capture frames in between. passes_ counts the steps and painted_ records
 * which step the picture holds, so a capture repaints only when the picture lags. Cancel and
 * closing only ask the session to stop, and the handler's loop then tears the run down.
 */
#include "scenes/windows/torso_form.h"

#include "creatures/windows/picture_box.h"
#include "platform/clock.h"
#include "platform/pump.h"
#include "platform/qt/run_bar.h"
#include "platform/qt/seed_box.h"
#include "platform/random.h"
#include "platform/run_loop.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace scenes {

namespace {

// Side of the noise grid in cells. Each cell is painted as one pixel, so this is also the
// picture's size in pixels.
constexpr int NoiseSide = 144;

// The jointed figure: ellipses for the head, torso, upper arms, elbows, hands,
// thighs, calves and feet. It never moves.
class TorsoFigure : public QWidget {
public:
    explicit TorsoFigure(QWidget* parent) : QWidget(parent)
    {
        setObjectName("TorsoFigure");
        setFixedSize(150, 260);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(250, 250, 245));
        p.setPen(QPen(QColor(60, 60, 60), 1));
        // Draws one ellipse of size w by h centred on (cx, cy).
        const auto part = [&](int cx, int cy, int w, int h, QColor colour) {
            p.setBrush(colour);
            p.drawEllipse(QRect(cx - w / 2, cy - h / 2, w, h));
        };
        const QColor skin(236, 200, 170), body(120, 150, 200), limb(150, 175, 215), joint(90, 110, 160);
        part(75, 24, 30, 36, skin); // head
        part(75, 88, 54, 86, body); // torso
        // Each limb is drawn twice, mirrored about x = 75. For the upper arm, side -1 gives centre
        // x 37 and side 1 gives 113.
        for (int side : {-1, 1}) {
            part(75 + side * 38, 70, 16, 44, limb);   // upper arm
            part(75 + side * 40, 96, 12, 12, joint);  // elbow
            part(75 + side * 42, 120, 13, 36, limb);  // forearm
            part(75 + side * 43, 144, 14, 16, skin);  // hand
            part(75 + side * 14, 158, 20, 50, limb);  // thigh
            part(75 + side * 15, 212, 16, 50, limb);  // calf
            part(75 + side * 19, 244, 24, 11, joint); // foot
        }
    }
};

struct TorsoBox {
    const char* name;
    const char* label;
    const char* text;
    const char* hint;
};

// Object name, label, starting text and hint for each edit box. An empty hint means no hint is
// set.
constexpr TorsoBox TorsoBoxes[] = {
    {"TorsoXEdit", "X", "16", ""},     {"TorsoYEdit", "Y", "8", ""},         {"TorsoZxEdit", "Zx", "30", ""},
    {"TorsoZyEdit", "Zy", "30", ""},   {"TorsoiEdit", "i", "2", "Increase"}, {"TorsohEdit", "h", "22", ""},
    {"TorsodEdit", "d", "0.0005", ""}, {"TorsorEdit", "r", "30", "Rate"},    {"TorsoFileName", "File", "Torso.FLW", ""},
};

} // namespace

TDXTorsoForm::TDXTorsoForm(app::AppContext& context, platform::FormSpec spec)
    : Form(std::move(spec), context.services),
      context_(context)
{
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName("TorsoPages");
    setCentralWidget(tabs);

    auto* torsoPage = new QWidget(tabs);
    torsoPage->setObjectName("TorsoPage");
    auto* torsoLayout = new QHBoxLayout(torsoPage);
    torsoLayout->addWidget(new TorsoFigure(torsoPage));
    auto* boxes = new QFormLayout;
    for (const TorsoBox& b : TorsoBoxes) {
        auto* edit = new QLineEdit(b.text, torsoPage);
        edit->setObjectName(b.name);
        // Only the file-name box is wider. Comparing through std::string compares the text, not
        // the pointers.
        edit->setFixedWidth(b.name == std::string("TorsoFileName") ? 90 : 60);
        if (b.hint[0] != '\0')
            SetHint(edit, b.hint);
        boxes->addRow(b.label, edit);
    }
    auto* torsoHelp = new QPushButton("Help", torsoPage);
    torsoHelp->setObjectName("TorsoHelpBtn");
    boxes->addRow(torsoHelp);
    torsoLayout->addLayout(boxes);
    tabs->addTab(torsoPage, "Torso");

    auto* controlPage = new QWidget(tabs);
    controlPage->setObjectName("ControlPage");
    auto* controlColumn = new QVBoxLayout(controlPage);
    auto* controlLayout = new QHBoxLayout;
    controlColumn->addLayout(controlLayout);
    auto* panel = new QFrame(controlPage);
    panel->setFrameShape(QFrame::Box);
    // Two pixels larger than the picture to leave room for the one-pixel box frame; the picture
    // sits at (1, 1) inside it.
    panel->setFixedSize(NoiseSide + 2, NoiseSide + 2);
    picture_ = new creatures::PictureBox(panel);
    picture_->move(1, 1);
    QImage blank(NoiseSide, NoiseSide, QImage::Format_RGB32);
    blank.fill(Qt::white);
    picture_->setImage(blank);
    controlLayout->addWidget(panel, 0, Qt::AlignTop);
    auto* buttons = new QVBoxLayout;
    ok_ = new QPushButton("OK", controlPage);
    ok_->setObjectName("GRFOKBtn");
    auto* cancel = new QPushButton("Cancel", controlPage);
    cancel->setObjectName("CancelBitBtn");
    auto* controlHelp = new QPushButton("Help", controlPage);
    controlHelp->setObjectName("ControlHelpBtn");
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    buttons->addWidget(controlHelp);
    buttons->addStretch(1);
    controlLayout->addLayout(buttons);
    controlLayout->addStretch(1);
    // Record films the noise as the picture shows it.
    recorder_ = new platform::FilmRecorder(
        context.services,
        [this] {
            // Repaints before a capture only while a run exists and the picture is behind the
            // latest pass, so the filmed frame matches the pass count.
            if (grid_ && painted_ != passes_)
                PaintNoise();
            return picture_->image();
        },
        [this] { return passes_; }, controlPage);
    controlColumn->addWidget(recorder_);
    // The noise's seed: typed in, a run repeats; empty, a new one from the clock.
    seed_ = new platform::SeedBox(context.services, Qt::Horizontal, controlPage);
    controlColumn->addWidget(seed_);
    controlColumn->addStretch(1);
    tabs->addTab(controlPage, "Control");

    connect(ok_, &QPushButton::clicked, this, &TDXTorsoForm::GRFOKBtnClick);
    Session().SetPoster(PostToEventQueue());
    platform::AddRunBar(*this, Session(), "passes");
    connect(cancel, &QPushButton::clicked, this, &TDXTorsoForm::CancelBitBtnClick);
    connect(torsoHelp, &QPushButton::clicked, this, [this] { OpenHelp(HelpContext()); });
    connect(controlHelp, &QPushButton::clicked, this, [this] { OpenHelp(HelpContext()); });
}

// Runs the noise until a stop is asked for, then tears the run down.
void TDXTorsoForm::GRFOKBtnClick()
{
    // A second OK while the noise runs starts nothing new; one after Cancel
    // waits until the old loop has returned.
    if (Session().Running() && !Session().StopRequested())
        return;
    // While an old loop is still winding down, set-up is put off. The deferred call repeats this
    // whole handler, guard included, once that loop has returned.
    if (Session().DeferIfRunning([this] { GRFOKBtnClick(); }))
        return;
    // If Arm fails, nothing has been begun yet, so returning leaves the session idle.
    if (!seed_->Arm(context_.services.random))
        return;
    Session().Begin();
    const platform::Services& services = context_.services;
    QImage image(NoiseSide, NoiseSide, QImage::Format_RGB32);
    image.fill(Qt::white);
    picture_->setImage(image);
    // Lets the blank picture show before the loop takes over.
    services.pump.processPendingEvents();

    // A fresh grid for each run. The capture hook tests grid_ to tell whether a run is on.
    grid_ = std::make_unique<NoiseGrid>(NoiseSide);
    services.random.reseedFromClock();
    seed_->Started(services.random);
    // painted_ = -1 differs from passes_ = 0, so a capture before the first display still paints
    // the grid.
    passes_ = 0;
    painted_ = -1;
    platform::RunHooks hooks;
    // Paints the latest pass and asks the picture to redraw. The recorder's Watch wraps these
    // hooks so it sees each display.
    hooks.Display = [this] {
        PaintNoise();
        picture_->update();
    };
    recorder_->RunBegun();
    // Blocks here, stepping once per turn until a stop is requested. Each step draws 144 x 144 =
    // 20736 bits.
    Session().Loop(
        [this, &services] {
            grid_->Pass(services.random);
            ++passes_;
            return platform::StepVerdict::Continue;
        },
        recorder_->Watch(hooks));
    // The grid is dropped before Finish. After that, captures skip repainting and return the last
    // picture.
    recorder_->RunEnded();
    grid_.reset();
    Session().Finish();
}

// Turns cells into pixels, 0 as the desolate colour and 1 as the full colour. It then draws them
// into the picture at one pixel per cell.
void TDXTorsoForm::PaintNoise()
{
    const app::Settings& s = context_.options.settings;
    // Sizing the buffer to side x side keeps it as large as the grid that Paint walks over.
    cells_.resize(static_cast<std::size_t>(NoiseSide) * NoiseSide);
    grid_->Paint(cells_.data(), creatures::PixelOf(s.DesolateColor), creatures::PixelOf(s.FullColor));
    creatures::DrawCells(picture_->image(), cells_, NoiseSide, NoiseSide, 1);
    // Marks the pass the picture now holds, letting the capture hook skip a repaint.
    painted_ = passes_;
}

// Only asks for a stop. The running loop notices and returns to GRFOKBtnClick, which cleans up.
void TDXTorsoForm::CancelBitBtnClick() { RequestStop(); }

void TDXTorsoForm::FormClose() { RequestStop(); }

} // namespace scenes
