/*
 * A Qt main window for a 2.5-D flocking flight: a fixed-width panel of sliders, colour panels,
 * check boxes and small buttons sits beside the DXDraw widget, with a status bar, a plot dock, a
 * run bar and a row of flight tools below. Panel values reach engine_.Params through BarChange as
 * sliders move and through ReadBirdsData before a start, save or print, and SetBirdsArraytoForm
 * copies the parameters back into the panel. BirdsOKBtnClick arms the seed, runs the chosen
 * scenario's start-up and hands over to RepeatUntilBirdlanded, which steps engine_.Frame under the
 * session while repainting, plotting and feeding the film recorder. The engine draws into canvas_,
 * which FormResize replaces to match DXDraw unless holdCanvas_ is set, as it is when FlyState
 * resumes a loaded state at that state's own canvas size.
 */
#include "flock25d/windows/bird_dx_form.h"

#include "app/windows/window_table.h"
#include "flock25d/dx_files.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/data_error_sink.h"
#include "platform/dialogs.h"
#include "platform/number_text.h"
#include "platform/pump.h"
#include "platform/qt/film_recorder.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/run_bar.h"
#include "platform/qt/seed_box.h"
#include "platform/run_loop.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace flock25d {

namespace {

// Face colour of the song and attack panels while they are not marked; ShowFrame also compares
// against it to tell whether the attack panel is lit.
constexpr platform::Colour ButtonFace = 0xF0F0F0;

// Where each bar and its value label sit in the panel (left, top).
struct BarPlace {
    // labelX and labelY place the value label (56 wide, 13 high) and barX and barY place the
    // slider (50 wide, 10 high), all in BirdPanel coordinates.
    DxBar bar;
    int labelX, labelY, barX, barY;
};
// BuildPanel creates one label and one slider per entry, stored at the index of the entry's DxBar;
// ReadBirdsData and SetBirdsArraytoForm index bars_ for every spec in DxBars(), so each of those
// bars needs an entry here.
constexpr BarPlace BarPlaces[] = {
    {DxBar::Scale, 8, 16, 8, 33},
    {DxBar::Size, 8, 46, 8, 60},
    {DxBar::Feed, 8, 76, 8, 88},
    {DxBar::Activity, 8, 104, 8, 120},
    {DxBar::Speed, 8, 136, 8, 152},
    {DxBar::Glide, 8, 176, 8, 192},
    {DxBar::Ferocity, 8, 216, 8, 232},
    {DxBar::Tenacity, 8, 256, 8, 272},
    {DxBar::MinVelocity, 66, 136, 63, 152},
    {DxBar::TurnMoment, 66, 176, 63, 192},
    {DxBar::ViewAngle, 66, 216, 63, 232},
    {DxBar::AvoidAngle, 66, 256, 63, 272},
    {DxBar::CopyRadius, 120, 136, 119, 152},
    {DxBar::CopyWeight, 88, 160, 119, 162},
    {DxBar::CentroidRadius, 120, 176, 119, 192},
    {DxBar::CentroidWeight, 88, 200, 119, 202},
    {DxBar::VisualRadius, 120, 216, 119, 233},
    {DxBar::VisualWeight, 88, 240, 119, 242},
    {DxBar::AvoidRadius, 120, 256, 119, 272},
    {DxBar::AvoidWeight, 88, 280, 119, 282},
};

// The caption a value label has before its bar first moves.
const char* FirstCaption(DxBar bar)
{
    // The four weight bars have no case and fall to the default, so they open with a numeric
    // caption rather than a name until ShowBarLabel first runs for them.
    switch (bar) {
    case DxBar::Scale: return "Scale";
    case DxBar::Size: return "Size";
    case DxBar::Feed: return "Feed";
    case DxBar::Activity: return "Activity";
    case DxBar::Speed: return "Speed";
    case DxBar::MinVelocity: return "Hover";
    case DxBar::CopyRadius: return "Copy";
    case DxBar::Glide: return "Glide";
    case DxBar::TurnMoment: return "Turn";
    case DxBar::CentroidRadius: return "Center";
    case DxBar::Ferocity: return "Ferocity";
    case DxBar::ViewAngle: return "View";
    case DxBar::VisualRadius: return "Distance";
    case DxBar::Tenacity: return "Defend";
    case DxBar::AvoidAngle: return "Avoid";
    case DxBar::AvoidRadius: return "Distance";
    default: return "0.123";
    }
}

// Which bars each scenario enables: E for flat, Centers inn, and the three
// frenzies in turn (a frenzy shows what it enables and hides the rest).
struct Layout {
    DxBar bar;
    // Read by ApplyLayout at the index given by the Scenario's numeric value; any letter other
    // than 'E' means disabled and hidden.
    const char* enabled; // one letter per scenario 0..5: E enabled, H disabled and hidden
};
// Example: Scale "HHEEEE" is hidden for scenarios 0 and 1 and shown for 2 to 5. Glide, Ferocity
// and Tenacity are H in every column, so once a layout is applied they reappear only through
// ShowAllBars.
constexpr Layout Layouts[] = {
    {DxBar::Size, "EEEHHH"},         {DxBar::Scale, "HHEEEE"},          {DxBar::Feed, "HHHHEH"},
    {DxBar::Activity, "HHEHHH"},     {DxBar::Speed, "EEEHHE"},          {DxBar::MinVelocity, "EEHHHH"},
    {DxBar::CopyRadius, "EEHHHH"},   {DxBar::CopyWeight, "EEEHHH"},     {DxBar::Glide, "HHHHHH"},
    {DxBar::TurnMoment, "EEHHHH"},   {DxBar::CentroidRadius, "EEHHHH"}, {DxBar::CentroidWeight, "EEEHHH"},
    {DxBar::Ferocity, "HHHHHH"},     {DxBar::ViewAngle, "EEHHHH"},      {DxBar::VisualRadius, "EEHHHH"},
    {DxBar::VisualWeight, "EEHHHH"}, {DxBar::Tenacity, "HHHHHH"},       {DxBar::AvoidAngle, "EEHHHH"},
    {DxBar::AvoidRadius, "EEEHHH"},  {DxBar::AvoidWeight, "EEEHHH"},
};

// The button belongs to parent and is placed at a fixed 24 by 24 square at (x, y).
QToolButton* SmallButton(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setGeometry(x, y, 24, 24);
    return b;
}

// A 13-pixel-high caption at (x, y), 50 wide unless told otherwise; the parent owns it.
QLabel* PanelLabel(QWidget* parent, const QString& text, int x, int y, int width = 50)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, width, 13);
    return l;
}

// Sizes a caption to its whole text (never narrower than it was laid out); one
// that would then pass the right edge of its parent's inside moves left to
// end there.
void FitToText(QWidget* w)
{
    // The first call stores the laid-out x and width as dynamic properties, so every later fit
    // measures from that original place rather than from the last fit.
    if (!w->property("homeX").isValid()) {
        w->setProperty("homeX", w->x());
        w->setProperty("homeWidth", w->width());
    }
    const int width = std::max(w->property("homeWidth").toInt(), w->sizeHint().width());
    int x = w->property("homeX").toInt();
    if (QWidget* parent = w->parentWidget()) {
        // One past the rightmost inside pixel. Example: a 177-wide panel with no margins gives
        // 177; a caption at x 120 needing 70 pixels would end at 190, so it moves to x 107. A
        // caption wider than the whole inside is pinned at x 0.
        const int room = parent->contentsRect().right() + 1;
        if (x + width > room)
            x = std::max(0, room - width);
    }
    w->setGeometry(x, w->y(), width, w->height());
}

} // namespace

// The engine is built on the services' random source, the same one that seed_ arms before a start
// and that state files save and restore.
TBirdDXForm::TBirdDXForm(app::AppContext& context, platform::FormSpec spec)
    : Form(std::move(spec), context.services),
      context_(context),
      engine_(context.services.random)
{
    resize(589, 460);
    QFont small = font();
    // Widgets made after this inherit the 10-pixel font unless they are given their own.
    small.setPixelSize(10);
    setFont(small);

    auto* body = new QWidget(this);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    BirdPanel = new QWidget(body);
    BirdPanel->setObjectName("BirdPanel");
    // The panel keeps a fixed 177-pixel width, and DXDraw takes stretch 1, so any growth of the
    // window goes to the drawing area.
    BirdPanel->setFixedWidth(177);
    BirdPanel->setMinimumHeight(406);
    DXDraw = new QWidget(body);
    DXDraw->setObjectName("DXDraw");
    DXDraw->setMinimumSize(MinCanvasSide, MinCanvasSide);
    // Resize and paint events of DXDraw come to eventFilter, which keeps the canvas sized and
    // draws it.
    DXDraw->installEventFilter(this);
    row->addWidget(BirdPanel);
    row->addWidget(DXDraw, 1);
    setCentralWidget(body);

    auto* bar = new QStatusBar(this);
    bar->setObjectName("StatusBar1");
    bar->setSizeGripEnabled(false);
    // Panel 0 shows a lost hunter, panel 1 the crash text and panel 2 the counts (see ShowFrame);
    // only the last stretches.
    const int widths[3] = {70, 70, 50};
    for (int i = 0; i < 3; ++i) {
        statusPanels_[i] = new QLabel(bar);
        statusPanels_[i]->setObjectName(QString("StatusPanel%1").arg(i));
        statusPanels_[i]->setMinimumWidth(widths[i]);
        bar->addWidget(statusPanels_[i], i == 2 ? 1 : 0);
    }
    bar->setProperty("helpContext", 8035);
    setStatusBar(bar);
    // MakePlot has to run before the next line, which asks plot_ for its toggle button.
    MakePlot();
    bar->addPermanentWidget(plot_->MakeToggleButton(bar));

    // The first canvas takes the engine's own size; FormResize swaps it for DXDraw's size once the
    // widget is resized.
    canvas_ = std::make_unique<platform::ImageCanvas>(engine_.CanvasWidth, engine_.CanvasHeight, White);
    engine_.AttachCanvas(canvas_.get());
    engine_.AttachSession(&Session());
    Session().SetPoster(PostToEventQueue());
    platform::AddRunBar(*this, Session(), "frames");
    // Creates seed_ and recorder_, which every start and run below rely on.
    BuildFlightTools();

    // Must come before SetBirdsDefault and SetBirdsArraytoForm, which use BirdSongPanel, bars_,
    // labels_ and the colour panels made here.
    BuildPanel();

    // Create: no scenario yet, no list ready, the defaults in the panel.
    context_.flocks.ready = false;
    SetBirdsDefault();
    SetBirdsArraytoForm();
}

// Detaches the canvas before canvas_ is destroyed with the other members, so the engine is not
// left holding its pointer.
TBirdDXForm::~TBirdDXForm() { engine_.AttachCanvas(nullptr); }

void TBirdDXForm::BuildPanel()
{
    // Every control is placed at fixed pixel positions inside BirdPanel; nothing here uses a
    // layout.
    QWidget* p = BirdPanel;
    FPSCB = new QCheckBox("FPS", p);
    FPSCB->setObjectName("FPSCB");
    FPSCB->setGeometry(2, 1, 38, 15);
    Form::SetHint(FPSCB, "Display Crashed on Screen");
    BirdBGCB = new QCheckBox(":)", p);
    BirdBGCB->setObjectName("BirdBGCB");
    BirdBGCB->setGeometry(40, 1, 30, 15);
    Form::SetHint(BirdBGCB, "Display Background during Centers Inn");

    BirdsNameEdit = new QLineEdit("Big Red.brd", p);
    BirdsNameEdit->setObjectName("BirdsNameEdit");
    BirdsNameEdit->setGeometry(72, 0, 97, 21);
    Form::SetHint(BirdsNameEdit, "Bird name goes here");
    BirdsBtn = new QPushButton("Birds", p);
    BirdsBtn->setObjectName("BirdsBtn");
    BirdsBtn->setGeometry(72, 24, 65, 25);
    QFont bold = font();
    bold.setBold(true);
    QFont big = bold;
    big.setPixelSize(19);
    BirdsBtn->setFont(big);
    Form::SetHint(BirdsBtn, "Set Birds count");
    BirdsEdit = new QLineEdit("20", p);
    BirdsEdit->setObjectName("BirdsEdit");
    BirdsEdit->setGeometry(136, 24, 33, 25);
    BirdsEdit->setFont(bold);
    Form::SetHint(BirdsEdit, "How many?");
    BirdSongBtn = new QToolButton(p);
    BirdSongBtn->setObjectName("BirdSongBtn");
    BirdSongBtn->setText(QString::fromUtf8("\u266A"));
    BirdSongBtn->setGeometry(74, 54, 23, 25);
    Form::SetHint(BirdSongBtn, "Open Bird song");
    SongEdit = new QLineEdit("Big Red.wav", p);
    SongEdit->setObjectName("SongEdit");
    SongEdit->setGeometry(96, 56, 73, 21);
    WingColorPanel = new platform::ColourPanel("WingColorPanel", "", platform::ColourPanel::Look::Bordered, p);
    WingColorPanel->setGeometry(72, 80, 17, 25);
    Form::SetHint(WingColorPanel, "Wing Color");
    BirdsColorPanel = new platform::ColourPanel("BirdsColorPanel", "", platform::ColourPanel::Look::Bordered, p);
    // The body panel overlaps the wing panel and is raised above it, so the wing colour shows only
    // as the strip around it.
    BirdsColorPanel->setGeometry(64, 88, 33, 9);
    Form::SetHint(BirdsColorPanel, "Body Color");
    BirdsColorPanel->raise();

    PanelLabel(p, "Color", 72, 104, 40);
    auto* flight = PanelLabel(p, "Flight", 68, 120, 40);
    flight->setFont(bold);
    PanelLabel(p, "Radius", 120, 104, 50);
    auto* weight = PanelLabel(p, "Weight", 121, 120, 50);
    QFont boldItalic = bold;
    boldItalic.setItalic(true);
    weight->setFont(boldItalic);

    for (const BarPlace& place : BarPlaces) {
        const DxBarSpec& spec = SpecOf(place.bar);
        const auto index = static_cast<std::size_t>(place.bar);
        // The label is made before its slider and takes its object name from the spec; its caption
        // is FirstCaption's until ShowBarLabel replaces it.
        auto* label = PanelLabel(p, FirstCaption(place.bar), place.labelX, place.labelY, 56);
        label->setObjectName(spec.Label);
        labels_[index] = label;
        FitToText(label);
        auto* slider = new QSlider(Qt::Horizontal, p);
        slider->setObjectName(spec.TrackBar);
        slider->setRange(spec.Min, spec.Max);
        slider->setValue(spec.Start);
        slider->setPageStep(spec.PageSize);
        slider->setSingleStep(1);
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setTickInterval(spec.TickFrequency);
        slider->setGeometry(place.barX, place.barY, 50, 10);
        // Only the text before the first '|' of the spec's hint becomes the tooltip.
        Form::SetHint(slider, QString(spec.Hint).section('|', 0, 0));
        slider->setProperty("helpContext", spec.HelpContext);
        bars_[index] = slider;
        // Each lambda carries its own DxBar, so one handler serves all twenty sliders.
        connect(slider, &QSlider::valueChanged, this, [this, b = place.bar](int position) { BarChange(b, position); });
    }
    // Some labels overlap sliders made after them (the CopyWeight label at y 160 reaches into the
    // Hover slider at y 152 to 162), so all labels are lifted above every slider.
    for (QLabel* label : labels_)
        label->raise();

    BirdsSizeRG = new QGroupBox("Flights of fancy", p);
    BirdsSizeRG->setObjectName("BirdsSizeRG");
    BirdsSizeRG->setGeometry(2, 296, 175, 57);
    Form::SetHint(BirdsSizeRG, "Flights of fancy");
    for (int i = 0; i < ScenarioCount; ++i) {
        auto* radio = new QRadioButton(ScenarioText(static_cast<Scenario>(i)), BirdsSizeRG);
        radio->setObjectName(QString("BirdsSizeRG%1").arg(i));
        // Two columns 84 wide and rows 14 high; for example button 3 goes to (90, 27).
        radio->setGeometry(6 + (i % 2) * 84, 13 + (i / 2) * 14, 84, 14);
        FitToText(radio);
        scenarioButtons_[static_cast<std::size_t>(i)] = radio;
    }
    // The first scenario starts chosen; the radios share the group box, so choosing one clears the
    // others.
    scenarioButtons_[0]->setChecked(true);

    auto* help = SmallButton(p, "HelpBtn", "?", 8, 354);
    Form::SetHint(help, "Help or F1 something");
    auto* clear = SmallButton(p, "ClearBtn", "C", 36, 354);
    Form::SetHint(clear, "Clear Birds to 1 Default Flock");
    auto* print = SmallButton(p, "PrintitBtn", "P", 65, 354);
    Form::SetHint(print, "Print Bird Data");
    auto* open = SmallButton(p, "BirdFileBtn", "O", 93, 354);
    Form::SetHint(open, "Open Bird file");
    auto* frenzy = SmallButton(p, "BirdsFrenzyBtn", "*", 122, 354);
    Form::SetHint(frenzy, "Load a Frenzy");
    auto* save = SmallButton(p, "BirdsSaveBtn", "S", 150, 354);
    Form::SetHint(save, "Save bird file");
    auto* exit = SmallButton(p, "ExitBtn", "X", 8, 380);
    Form::SetHint(exit, "Exit");
    BirdSongPanel = new platform::ColourPanel("BirdSongPanel", "~", platform::ColourPanel::Look::Bordered, p);
    BirdSongPanel->setGeometry(36, 380, 24, 24);
    Form::SetHint(BirdSongPanel, "Sing Bird Song");
    auto* frantic = SmallButton(p, "DoFranticBtn", "!", 65, 380);
    Form::SetHint(frantic, "Frantic Birds eye or  Maze pole");
    AttackBtn = new platform::ColourPanel("AttackBtn", "@", platform::ColourPanel::Look::Bordered, p);
    AttackBtn->setGeometry(93, 380, 24, 24);
    Form::SetHint(AttackBtn, "Attack a Frenzy");
    CancelBitBtn = SmallButton(p, "CancelBitBtn", QString::fromUtf8("\u25A0"), 122, 380);
    Form::SetHint(CancelBitBtn, "Freeze Frame");
    BirdsOKBtn = SmallButton(p, "BirdsOKBtn", QString::fromUtf8("\u25B6"), 150, 380);
    Form::SetHint(BirdsOKBtn, "Fly birdy fly");
    BirdSongPanel->setColour(ButtonFace);
    AttackBtn->setColour(ButtonFace);
    // keyPressEvent reads these helpContext values on F1, walking up from the focused control;
    // each slider already carries its spec's own value.
    for (auto [widget, context] : std::initializer_list<std::pair<QWidget*, int>>{{BirdsEdit, 8010},
                                                                                  {BirdsColorPanel, 8018},
                                                                                  {WingColorPanel, 8018},
                                                                                  {FPSCB, 8004},
                                                                                  {BirdBGCB, 8007},
                                                                                  {BirdsSizeRG, 8003},
                                                                                  {BirdSongPanel, 8000},
                                                                                  {AttackBtn, 8000}})
        widget->setProperty("helpContext", context);

    connect(BirdsOKBtn, &QToolButton::clicked, this, &TBirdDXForm::BirdsOKBtnClick);
    connect(CancelBitBtn, &QToolButton::clicked, this, &TBirdDXForm::CancelBitBtnClick);
    connect(BirdsBtn, &QPushButton::clicked, this, &TBirdDXForm::BirdsBtnClick);
    connect(BirdsColorPanel, &QPushButton::clicked, this, &TBirdDXForm::BirdsColorPanelClick);
    connect(WingColorPanel, &QPushButton::clicked, this, &TBirdDXForm::WingColorPanelClick);
    connect(BirdSongBtn, &QToolButton::clicked, this, &TBirdDXForm::BirdSongBtnClick);
    connect(BirdSongPanel, &QPushButton::clicked, this, &TBirdDXForm::BirdSongPanelClick);
    connect(open, &QToolButton::clicked, this, &TBirdDXForm::BirdFileBtnClick);
    connect(save, &QToolButton::clicked, this, &TBirdDXForm::BirdsSaveBtnClick);
    connect(clear, &QToolButton::clicked, this, &TBirdDXForm::ClearBtnClick);
    connect(print, &QToolButton::clicked, this, &TBirdDXForm::PrintitBtnClick);
    connect(frenzy, &QToolButton::clicked, this, &TBirdDXForm::BirdsFrenzyBtnClick);
    connect(frantic, &QToolButton::clicked, this, &TBirdDXForm::DoFranticBtnClick);
    connect(AttackBtn, &QPushButton::clicked, this, &TBirdDXForm::AttackBtnClick);
    connect(help, &QToolButton::clicked, this, &TBirdDXForm::HelpBtnClick);
    connect(exit, &QToolButton::clicked, this, &TBirdDXForm::ExitBtnClick);
}

// ---------------------------------------------------------------- panel

void TBirdDXForm::ShowBarLabel(DxBar bar, int position)
{
    // The caption comes from BarLabel for the slider position, and the label is refitted because
    // its text width changes.
    QLabel* label = labels_[static_cast<std::size_t>(bar)];
    label->setText(platform::qs(BarLabel(bar, position)));
    FitToText(label);
}

void TBirdDXForm::BarChange(DxBar bar, int position)
{
    const auto index = static_cast<std::size_t>(bar);
    // The visual and avoid radii may not go below Params.Size; a lower position is replaced by the
    // size. Example: with Size 12, dragging VisualRadius to 8 stores 12 and moves the slider back
    // to 12.
    if ((bar == DxBar::VisualRadius || bar == DxBar::AvoidRadius) && position < engine_.Params.Size) {
        StoreBar(engine_.Params, bar, engine_.Params.Size);
        // The nested call gets a position equal to Size, which is not below it, so it stores and
        // labels normally and the recursion stops after one level; the two lines after it repeat
        // the same value.
        bars_[index]->setValue(engine_.Params.Size); // runs this handler again with the size
        ShowBarLabel(bar, engine_.Params.Size);
        return;
    }
    StoreBar(engine_.Params, bar, position);
    ShowBarLabel(bar, position);
}

// Returns false and leaves engine_.Params untouched when the count is below 1; a count that fails
// to parse is reported to the data-error sink before the value is tested.
bool TBirdDXForm::ReadBirdsData()
{
    const auto count = platform::parseInteger(BirdsEdit->text().toStdString());
    if (!count.ok())
        services_.dataErrors.reportDataError(BirdsEdit->text().toStdString(), count.errorPosition);
    if (count.value < 1) {
        ShowMessage("The number of birds must be at least 1");
        return false;
    }
    // Counts above MaxBirdCount are cut to it, and the edit box is rewritten with the count
    // actually used.
    engine_.Params.BirdCount = std::min(count.value, MaxBirdCount);
    BirdsEdit->setText(QString::number(engine_.Params.BirdCount));
    for (const DxBarSpec& spec : DxBars())
        StoreBar(engine_.Params, spec.Bar, bars_[static_cast<std::size_t>(spec.Bar)]->value());
    engine_.Params.Name = BirdsNameEdit->text().toStdString();
    engine_.Params.SongFile = SongEdit->text().toStdString();
    engine_.Params.BodyColor = BirdsColorPanel->colour();
    engine_.Params.WingColor = WingColorPanel->colour();
    return true;
}

void TBirdDXForm::SetBirdsArraytoForm()
{
    // engine_.Params is first replaced by what ThroughPanel returns, and every control is then
    // filled from that result.
    engine_.Params = ThroughPanel(engine_.Params);
    BirdsEdit->setText(QString::number(engine_.Params.BirdCount));
    for (const DxBarSpec& spec : DxBars()) {
        const auto index = static_cast<std::size_t>(spec.Bar);
        const int position = BarPosition(engine_.Params, spec.Bar);
        // Blocks valueChanged while setting, so BarChange does not run, the radius floor is not
        // applied and nothing is stored back while the panel is filled.
        const QSignalBlocker quiet(bars_[index]);
        bars_[index]->setValue(position);
        ShowBarLabel(spec.Bar, position);
    }
    BirdsNameEdit->setText(platform::qs(engine_.Params.Name));
    SongEdit->setText(platform::qs(engine_.Params.SongFile));
    BirdsColorPanel->setColour(engine_.Params.BodyColor);
    WingColorPanel->setColour(engine_.Params.WingColor);
}

void TBirdDXForm::SetBirdsDefault()
{
    // Besides the engine's defaults, the frenzy list is marked not ready and the song mark is
    // turned off with its panel back to the face colour.
    engine_.SetBirdsDefault();
    context_.flocks.ready = false;
    songMark_ = false;
    BirdSongPanel->setColour(ButtonFace);
}

void TBirdDXForm::ApplyLayout(Scenario s)
{
    const auto column = static_cast<std::size_t>(s);
    for (const Layout& layout : Layouts) {
        QSlider* slider = bars_[static_cast<std::size_t>(layout.bar)];
        QLabel* label = labels_[static_cast<std::size_t>(layout.bar)];
        // Whatever ran before, the scenario's own bars are shown and the
        // others hidden.
        const bool enabled = layout.enabled[column] == 'E';
        // Enabled and visible always move together, and each of the twenty bars is set, whatever
        // the previous layout left.
        slider->setEnabled(enabled);
        slider->setVisible(enabled);
        label->setVisible(enabled);
    }
}

void TBirdDXForm::ShowAllBars()
{
    // Undoes any layout: every bar and label is shown and every bar enabled.
    for (std::size_t i = 0; i < bars_.size(); ++i) {
        bars_[i]->setVisible(true);
        bars_[i]->setEnabled(true);
        labels_[i]->setVisible(true);
    }
}

Scenario TBirdDXForm::ChosenScenario() const
{
    // Returns the first checked button's index as a Scenario, and BirdsEye if none is checked.
    for (int i = 0; i < ScenarioCount; ++i)
        if (scenarioButtons_[static_cast<std::size_t>(i)]->isChecked())
            return static_cast<Scenario>(i);
    return Scenario::BirdsEye;
}

// Callers join this to file names by plain string concatenation, adding no separator of their own.
std::string TBirdDXForm::ProgramDir() const { return context_.options.settings.ProgramDir; }

void TBirdDXForm::ShowMessage(const std::string& text) { services_.dialogs.show(platform::MessageKind::Plain, text); }

// ---------------------------------------------------------------- runs

void TBirdDXForm::BirdsOKBtnClick()
{
    // A loop further down is still running: let it end, then start.
    if (Session().DeferIfRunning([this] { BirdsOKBtnClick(); }))
        return;
    // Reading the panel comes first; when the count is refused nothing else about the run has
    // changed yet.
    if (!ReadBirdsData())
        return;
    // A seed that is no number stops the start before anything changes; a
    // good one is handed to the start-up itself below.
    if (platform::Random check; !seed_->Arm(check))
        return;
    // Applied just after the layout and before each start-up, so every start-up draws from the
    // seeded random source.
    const auto armed = [this] { seed_->Arm(services_.random); };
    if (holdCanvas_) {
        // The canvas of a loaded flight goes back to the window's size.
        holdCanvas_ = false;
        FormResize();
    }
    // The button stays disabled for the run; the frenzy failures below and the end of
    // RepeatUntilBirdlanded enable it again.
    BirdsOKBtn->setEnabled(false);
    engine_.CrashCount = 0;
    engine_.AttackMark = false;
    AttackBtn->setColour(ButtonFace);
    const Scenario s = ChosenScenario();
    // Frame counting, plotting and the film all start from frame 0 for a fresh start.
    frames_ = 0;
    switch (s) {
    case Scenario::BirdsEye:
        ApplyLayout(s);
        armed();
        engine_.BirdseyeStartup();
        break;
    case Scenario::MazePole:
        ApplyLayout(s);
        armed();
        engine_.MazepoleStartup();
        break;
    case Scenario::CentersInn:
        ApplyLayout(s);
        armed();
        engine_.CentersinnStartup();
        break;
    default: {
        // The ready flag must have been set from elsewhere before a frenzy can start; it is
        // cleared while the files load and set again only if at least one flock comes back.
        if (!context_.flocks.ready) {
            BirdsOKBtn->setEnabled(true);
            ShowMessage("Load a Frenzy file first");
            return;
        }
        context_.flocks.ready = false;
        // Every message from loading is shown one dialog at a time before the flocks are handed to
        // the engine.
        const FrenzyLoad load = FrenzyFilesArray(context_.flocks.birdFiles, ProgramDir(), &services_.dataErrors);
        for (const std::string& message : load.Messages)
            ShowMessage(message);
        engine_.SetFrenzyFlocks(load.Flocks);
        if (engine_.Flocks.empty()) {
            BirdsOKBtn->setEnabled(true);
            ShowMessage("Load a Frenzy file first");
            return;
        }
        context_.flocks.ready = true;
        setWindowTitle(platform::qs(BirdsInThePiCaption(engine_.FrenzyBirdTotal())));
        ApplyLayout(s);
        armed();
        // Fly and feed frenzies start directly; any other frenzy scenario reads the hunter spec,
        // shows each problem found, and starts the predator run with it.
        if (s == Scenario::FlyRenzy) {
            engine_.FrilightStartup();
        } else if (s == Scenario::FeedRenzy) {
            engine_.FeedrenzyStartup();
        } else {
            std::vector<std::string> problems;
            const HunterSpec hunter = ReadHunter(ProgramDir(), &problems);
            for (const std::string& problem : problems)
                ShowMessage("hunter.hk: " + problem);
            engine_.PredrenzyStartup(hunter);
            // The predator start-up may change Params.Speed, so the speed slider is moved to it;
            // this setValue is not blocked, so BarChange also runs and stores the value.
            const auto speed = static_cast<std::size_t>(DxBar::Speed);
            bars_[speed]->setValue(engine_.Params.Speed);
            ShowBarLabel(DxBar::Speed, engine_.Params.Speed);
        }
        break;
    }
    }
    // Tells the seed box the run has started, after the start-up has drawn from the armed source.
    seed_->Started(services_.random);
    RepeatUntilBirdlanded();
}

void TBirdDXForm::RepeatUntilBirdlanded()
{
    // Each run is bracketed by Begin here and Finish at the end; the hooks below capture
    // nextFrameAt and last by reference, so they are good only while this function runs.
    Session().Begin();
    platform::RunHooks hooks;
    double nextFrameAt = static_cast<double>(services_.clock.milliseconds());
    hooks.SlowMotionMs = [this, &nextFrameAt] {
        if (FramesPerSecond <= 0)
            return 0;
        // Frames are scheduled on a fixed grid of 1000 / FramesPerSecond ms; a value of zero or
        // less means no wait. Example: at 25 frames per second each frame is 40 ms after the last.
        nextFrameAt += 1000.0 / FramesPerSecond;
        const auto now = static_cast<double>(services_.clock.milliseconds());
        if (nextFrameAt < now)
            nextFrameAt = now;
        // When a frame runs late the schedule is moved to now, so the wait is 0 and no burst of
        // catch-up frames follows; a frame due 15 ms ahead waits 15 ms.
        return static_cast<int>(nextFrameAt - now);
    };
    // The counts are plotted when the flock is drawn, not every frame.
    FrameCounts last;
    // frames_ may start above 0 after a loaded state, so the plot counts frames from this run's
    // start; a run resumed at frame 300 plots its fifth frame at 5.
    const long firstFrame = frames_;
    plot_->Clear();
    // update() repaints through eventFilter's paint branch; sampling is skipped until this run has
    // stepped at least once.
    hooks.Display = [this, &last, firstFrame] {
        DXDraw->update();
        if (frames_ > firstFrame)
            SamplePlot(frames_ - firstFrame, last);
    };
    Session().Loop(
        [this, &last, firstFrame] {
            // The step returns Continue every time, so the run's end comes from outside this step.
            const FrameCounts counts = engine_.Frame();
            last = counts;
            ++frames_;
            ShowFrame(counts);
            // A film opens on the run's first frame, not on the canvas the
            // last run left.
            if (frames_ == firstFrame + 1)
                recorder_->RunBegun();
            return platform::StepVerdict::Continue;
        },
        recorder_->Watch(hooks));
    // Stopping the run closes the film, so that it plays.
    recorder_->RunEnded();
    // A run that ended by itself (all caught, too many crashes) may start again.
    if (engine_.Running != Scenario::None && isVisible())
        BirdsOKBtn->setEnabled(true);
    Session().Finish();
}

// The three series names are in the order SamplePlot appends its values: in the pie, grounded,
// flying.
void TBirdDXForm::MakePlot()
{
    plot_ = new platform::PlotPanel(services_, "Birds", {"in the pie", "grounded", "flying"}, this);
    addDockWidget(Qt::BottomDockWidgetArea, plot_);
    plot_->RememberShown(context_.options.settings.PlotsShown(), app::PlotBits::Flock25D, false);
}

void TBirdDXForm::SamplePlot(long frame, const FrameCounts& counts)
{
    // The order here must match the series names given in MakePlot.
    const std::array<int64_t, 3> values{counts.InPie, counts.Grounded, counts.Flying};
    plot_->Append(frame, values);
    plot_->Refresh();
}

void TBirdDXForm::ShowFrame(const FrameCounts& counts)
{
    // Panel 0 is written only while a predator run has its hunter off screen, and panel 1 only
    // while the FPS box is checked; panel 2 gets the counts every frame.
    if (engine_.Running == Scenario::Predatorenzy && !engine_.TheHunter.OnScreen)
        statusPanels_[0]->setText("Hunter Lost");
    if (FPSCB->isChecked())
        statusPanels_[1]->setText(platform::qs(engine_.CrashText()));
    statusPanels_[2]->setText(platform::qs(DxEngine::CountsText(counts)));
    // When the engine drops the attack mark by itself, the panel goes back to the face colour.
    if (!engine_.AttackMark && AttackBtn->colour() != ButtonFace)
        AttackBtn->setColour(ButtonFace);
}

void TBirdDXForm::CancelBitBtnClick()
{
    Session().RequestStop();
    holdCanvas_ = false;
    // Queued events are handled before and after the title and bars are restored, and the engine
    // is cancelled only after both.
    services_.pump.processPendingEvents();
    setWindowTitle("Birds 2.5 D");
    ShowAllBars();
    services_.pump.processPendingEvents();
    BirdsOKBtn->setEnabled(true);
    engine_.Cancel();
}

void TBirdDXForm::BirdsBtnClick()
{
    // Parses like ReadBirdsData but only changes the bird count, clamped between
    // MinButtonBirdCount and MaxBirdCount, and titles the window with it.
    const auto count = platform::parseInteger(BirdsEdit->text().toStdString());
    if (!count.ok())
        services_.dataErrors.reportDataError(BirdsEdit->text().toStdString(), count.errorPosition);
    if (count.value < 1) {
        ShowMessage("The number of birds must be at least 1");
        return;
    }
    const int32_t n = std::clamp(count.value, MinButtonBirdCount, MaxBirdCount);
    BirdsEdit->setText(QString::number(n));
    engine_.SetBirdCount(n);
    setWindowTitle(platform::qs(BirdsInThePiCaption(n)));
}

void TBirdDXForm::DoFranticBtnClick() { engine_.FranticJolt(); }

void TBirdDXForm::AttackBtnClick()
{
    // Only toggles while the engine reports it is flying; when marked the panel takes the wing
    // colour.
    if (!engine_.Flying())
        return;
    engine_.AttackMark = !engine_.AttackMark;
    AttackBtn->setColour(engine_.AttackMark ? WingColorPanel->colour() : ButtonFace);
}

void TBirdDXForm::FormClose()
{
    // Stops any run and enables the start button again; the engine is not cancelled here, unlike
    // ReallyClose.
    Session().RequestStop();
    BirdsOKBtn->setEnabled(true);
}

void TBirdDXForm::ReallyClose()
{
    // Stops the run and cancels the engine before the base class closes the window.
    Session().RequestStop();
    engine_.Cancel();
    Form::ReallyClose();
}

void TBirdDXForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_F1) {
        // The topic of the control in focus, or the window's.
        for (QWidget* w = focusWidget(); w && w != this; w = w->parentWidget()) {
            // The first widget from the focused one up to, but not including, the window that has
            // a helpContext wins; with none, topic 8000 opens.
            const QVariant context = w->property("helpContext");
            if (context.isValid()) {
                OpenHelp(context.toInt());
                return;
            }
        }
        OpenHelp(8000);
        return;
    }
    Form::keyPressEvent(event);
}

void TBirdDXForm::showEvent(QShowEvent* event)
{
    // Show: the panel shows the current parameters (not during a flight,
    // whose panel the user may be moving).
    if (!Session().Running())
        SetBirdsArraytoForm();
    // The panel is refreshed from the parameters only when no flight is running.
    Form::showEvent(event);
}

bool TBirdDXForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DXDraw) {
        if (event->type() == QEvent::Resize) {
            // The resize is not consumed, so the base filter still sees it after the canvas is
            // resized.
            FormResize();
        } else if (event->type() == QEvent::Paint) {
            QPainter painter(DXDraw);
            // Draws the canvas at the origin and consumes the event, so the widget's own painting
            // never runs.
            painter.drawImage(0, 0, canvas_->image());
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

void TBirdDXForm::FormResize()
{
    // A canvas held for a loaded state keeps its size whatever the widget does.
    if (holdCanvas_)
        return;
    // Neither side drops below MinCanvasSide; an unchanged size keeps the current canvas and its
    // picture, while any other size starts a new white one.
    const int w = std::max(DXDraw->width(), MinCanvasSide);
    const int h = std::max(DXDraw->height(), MinCanvasSide);
    if (canvas_ && canvas_->width() == w && canvas_->height() == h)
        return;
    canvas_ = std::make_unique<platform::ImageCanvas>(w, h, White);
    engine_.AttachCanvas(canvas_.get());
    engine_.CanvasWidth = w;
    engine_.CanvasHeight = h;
}

// ---------------------------------------------------------------- files and extras

void TBirdDXForm::BirdsColorPanelClick()
{
    // The dialog is told whether the screen has at least 24-bit colour; the parameter changes only
    // when a colour comes back.
    if (const auto colour = BirdsColorPanel->Choose(services_.dialogs, services_.screen.colourDepth() >= 24))
        engine_.Params.BodyColor = *colour;
}

void TBirdDXForm::WingColorPanelClick()
{
    if (const auto colour = WingColorPanel->Choose(services_.dialogs, services_.screen.colourDepth() >= 24))
        engine_.Params.WingColor = *colour;
}

void TBirdDXForm::BirdSongBtnClick()
{
    // Only the chosen file's name is kept, without its folder, and only for an existing file
    // ending in .wav in any case; BirdSongPanelClick later looks for that name in ProgramDir.
    const auto chosen = services_.dialogs.openFile(
        {"Bird Song Files", "Bird Songs (*.wav)|*.wav", ProgramDir(), SongEdit->text().toStdString(), "wav", {}});
    if (!chosen)
        return;
    std::error_code ec;
    if (std::filesystem::is_regular_file(*chosen, ec) && flock3d::LowerExtension(*chosen) == ".wav") {
        const std::string name = std::filesystem::path(*chosen).filename().string();
        SongEdit->setText(platform::qs(name));
        engine_.Params.SongFile = name;
    }
}

void TBirdDXForm::BirdSongPanelClick()
{
    // Each click flips the mark; turning it off only resets the panel colour.
    songMark_ = !songMark_;
    if (!songMark_) {
        BirdSongPanel->setColour(ButtonFace);
        return;
    }
    const std::string path = ProgramDir() + engine_.Params.SongFile;
    std::error_code ec;
    // An existing .wav lights the panel in the body colour and plays it; a missing one clears the
    // mark again and names the path that was tried.
    if (std::filesystem::is_regular_file(path, ec) && flock3d::LowerExtension(path) == ".wav") {
        BirdSongPanel->setColour(BirdsColorPanel->colour());
        if (services_.sound.available()) {
            services_.sound.play(path);
        } else if (!soundWarned_) {
            // Said once, when a song is first asked for rather than at start-up.
            soundWarned_ = true;
            ShowMessage("Cannot locate WINMM.DLL or MMSYSTEM.DLL.. no sounds");
        }
    } else {
        BirdSongPanel->setColour(ButtonFace);
        songMark_ = false;
        ShowMessage("BirdSong File Does NOT Exist!\n" + path);
    }
}

void TBirdDXForm::BirdFileBtnClick()
{
    // Any running flight is asked to stop before the dialog opens, and the start button is enabled
    // at the end whether or not a file was loaded.
    Session().RequestStop();
    const auto chosen = services_.dialogs.openFile(
        {"Bird Files", "Birds (*.brd)|*.brd", ProgramDir(), BirdsNameEdit->text().toStdString(), "brd", {}});
    if (chosen) {
        std::error_code ec;
        std::string error;
        // The file is read into a copy, so a failed or refused load leaves engine_.Params as it
        // was.
        DxBirdParams loaded = engine_.Params;
        if (std::filesystem::is_regular_file(*chosen, ec) && flock3d::LowerExtension(*chosen) == ".brd" &&
            BirdFileOpen(*chosen, loaded, &services_.dataErrors, &error)) {
            // The name box shows the bird name the file holds, so that the
            // next Save writes it back unchanged.
            engine_.Params = loaded;
            SetBirdsArraytoForm();
        } else if (!error.empty()) {
            // An error text from BirdFileOpen is shown as given; a failure without one, such as a
            // name not ending in .brd, gets a short generic message.
            ShowMessage(error);
        } else {
            ShowMessage("file booboo");
        }
    }
    BirdsOKBtn->setEnabled(true);
}

void TBirdDXForm::BirdsSaveBtnClick()
{
    auto chosen = services_.dialogs.saveFile(
        {"Bird Files", "Birds (*.brd)|*.brd", ProgramDir(), BirdsNameEdit->text().toStdString(), "brd", {}});
    if (!chosen)
        return;
    // A name with no extension gets .brd added; any other extension refuses the save. Example:
    // flock becomes flock.brd, while flock.txt is not saved.
    const std::string extension = flock3d::LowerExtension(*chosen);
    if (extension.empty()) {
        *chosen += ".brd";
    } else if (extension != ".brd") {
        ShowMessage("Not saved: a bird file's name ends in .brd\n" + *chosen);
        return;
    }
    // ReadBirdsData writes the panel into engine_.Params; on refusal the earlier parameters are
    // put back, and after a good read they stay in use, whether or not the file is then written.
    const DxBirdParams before = engine_.Params;
    if (!ReadBirdsData()) {
        engine_.Params = before;
        return;
    }
    std::string error;
    if (!SaveBirdsFile(*chosen, engine_.Params, &error))
        ShowMessage("Cannot save " + *chosen + (error.empty() ? "" : ": " + error));
}

void TBirdDXForm::ClearBtnClick()
{
    // Defaults go into the engine first, then through SetBirdsArraytoForm into the panel.
    SetBirdsDefault();
    SetBirdsArraytoForm();
}

void TBirdDXForm::PrintitBtnClick()
{
    if (!ReadBirdsData())
        return;
    // The report is written whole to a fixed name in ProgramDir and then handed to the shell to
    // open; either failure is shown to the user.
    const std::string path = ProgramDir() + BirdReportName;
    std::string error;
    if (!platform::writeFileAtomic(path, BirdReportText(engine_.Params), &error)) {
        ShowMessage("Cannot write " + path + (error.empty() ? "" : ": " + error));
        return;
    }
    if (!services_.shell.open(path, "", ProgramDir(), 1))
        ShowMessage(flock3d::ReportNotOpenedText(path));
}

// Opens the frenzy window by its registered name.
void TBirdDXForm::BirdsFrenzyBtnClick() { app::ShowWindow(context_, "TFrenzyForm"); }

void TBirdDXForm::HelpBtnClick() { OpenHelp(8000); }

void TBirdDXForm::ExitBtnClick() { close(); }

// ---------------------------------------------------------------- seeds, states and films

namespace {

constexpr const char* StateFilter = "2.5-D flight states (*.dxstate)|*.dxstate|All files (*)|*";

} // namespace

void TBirdDXForm::BuildFlightTools()
{
    // A row of its own under the run bar: the seed of the flights, the
    // flight's state, and the film of the canvas.
    addToolBarBreak(Qt::BottomToolBarArea);
    auto* tools = new QToolBar("Flight", this);
    tools->setObjectName("FlightTools");
    tools->setMovable(false);
    tools->setFloatable(false);
    addToolBar(Qt::BottomToolBarArea, tools);

    seed_ = new platform::SeedBox(services_, Qt::Horizontal, tools);
    tools->addWidget(seed_);
    tools->addSeparator();
    auto* save = new QPushButton("Save state", tools);
    save->setObjectName("SaveStateBtn");
    Form::SetHint(save, "Keep the flight as it stands in a state file (vyre-cli flock25d --state-in goes on with it)");
    tools->addWidget(save);
    auto* load = new QPushButton("Load state", tools);
    load->setObjectName("LoadStateBtn");
    Form::SetHint(load, "Fly on from a state file kept here or by vyre-cli flock25d --state-out");
    tools->addWidget(load);
    tools->addSeparator();
    // The recorder pulls its pictures from canvas_ and its frame numbers from frames_ through
    // these two callbacks.
    recorder_ = new platform::FilmRecorder(
        services_, [this] { return canvas_->image(); }, [this] { return static_cast<int64_t>(frames_); }, tools);
    tools->addWidget(recorder_);

    connect(save, &QPushButton::clicked, this, &TBirdDXForm::SaveStateBtnClick);
    connect(load, &QPushButton::clicked, this, &TBirdDXForm::LoadStateBtnClick);
}

void TBirdDXForm::SaveStateBtnClick()
{
    // What the canvas shows now (a flight keeps still while the dialog is open).
    const std::optional<DxState> state = CaptureDxState(engine_, services_.random, frames_);
    if (!state) {
        ShowMessage("No flight to save: start one first (\"Fly birdy fly\")");
        return;
    }
    // The suggested file name is the running scenario's name with .dxstate added.
    const auto chosen = services_.dialogs.saveFile({"Save state",
                                                    StateFilter,
                                                    ProgramDir(),
                                                    std::string(ScenarioName(state->Running)) + ".dxstate",
                                                    "dxstate",
                                                    {}});
    if (!chosen)
        return;
    std::string error;
    if (!SaveDxState(*chosen, *state, error))
        ShowMessage("Cannot save " + *chosen + (error.empty() ? "" : ": " + error));
}

void TBirdDXForm::LoadStateBtnClick()
{
    const auto chosen = services_.dialogs.openFile({"Load state", StateFilter, ProgramDir(), "", "dxstate", {}});
    if (!chosen)
        return;
    std::string error;
    // A file that does not load leaves any running flight untouched and shows the loader's error.
    std::optional<DxState> state = LoadDxState(*chosen, error);
    if (!state) {
        // The flight that is going (if any) goes on untouched.
        ShowMessage("Cannot load the state: " + error);
        return;
    }
    // A flight going on ends first; the loaded one then starts.
    auto kept = std::make_shared<const DxState>(std::move(*state));
    if (Session().DeferIfRunning([this, kept] { FlyState(*kept); }))
        return;
    FlyState(*kept);
}

void TBirdDXForm::FlyState(const DxState& state)
{
    // The canvas is set to the state's size and held before the engine is restored, so FormResize
    // cannot swap it during or after the restore.
    UseCanvasOfSize(state.CanvasWidth, state.CanvasHeight);
    RestoreDxState(state, engine_, services_.random);
    // The frame count continues from the state, so the loop's plot and film count on from it.
    frames_ = state.Frame;
    // The panel shows the flight's parameters; the flight goes on with them
    // exactly as they were kept.
    const DxBirdParams kept = engine_.Params;
    SetBirdsArraytoForm();
    engine_.Params = kept;
    scenarioButtons_[static_cast<std::size_t>(state.Running)]->setChecked(true);
    // All bars are shown first and the state's scenario layout is then applied, the same result a
    // fresh start of that scenario gets.
    ShowAllBars();
    ApplyLayout(state.Running);
    if (IsFrenzy(state.Running))
        setWindowTitle(platform::qs(BirdsInThePiCaption(engine_.FrenzyBirdTotal())));
    AttackBtn->setColour(engine_.AttackMark ? WingColorPanel->colour() : ButtonFace);
    BirdsOKBtn->setEnabled(false);
    // No seed is armed here: the random source has just come from the state; the seed box is only
    // told the run has started.
    seed_->Started(services_.random);
    RepeatUntilBirdlanded();
}

void TBirdDXForm::UseCanvasOfSize(int width, int height)
{
    // Set first so the window resize below cannot make FormResize replace the canvas; only a later
    // Fly or a freeze frame clears it again.
    holdCanvas_ = true;
    // The window grows or shrinks by the difference so DXDraw matches the state. Example: DXDraw
    // at 400x300 and a 640x480 state grows the window by 240x180; a hidden window is not resized.
    const QSize change(width - DXDraw->width(), height - DXDraw->height());
    if (!change.isNull() && isVisible())
        resize(size() + change);
    // A canvas already of the state's size is kept, and the engine's width and height are set in
    // every case.
    if (!canvas_ || canvas_->width() != width || canvas_->height() != height) {
        canvas_ = std::make_unique<platform::ImageCanvas>(width, height, White);
        engine_.AttachCanvas(canvas_.get());
    }
    engine_.CanvasWidth = width;
    engine_.CanvasHeight = height;
}

} // namespace flock25d
