#include "shell/windows/vyre_main_form.h"

#include "ca2d/windows/colors_form.h"
#include "ca2d/windows/editor_form.h"
#include "ca2d/windows/editor_placer.h"
#include "ca2d/windows/vyre_form.h"
#include "ca3d/windows/universes_form.h"
#include "ca3d/windows/vyre3d_form.h"
#include "ca3d/windows/vyre_files_form.h"
#include "creatures/windows/ants_form.h"
#include "creatures/windows/grf_form.h"
#include "creatures/windows/gsr_show_form.h"
#include "creatures/windows/termites_form.h"
#include "creatures/windows/torso_form.h"
#include "creatures/windows/tree_form.h"
#include "flock25d/windows/bird_dx_form.h"
#include "flock3d/windows/about_boids.h"
#include "flock3d/windows/bird_form.h"
#include "flock3d/windows/demo_form.h"
#include "flock3d/windows/frenzy_form.h"
#include "platform/pump.h"
#include "shell/windows/glyphs.h"
#include "shell/windows/splash_screen.h"
#include "shell/windows/vyre_app.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace shell {

namespace {
constexpr int ClientWidth = 426;
constexpr int ToolPanelHeight = 35;
constexpr int ButtonHeight = 33;
constexpr int HintBarHeight = 25;
} // namespace

TVyreMainForm::TVyreMainForm(VyreApp& app)
    : Form(platform::FormSpec{"Vyre", &app.options.settings.Left(FormId::VyreMainForm),
                              &app.options.settings.Top(FormId::VyreMainForm), 0, "Deruz.hlp", nullptr},
           app.services),
      app_(app)
{
    setObjectName("TVyreMainForm");
    // Fixed single border with a system menu and a minimise box only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    BuildMenu();
    BuildButtons();
    FormCreate();
}

void TVyreMainForm::BuildButtons()
{
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);

    toolPanel_ = new QWidget(client);
    toolPanel_->setObjectName("ToolPanel");
    toolPanel_->setFixedSize(ClientWidth, ToolPanelHeight);
    layout->addWidget(toolPanel_);

    VyreHints_ = new QLabel("Vyre Hints", client);
    VyreHints_->setObjectName("VyreHints");
    VyreHints_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    VyreHints_->setFixedSize(ClientWidth, HintBarHeight);
    VyreHints_->setAlignment(Qt::AlignCenter);
    layout->addWidget(VyreHints_);

    AddButton("VyreBtn", 0, 34, "3D Cellular Vyre aka Conway's Vyre", &TVyreMainForm::VyreBtnClick);
    AddButton("VyreEditorBtn", 34, 32, "3D Vyre Editor", &TVyreMainForm::VyreEditorBtnClick);
    AddButton("VyreColorChoiceBtn", 66, 34, "3D Vyre Color Choice", &TVyreMainForm::VyreColorChoiceBtnClick);
    AddButton("TermitesBtn", 100, 30, "3D Langton's Termites", &TVyreMainForm::TermitesBtnClick);
    AddButton("AntsBtn", 130, 32, "3D Vants : Langton's Virtual Ants", &TVyreMainForm::AntsBtnClick);
    AddButton("GRFBtn", 162, 34, "GRF : Grass Rabbits Foxes", &TVyreMainForm::GRFBtnClick);
    AddButton("Birds", 196, 32, "3D Birds: aka Reynold's Boids", &TVyreMainForm::BirdsClick);
    AddButton("Fish", 228, 32, "Fish: still in the egg", &TVyreMainForm::FishClick);
    AddButton("TorsoBtn", 260, 34, "Torso", &TVyreMainForm::TorsoBtnClick);
    AddButton("ToolsBtn", 294, 38, "Object Texture Edit", &TVyreMainForm::ToolsBtnClick);
    AddButton("HelpBtn", 332, 32, "Help", &TVyreMainForm::HelpBtnClick);
    AddButton("AboutBtn", 364, 30, "About Vyre", &TVyreMainForm::AboutBtnClick);
    AddButton("ExitBtn", 394, 32, "Exit Vyre", &TVyreMainForm::ExitBtnClick);

    setCentralWidget(client);
    client->setFixedSize(ClientWidth, ToolPanelHeight + 1 + HintBarHeight);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setFixedSize(sizeHint());
}

QToolButton* TVyreMainForm::AddButton(const char* name, int x, int width, const QString& hint,
                                      void (TVyreMainForm::*handler)())
{
    auto* button = new QToolButton(toolPanel_);
    button->setObjectName(name);
    button->setAutoRaise(true); // flat
    button->setGeometry(x, 1, width, ButtonHeight);
    button->setIcon(LauncherGlyph(name));
    button->setIconSize(QSize(24, 24));
    SetHint(button, hint);
    connect(button, &QToolButton::clicked, this, handler);
    return button;
}

void TVyreMainForm::BuildMenu()
{
    struct Entry {
        const char* name;
        const char* caption;
        void (TVyreMainForm::*handler)();
    };
    const Entry entries[] = {
        {"Vyre1", "Vyre", &TVyreMainForm::Vyre1Click},
        {"Edit1", "Edit", &TVyreMainForm::VyreEditorBtnClick},
        {"Colors1", "Colors", &TVyreMainForm::VyreColorChoiceBtnClick},
        {"Mite1", "Mite", &TVyreMainForm::TermitesBtnClick},
        {"Ant1", "Ant", &TVyreMainForm::AntsBtnClick},
        {"GRF1", "GRF", &TVyreMainForm::GRFBtnClick},
        {"Bird1", "Bird", &TVyreMainForm::Bird1Click},
        {"Fish1", "Fish", &TVyreMainForm::FishClick},
        {"Bod1", "Bod", &TVyreMainForm::TorsoBtnClick},
        {"Tools1", "Tools", &TVyreMainForm::Tools1Click},
        {"Help1", "Help", &TVyreMainForm::HelpBtnClick},
        {"About1", "About", &TVyreMainForm::AboutBtnClick},
    };
    // Twelve entries share the launcher's narrow width: keep them tight.
    QFont font = menuBar()->font();
    font.setPixelSize(11);
    menuBar()->setFont(font);
    menuBar()->setStyleSheet("QMenuBar { spacing: 0px; } QMenuBar::item { padding: 2px 3px; }");
    for (const Entry& entry : entries) {
        QAction* action = menuBar()->addAction(entry.caption);
        action->setObjectName(entry.name);
        connect(action, &QAction::triggered, this, entry.handler);
    }
}

void TVyreMainForm::FormCreate()
{
    Settings& settings = app_.options.settings;
    DisplaySplashScreen();

    // The options file sits beside the executable; ProgramDir is known from
    // the start so that the first defaults can point the folders at it.
    const bool exists = QFileInfo::exists(QString::fromStdString(app_.options.path()));
    if (exists) {
        LoadOptions(app_.options, *services_.dialogs);
        VyreHints_->setText(QString::fromStdString(settings.BannerText));
    } else {
        SetDefaults(settings);
        PackOptions(settings, app_.options.record);
        SaveOptions(app_.options, *services_.dialogs);
    }
    move(settings.Left(FormId::VyreMainForm), settings.Top(FormId::VyreMainForm));
    InstallHintHandler([this](const QString& hint) { ShowHint(hint); });
    settings.TrueColor = IsTrueColorScreen(services_.screen ? services_.screen->colourDepth() : 24);
    app_.ruleTable = std::make_unique<ca3d::TRuleTable>(26);
}

void TVyreMainForm::DisplaySplashScreen()
{
    splash_ = new TSplashScreen();
    connect(splash_, &QObject::destroyed, this, [this] { splash_ = nullptr; });
    splash_->SplashSet(5, 2000);
    splash_->show();
    splash_->repaint();
}

void TVyreMainForm::showEvent(QShowEvent* event)
{
    Form::showEvent(event);
    FormShow();
}

void TVyreMainForm::FormShow()
{
    // Another window may have taken over the hint hook while it was in use.
    InstallHintHandler([this](const QString& hint) { ShowHint(hint); });
}

void TVyreMainForm::ShowHint(const QString& hint)
{
    VyreHints_->setText(hint);
}

QString TVyreMainForm::HintText() const
{
    return VyreHints_->text();
}

void TVyreMainForm::VyreBtnClick() { app_.avyre3dForm->ShowForm(); }
void TVyreMainForm::VyreEditorBtnClick() { app_.EditorForm->ShowForm(); }
void TVyreMainForm::VyreColorChoiceBtnClick() { app_.ColorsForm->ShowForm(); }
void TVyreMainForm::TermitesBtnClick() { app_.TermitesForm->ShowForm(); }
void TVyreMainForm::AntsBtnClick() { app_.AntsForm->ShowForm(); }
void TVyreMainForm::GRFBtnClick() { app_.GRFForm->ShowForm(); }
void TVyreMainForm::BirdsClick() { app_.AAABirdForm->ShowForm(); }
void TVyreMainForm::FishClick() {}
void TVyreMainForm::TorsoBtnClick() { app_.DXTorsoForm->ShowForm(); }
void TVyreMainForm::ToolsBtnClick() {}
void TVyreMainForm::HelpBtnClick() { OpenHelp(0); }
void TVyreMainForm::AboutBtnClick() { app_.AboutBoids->ShowForm(); }
void TVyreMainForm::Vyre1Click() { app_.VyreForm->ShowForm(); }
void TVyreMainForm::Bird1Click() { app_.BirdDXForm->ShowForm(); }
void TVyreMainForm::Tools1Click() { app_.ATreeForm->ShowForm(); }

void TVyreMainForm::Pump()
{
    if (services_.pump)
        services_.pump->processPendingEvents();
}

void TVyreMainForm::ExitBtnClick()
{
    app_.VyreForm->StopRequest = true;
    Pump();
    app_.GRFForm->Running = false;
    Pump();
    app_.BirdDXForm->StopRequest = true;
    Pump();
    app_.TermitesForm->StopRequest = true;
    Pump();
    app_.AntsForm->StopRequest = true;
    Pump();
    close();
}

void TVyreMainForm::FormClose()
{
    // Closing twice (the Exit button while a close is being processed) must
    // not save twice or close windows that are already closed.
    if (closing_)
        return;
    closing_ = true;

    // 1. The position is already stored by the base close event.
    // 2. Every running loop is asked to stop...
    app_.VyreForm->StopRequest = true;
    app_.GRFForm->Running = false;
    app_.BirdDXForm->StopRequest = true;
    app_.TermitesForm->StopRequest = true;
    app_.AntsForm->StopRequest = true;
    app_.AAABirdForm->Closing = true;
    // 3. ...and gets the chance to see it and return.
    Pump();
    Pump();
    // 4. The windows close in this order; each close stores its position.
    platform::Form* const closeOrder[] = {
        app_.AAABirdForm,  app_.BirdDXForm,  app_.FrenzyForm,   app_.GSRShowForm,
        app_.GRFForm,      app_.VyreForm,    app_.ColorsForm,   app_.EditorPlacer,
        app_.EditorForm,   app_.VyreFilesForm, app_.TermitesForm, app_.AntsForm,
        // The remaining windows with a stored position close too, so that the
        // file keeps where each of them was last.
        app_.DXTorsoForm,  app_.AboutBoids,  app_.AAADemoForm,  app_.avyre3dForm,
        app_.aUniversesForm, app_.ATreeForm,
    };
    for (platform::Form* form : closeOrder)
        form->ReallyClose();
    // 5. The positions reach the file.
    SaveOptions(app_.options, *services_.dialogs);
    // 6. Let the closes finish.
    Pump();
    Pump();
    // 7. End the event loop; the windows are destroyed after it returns.
    QCoreApplication::quit();
}

} // namespace shell
