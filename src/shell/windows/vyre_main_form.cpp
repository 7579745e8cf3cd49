#include "shell/windows/vyre_main_form.h"

#include "app/context.h"
#include "app/windows/window_table.h"
#include "platform/pump.h"
#include "shell/windows/glyphs.h"
#include "shell/windows/splash_screen.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace shell {

namespace {
constexpr int ClientWidth = 426;
constexpr int ToolPanelHeight = 35;
constexpr int ButtonHeight = 33;
constexpr int HintBarHeight = 25;

const app::WindowTable& TableOf(const app::AppContext& context)
{
    if (!context.windows)
        throw std::logic_error("the launcher is made by the window table");
    return *context.windows;
}
} // namespace

TVyreMainForm::TVyreMainForm(app::AppContext& context, platform::FormSpec spec)
    : Form(std::move(spec), context.services),
      context_(context),
      windows_(TableOf(context))
{
    // Fixed single border with a system menu and a minimise box only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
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

    // The launcher's own buttons, then one per window that has one, left to right.
    struct Entry {
        app::LauncherButton button;
        std::function<void()> handler;
    };
    std::vector<Entry> entries = {
        {{"Fish", 228, 32, "Fish: still in the egg"}, [this] { FishClick(); }},
        {{"ToolsBtn", 294, 38, "Object Texture Edit"}, [this] { ToolsBtnClick(); }},
        {{"HelpBtn", 332, 32, "Help"}, [this] { HelpBtnClick(); }},
        {{"ExitBtn", 394, 32, "Exit Vyre"}, [this] { ExitBtnClick(); }},
    };
    for (const app::WindowRow& row : windows_.Rows())
        if (row.button)
            entries.push_back({*row.button, [this, name = row.name] { ShowWindow(name); }});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.button.x < b.button.x; });
    for (const Entry& entry : entries)
        AddButton(entry.button.name, entry.button.x, entry.button.width, entry.button.hint, entry.handler);

    setCentralWidget(client);
    client->setFixedSize(ClientWidth, ToolPanelHeight + 1 + HintBarHeight);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setFixedSize(sizeHint());
}

QToolButton* TVyreMainForm::AddButton(const std::string& name, int x, int width, const QString& hint,
                                      std::function<void()> handler)
{
    auto* button = new QToolButton(toolPanel_);
    button->setObjectName(QString::fromStdString(name));
    button->setAutoRaise(true); // flat
    button->setGeometry(x, 1, width, ButtonHeight);
    button->setIcon(LauncherGlyph(name.c_str()));
    button->setIconSize(QSize(24, 24));
    SetHint(button, hint);
    connect(button, &QToolButton::clicked, this, std::move(handler));
    return button;
}

void TVyreMainForm::BuildMenu()
{
    struct Entry {
        app::LauncherMenuEntry entry;
        std::function<void()> handler;
    };
    std::vector<Entry> entries = {
        {{"Fish1", "Fish", 7}, [this] { FishClick(); }},
        {{"Help1", "Help", 10}, [this] { HelpBtnClick(); }},
    };
    for (const app::WindowRow& row : windows_.Rows())
        if (row.menu)
            entries.push_back({*row.menu, [this, name = row.name] { ShowWindow(name); }});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.entry.order < b.entry.order; });
    // Twelve entries share the launcher's narrow width: keep them tight.
    QFont font = menuBar()->font();
    font.setPixelSize(11);
    menuBar()->setFont(font);
    menuBar()->setStyleSheet("QMenuBar { spacing: 0px; } QMenuBar::item { padding: 2px 3px; }");
    for (const Entry& entry : entries) {
        QAction* action = menuBar()->addAction(entry.entry.caption);
        action->setObjectName(QString::fromStdString(entry.entry.name));
        connect(action, &QAction::triggered, this, entry.handler);
    }
}

void TVyreMainForm::FormCreate()
{
    app::Settings& settings = context_.options.settings;
    DisplaySplashScreen();

    // The options file sits beside the executable; ProgramDir is known from
    // the start so that the first defaults can point the folders at it.
    const bool exists = QFileInfo::exists(QString::fromStdString(context_.options.path()));
    if (exists) {
        app::LoadOptions(context_.options, services_.dialogs);
        VyreHints_->setText(QString::fromStdString(settings.BannerText));
    } else {
        app::SetDefaults(settings);
        app::PackOptions(settings, context_.options.record);
        app::SaveOptions(context_.options, services_.dialogs);
    }
    PlaceFrameAt(OnSomeScreen({settings.Left(app::LauncherSlot), settings.Top(app::LauncherSlot)}, size()));
    InstallHintHandler([this](const QString& hint) { ShowHint(hint); });
    settings.TrueColor = app::IsTrueColorScreen(services_.screen.colourDepth());
    context_.ruleTable = std::make_unique<ca3d::RuleTable>(26);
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

void TVyreMainForm::ShowHint(const QString& hint) { VyreHints_->setText(hint); }

QString TVyreMainForm::HintText() const { return VyreHints_->text(); }

void TVyreMainForm::ShowWindow(const std::string& name) { app::ShowWindow(context_, name); }

void TVyreMainForm::FishClick() {}
void TVyreMainForm::ToolsBtnClick() {}
void TVyreMainForm::HelpBtnClick() { OpenHelp(0); }

void TVyreMainForm::Pump() { services_.pump.processPendingEvents(); }

void TVyreMainForm::ExitBtnClick()
{
    // Every run is asked to stop and gets the chance to see it, one by one.
    for (const app::WindowRow& row : windows_.Rows()) {
        platform::Form* form = windows_.Find(row.name);
        if (row.runs && form && form != this) {
            form->RequestStop();
            Pump();
        }
    }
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
    // 2. Every window is asked to stop what it runs...
    for (platform::Form* form : windows_.InCloseOrder())
        if (form != this)
            form->RequestStop();
    // 3. ...and gets the chance to see it and return.
    Pump();
    Pump();
    // 4. The windows close in the table's close order; each close stores its
    // position.
    for (platform::Form* form : windows_.InCloseOrder())
        if (form != this)
            form->ReallyClose();
    // 5. The positions reach the file.
    app::SaveOptions(context_.options, services_.dialogs);
    // 6. Let the closes finish.
    Pump();
    Pump();
    // 7. End the event loop; the windows are destroyed after it returns.
    QCoreApplication::quit();
}

} // namespace shell
