/*
 * Builds the window for choosing the four cell colours, with a picker button and a sample panel
 * per colour plus side buttons to load, reset, save and get help. Colours and SetColours read and
 * write context_.options.settings directly, so a choice changes the settings as soon as it is
 * made. ShowPanels repaints the panels from those settings after construction, after every change,
 * and each time the window is shown or activated. Every control carries a help topic number that
 * F1 and the Help button use.
 */
#include "ca2d/windows/colors_form.h"

#include "ca2d/colour_file.h"
#include "platform/dialogs.h"
#include "platform/file_read.h"
#include "platform/qt/qt_services.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

namespace ca2d {

namespace {

// The number is kept as a dynamic property; keyPressEvent reads it back by the same property name.
void SetHelpContext(QWidget* control, int context) { control->setProperty("vyreHelpContext", context); }

} // namespace

TColorsForm::TColorsForm(app::AppContext& context, platform::FormSpec spec)
    : Form(std::move(spec), context.services),
      context_(context)
{
    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(8);

    // Each row ties a button to its click handler and to the member pointer that receives its
    // panel, so one loop builds all four colour rows.
    struct Row {
        const char* button;
        const char* panel;
        const char* caption;
        const char* hint;
        int help;
        void (TColorsForm::*handler)();
        QLabel* TColorsForm::*target;
    };
    const Row rows[] = {
        {"DesolateBtn", "DesolatePanel", "Desolate", "Desolate Color", 3001, &TColorsForm::DesolateBtnClick,
         &TColorsForm::DesolatePanel_},
        {"GrowingBtn", "GrowingPanel", "Growing", "Growing color", 3002, &TColorsForm::GrowingBtnClick,
         &TColorsForm::GrowingPanel_},
        {"FullBtn", "FullPanel", "Full", "Full Color", 3003, &TColorsForm::FullBtnClick, &TColorsForm::FullPanel_},
        {"OverpopulatedBtn", "OverpopulatedPanel", "Overpopulated", "Overpopulated Color", 3004,
         &TColorsForm::OverpopulatedBtnClick, &TColorsForm::OverpopulatedPanel_},
    };
    int r = 0;
    for (const Row& row : rows) {
        auto* button = new QPushButton("...", body);
        button->setObjectName(row.button);
        button->setFixedWidth(30);
        SetHint(button, "Change - Select a color");
        SetHelpContext(button, row.help);
        connect(button, &QPushButton::clicked, this, row.handler);
        auto* panel = new QLabel(row.caption, body);
        panel->setObjectName(row.panel);
        panel->setAlignment(Qt::AlignCenter);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Without auto-fill the label would not paint the Window colour that ShowPanels sets.
        panel->setAutoFillBackground(true);
        panel->setMinimumSize(200, 36);
        SetHint(panel, row.hint);
        SetHelpContext(panel, row.help);
        // The panels are stored through member pointers; ShowPanels at the end of the constructor
        // needs all four set.
        this->*row.target = panel;
        grid->addWidget(button, r, 0);
        grid->addWidget(panel, r, 1);
        ++r;
    }
    auto* side = new QVBoxLayout;
    // A null hint leaves the button without a hint, as for Help.
    auto sideButton = [&](const char* name, const char* caption, const char* hint, int help,
                          void (TColorsForm::*handler)()) {
        auto* button = new QPushButton(caption, body);
        button->setObjectName(name);
        if (hint)
            SetHint(button, hint);
        SetHelpContext(button, help);
        connect(button, &QPushButton::clicked, this, handler);
        side->addWidget(button);
    };
    sideButton("ReloadBtn", "Load", "Load saved color choices", 3005, &TColorsForm::ReloadBtnClick);
    sideButton("DefaultsBtn", "Defaults", "Reset to System color choices", 3006, &TColorsForm::DefaultsBtnClick);
    sideButton("SaveBtn", "Save", "Save color choices", 3007, &TColorsForm::SaveBtnClick);
    sideButton("HelpBitBtn", "Help", nullptr, 3000, &TColorsForm::HelpBitBtnClick);
    side->addStretch(1);
    // The side buttons fill column 2 across all four colour rows.
    grid->addLayout(side, 0, 2, 4, 1);
    setCentralWidget(body);
    resize(382, 262);
    ShowPanels();
}

CellColours TColorsForm::Colours() const
{
    const auto& s = context_.options.settings;
    return {s.DesolateColor, s.GrowingColor, s.FullColor, s.OverpopulatedColor};
}

void TColorsForm::SetColours(const CellColours& colours)
{
    auto& s = context_.options.settings;
    s.DesolateColor = colours.Desolate;
    s.GrowingColor = colours.Growing;
    s.FullColor = colours.Full;
    s.OverpopulatedColor = colours.Overpopulated;
    ShowPanels();
}

void TColorsForm::ShowPanels()
{
    const CellColours c = Colours();
    auto paint = [](QLabel* panel, platform::Colour colour) {
        QPalette palette = panel->palette();
        const QColor q = platform::toQColor(RgbOf(colour));
        palette.setColor(QPalette::Window, q);
        // The caption is white on dark colours (lightness below 128) and black otherwise, so it
        // stays readable.
        palette.setColor(QPalette::WindowText, q.lightness() < 128 ? Qt::white : Qt::black);
        panel->setPalette(palette);
    };
    paint(DesolatePanel_, c.Desolate);
    paint(GrowingPanel_, c.Growing);
    paint(FullPanel_, c.Full);
    paint(OverpopulatedPanel_, c.Overpopulated);
}

void TColorsForm::FormActivate() { ShowPanels(); }

void TColorsForm::showEvent(QShowEvent* event)
{
    Form::showEvent(event);
    FormActivate();
}

void TColorsForm::changeEvent(QEvent* event)
{
    Form::changeEvent(event);
    // Repaints only when the window gains activation, so colours changed elsewhere are shown.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TColorsForm::keyPressEvent(QKeyEvent* event)
{
    // F1 on a control opens that control's own topic.
    if (event->key() == Qt::Key_F1 && focusWidget()) {
        // When the focused control has no topic, F1 falls through to the form's default handling.
        const QVariant context = focusWidget()->property("vyreHelpContext");
        if (context.isValid()) {
            OpenHelp(context.toInt());
            return;
        }
    }
    Form::keyPressEvent(event);
}

void TColorsForm::ChooseColour(platform::Colour& setting)
{
    // Without a true-colour screen only the basic colours are offered.
    const auto picked = services_.dialogs.chooseColour(setting, context_.options.settings.TrueColor);
    if (!picked)
        return;
    setting = *picked;
    ShowPanels();
}

void TColorsForm::DesolateBtnClick() { ChooseColour(context_.options.settings.DesolateColor); }
void TColorsForm::GrowingBtnClick() { ChooseColour(context_.options.settings.GrowingColor); }
void TColorsForm::FullBtnClick() { ChooseColour(context_.options.settings.FullColor); }
void TColorsForm::OverpopulatedBtnClick() { ChooseColour(context_.options.settings.OverpopulatedColor); }

void TColorsForm::DefaultsBtnClick() { SetColours(DefaultCellColours); }

void TColorsForm::SaveBtnClick()
{
    std::string error;
    // A failed write shows a fixed information message; the text in `error` is not shown.
    if (!WriteColourFile(ColourFileName, Colours(), &error))
        services_.dialogs.show(platform::MessageKind::Information, "L_colors.clr File not found");
}

void TColorsForm::ReloadBtnClick()
{
    const platform::ReadProblem problem = platform::checkReadableFile(ColourFileName);
    // Only a missing file falls back to the defaults; any other problem is left to ReadColourFile
    // to report.
    if (problem == platform::ReadProblem::NotFound) {
        services_.dialogs.show(platform::MessageKind::Information,
                               "L_colors.clr File not found,loading default colors");
        SetColours(DefaultCellColours);
        return;
    }
    const auto colours = ReadColourFile(ColourFileName);
    if (!colours) {
        // A short or unreadable file never gives half a set: nothing changes.
        services_.dialogs.show(platform::MessageKind::Information,
                               "L_colors.clr cannot be read or holds fewer than 16 bytes: the colors are unchanged");
        return;
    }
    SetColours(*colours);
}

void TColorsForm::HelpBitBtnClick() { OpenHelp(3000); }

} // namespace ca2d
