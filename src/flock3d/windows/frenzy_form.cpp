/*
 * Builds the Frenzy window in three columns: the flock list on the left, a browser of ".brd" files
 * in the middle, and the hunter's controls on the right. The list box and the context's
 * flocks.birdFiles hold the same names in the same order. ShowList copies the shared list into the
 * box, and SyncList copies the box back after every edit. The handlers set flocks.ready to true
 * after adding, loading or saving, and to false when clearing or when a delete leaves the box
 * empty. The hunter controls are filled from the hunter file in the program folder and are written
 * back only by HunterBtnClick.
 */
#include "flock3d/windows/frenzy_form.h"

#include "flock3d/bird_file.h"
#include "platform/dialogs.h"
#include "platform/qt/qt_services.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace flock3d {

namespace fs = std::filesystem;

namespace {

// The hint is set only when one is given, so the help button gets none.
QPushButton* Button(QWidget* parent, const char* name, const char* text, const char* hint = nullptr)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    if (hint)
        platform::Form::SetHint(b, hint);
    return b;
}

// The range is set before the value, so QSlider clamps the value into it. For example, a saved
// size below HunterSizeMin shows as HunterSizeMin.
QSlider* Bar(QWidget* parent, const char* name, int low, int high, int position)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(name);
    s->setRange(low, high);
    s->setValue(position);
    return s;
}

// Keeps only the last part of the path, e.g. "/a/b/flock.fnz" gives "flock.fnz". The edit boxes
// hold bare names like this.
std::string NameOnly(const std::string& path) { return fs::path(path).filename().string(); }

} // namespace

TFrenzyForm::TFrenzyForm(app::AppContext& context, platform::FormSpec spec)
    : Form(std::move(spec), context.services),
      context_(context)
{
    auto* body = new QWidget(this);
    auto* columns = new QHBoxLayout(body);

    // The list.
    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(new QLabel("Frenzy Birds", body));
    FrenzyLB = new QListWidget(body);
    FrenzyLB->setObjectName("FrenzyLB");
    listColumn->addWidget(FrenzyLB, 1);
    FrenzyNameEdit = new QLineEdit(DefaultFlockListName, body);
    FrenzyNameEdit->setObjectName("FrenzyNameEdit");
    listColumn->addWidget(FrenzyNameEdit);
    auto* listButtons = new QGridLayout;
    auto* add = Button(body, "FrenzyAddBtn", "Add a bird", "Add the selected bird file to the list");
    auto* remove = Button(body, "FrenzyDeletebirdBtn", "Delete a bird", "Delete the selected bird from the list");
    auto* clear = Button(body, "ClearBtn", "Clear list", "Empty the list");
    auto* load = Button(body, "FrenzyLoadBtn", "Frenzy Load", "Add the birds of a flock list file");
    auto* save = Button(body, "FrenzySaveBtn", "Frenzy Save", "Save the list as a flock list file");
    auto* help = Button(body, "HelpBtn", "Frenzied Help");
    listButtons->addWidget(add, 0, 0);
    listButtons->addWidget(remove, 0, 1);
    listButtons->addWidget(clear, 1, 0);
    listButtons->addWidget(help, 1, 1);
    listButtons->addWidget(load, 2, 0);
    listButtons->addWidget(save, 2, 1);
    listColumn->addLayout(listButtons);
    columns->addLayout(listColumn, 1);

    // The file browser.
    auto* browser = new QVBoxLayout;
    DriveComboBox1 = new QComboBox(body);
    DriveComboBox1->setObjectName("DriveComboBox1");
    DriveComboBox1->addItem("/");
    browser->addWidget(DriveComboBox1);
    DirectoryListBox1 = new QListWidget(body);
    DirectoryListBox1->setObjectName("DirectoryListBox1");
    browser->addWidget(DirectoryListBox1, 1);
    FileListBox1 = new QListWidget(body);
    FileListBox1->setObjectName("FileListBox1");
    browser->addWidget(new QLabel("*.brd", body));
    browser->addWidget(FileListBox1, 1);
    columns->addLayout(browser, 1);

    // The hunter.
    auto* hunter = new QGroupBox("Hunter Bird File: hunter.hk", body);
    hunter->setObjectName("HunterGroup");
    auto* h = new QVBoxLayout(hunter);
    // The hunter file is read once, here. Its fields set the starting slider positions, colours
    // and texture name below.
    const HunterFileRead saved = ReadHunterFile(ProgramDir() + HunterFileName);
    SizeLabel = new QLabel(hunter);
    SizeLabel->setObjectName("SizeLabel");
    BirdsSizeTB = Bar(hunter, "BirdsSizeTB", HunterSizeMin, HunterSizeMax, saved.Hunter.Size);
    SpeedLabel = new QLabel(hunter);
    SpeedLabel->setObjectName("SpeedLabel");
    BirdsSpeedTB = Bar(hunter, "BirdsSpeedTB", HunterSpeedMin, HunterSpeedMax, saved.Hunter.Speed);
    h->addWidget(SizeLabel);
    h->addWidget(BirdsSizeTB);
    h->addWidget(SpeedLabel);
    h->addWidget(BirdsSpeedTB);
    BirdsColorPanel =
        new platform::ColourPanel("BirdsColorPanel", "Wing TOP Color", platform::ColourPanel::Look::Captioned, hunter);
    WingColorPanel = new platform::ColourPanel("WingColorPanel", "Body and ALL Under Color",
                                               platform::ColourPanel::Look::Captioned, hunter);
    h->addWidget(BirdsColorPanel);
    h->addWidget(WingColorPanel);
    HunterTexEdit = new QLineEdit(QString::fromStdString(saved.Hunter.TextureFile), hunter);
    HunterTexEdit->setObjectName("HunterTexEdit");
    h->addWidget(HunterTexEdit);
    auto* texture = Button(hunter, "HunterTextureBtn", "Hunter Texture File");
    auto* hunterSave = Button(hunter, "HunterBtn", "Hunter Save", "Write hunter.hk in the program folder");
    h->addWidget(texture);
    h->addWidget(hunterSave);
    h->addStretch(1);
    columns->addWidget(hunter);
    setCentralWidget(body);
    resize(640, 360);

    // The hunter controls start from the saved file, so saving again keeps it.
    BirdsColorPanel->setColour(saved.Hunter.WingColor);
    WingColorPanel->setColour(saved.Hunter.BodyColor);
    // The valueChanged connections are made further down, so setting the sliders above did not
    // fill their labels. These direct calls do it.
    BirdsSizeTBChange();
    BirdsSpeedTBChange();

    // Each lambda has `this` as its context object, so Qt drops the connection when the form is
    // destroyed.
    connect(add, &QPushButton::clicked, this, [this] { FrenzyAddBtnClick(); });
    connect(remove, &QPushButton::clicked, this, [this] { FrenzyDeletebirdBtnClick(); });
    connect(clear, &QPushButton::clicked, this, [this] { ClearBtnClick(); });
    connect(load, &QPushButton::clicked, this, [this] { FrenzyLoadBtnClick(); });
    connect(save, &QPushButton::clicked, this, [this] { FrenzySaveBtnClick(); });
    connect(help, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
    connect(BirdsSizeTB, &QSlider::valueChanged, this, [this] { BirdsSizeTBChange(); });
    connect(BirdsSpeedTB, &QSlider::valueChanged, this, [this] { BirdsSpeedTBChange(); });
    connect(BirdsColorPanel, &QPushButton::clicked, this, [this] { BirdsColorPanelClick(); });
    connect(texture, &QPushButton::clicked, this, [this] { HunterTextureBtnClick(); });
    connect(hunterSave, &QPushButton::clicked, this, [this] { HunterBtnClick(); });
    // ".." moves to the parent of the current folder, and any other entry is joined onto it.
    // ShowFolder ignores anything that is not a directory.
    connect(DirectoryListBox1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const std::string name = item->text().toStdString();
        ShowFolder(name == ".." ? fs::path(folder_).parent_path().string() : (fs::path(folder_) / name).string());
    });

    // Create: no list yet.
    context_.flocks.ready = false;
    // A new form always starts with an empty shared list and ready false, whatever an earlier form
    // left there.
    context_.flocks.birdFiles.clear();
    ShowList();
    ShowFolder(ProgramDir());
}

std::string TFrenzyForm::ProgramDir() const { return context_.options.settings.ProgramDir; }

void TFrenzyForm::Message(const std::string& text) { services_.dialogs.show(platform::MessageKind::Plain, text); }

void TFrenzyForm::showEvent(QShowEvent* event)
{
    // No lettered drives here: the one root is already selected.
    Form::showEvent(event);
    // Rebuilds the box from the shared list each time the window is shown.
    ShowList();
}

void TFrenzyForm::ShowFolder(const std::string& folder)
{
    std::error_code ec;
    // A missing path, a path that is not a directory, or a path that cannot be checked leaves the
    // current listing unchanged.
    if (!fs::is_directory(folder, ec))
        return;
    // Normalising turns "a/b/.." into "a/", so climbing with ".." does not make the stored path
    // longer.
    folder_ = fs::path(folder).lexically_normal().string();
    DirectoryListBox1->clear();
    FileListBox1->clear();
    // For "/" the parent path is "/" itself, so has_parent_path alone would offer ".." at the
    // root. The second test prevents that.
    if (fs::path(folder_).has_parent_path() && fs::path(folder_) != fs::path(folder_).root_path())
        DirectoryListBox1->addItem("..");
    std::vector<std::string> folders, files;
    // Listing stops at the first iteration error and keeps the names gathered so far. An entry
    // whose type cannot be read counts as a file, so it is kept only if its extension is ".brd".
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        const std::string name = it->path().filename().string();
        if (it->is_directory(kind))
            folders.push_back(name);
        else if (LowerExtension(name) == ".brd")
            files.push_back(name);
    }
    // The sort compares bytes, so "Zed" comes before "apple".
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    for (const auto& name : folders)
        DirectoryListBox1->addItem(QString::fromStdString(name));
    for (const auto& name : files)
        FileListBox1->addItem(QString::fromStdString(name));
}

void TFrenzyForm::ShowList()
{
    FrenzyLB->clear();
    for (const auto& item : context_.flocks.birdFiles)
        FrenzyLB->addItem(QString::fromStdString(item));
}

void TFrenzyForm::SyncList()
{
    // The shared list is rebuilt in row order. Duplicate names are kept, because the same file can
    // be added more than once.
    context_.flocks.birdFiles.clear();
    for (int i = 0; i < FrenzyLB->count(); ++i)
        context_.flocks.birdFiles.push_back(FrenzyLB->item(i)->text().toStdString());
}

void TFrenzyForm::FrenzyAddBtnClick()
{
    QListWidgetItem* chosen = FileListBox1->currentItem();
    // There must be both a current item and a selection. A current item whose selection was
    // cleared counts as nothing chosen.
    if (!chosen || !chosen->isSelected()) {
        Message("Select a file first");
        return;
    }
    // Only the bare file name is added, not the folder shown in the browser.
    FrenzyLB->addItem(chosen->text());
    SyncList();
    context_.flocks.ready = true;
}

void TFrenzyForm::FrenzyDeletebirdBtnClick()
{
    const int row = FrenzyLB->currentRow();
    QListWidgetItem* chosen = FrenzyLB->currentItem();
    if (!chosen || !chosen->isSelected()) {
        Message("Select a file first");
    } else {
        // takeItem gives the item to the caller, so it is deleted here.
        delete FrenzyLB->takeItem(row);
        SyncList();
    }
    // This runs even after the "Select" message, so an empty box always leaves ready false.
    if (FrenzyLB->count() == 0)
        context_.flocks.ready = false;
}

void TFrenzyForm::ClearBtnClick()
{
    FrenzyLB->clear();
    SyncList();
    context_.flocks.ready = false;
}

void TFrenzyForm::FrenzyLoadBtnClick()
{
    const auto chosen = services_.dialogs.openFile(
        {"Frenzy Files", "Frenzy (*.fnz)|*.fnz", ProgramDir(), FrenzyNameEdit->text().toStdString(), "fnz", {}});
    if (!chosen)
        return;
    std::error_code ec;
    // A choice that is not a regular file, or does not end in ".fnz", is dropped without a
    // message.
    if (!fs::is_regular_file(*chosen, ec) || LowerExtension(*chosen) != ".fnz")
        return;
    std::vector<std::string> items;
    std::string error;
    if (!ReadFlockList(*chosen, items, &error)) {
        Message(error);
        return;
    }
    // The name box changes only after a successful read. The loaded names are appended after those
    // already listed, not put in their place.
    FrenzyNameEdit->setText(QString::fromStdString(NameOnly(*chosen)));
    for (const auto& item : items)
        FrenzyLB->addItem(QString::fromStdString(item));
    SyncList();
    context_.flocks.ready = true;
}

void TFrenzyForm::FrenzySaveBtnClick()
{
    // An empty list is refused with the same message the Add and Delete buttons use.
    if (FrenzyLB->count() == 0) {
        Message("Select a file first");
        return;
    }
    const auto chosen = services_.dialogs.saveFile(
        {"Frenzy Files", "Frenzy (*.fnz)|*.fnz", ProgramDir(), FrenzyNameEdit->text().toStdString(), "fnz", {}});
    if (!chosen)
        return;
    if (LowerExtension(*chosen) != ".fnz") {
        Message(NameOnly(*chosen) + " is not a .fnz file: nothing was saved");
        return;
    }
    std::string error;
    // The shared list is written, which SyncList has kept equal to the box.
    if (!WriteFlockList(*chosen, context_.flocks.birdFiles, &error)) {
        Message("Cannot save " + *chosen + (error.empty() ? "" : ": " + error));
        return;
    }
    context_.flocks.ready = true;
}

// 8100 is also the helpContext that RegisterFlock3dWindows gives this window.
void TFrenzyForm::HelpBtnClick() { OpenHelp(8100); }

void TFrenzyForm::BirdsSizeTBChange() { SizeLabel->setText(QString("Size %1 ").arg(BirdsSizeTB->value())); }

void TFrenzyForm::BirdsSpeedTBChange() { SpeedLabel->setText(QString("Speed %1 ").arg(BirdsSpeedTB->value())); }

void TFrenzyForm::BirdsColorPanelClick() { BirdsColorPanel->Choose(services_.dialogs, true); }

void TFrenzyForm::HunterTextureBtnClick()
{
    const auto chosen = services_.dialogs.openFile(
        {"Hunter Files", "Hunter Texture (*.bmp)|*.bmp", ProgramDir(), HunterTexEdit->text().toStdString(), "bmp", {}});
    if (chosen)
        HunterTexEdit->setText(QString::fromStdString(NameOnly(*chosen)));
}

void TFrenzyForm::HunterBtnClick()
{
    HunterFile hunter;
    // The panels cross over on purpose: WingColorPanel, captioned "Body and ALL Under Color",
    // gives BodyColor, and BirdsColorPanel gives WingColor. This matches how the constructor fills
    // them, so reading and saving the file gives back the same colours.
    hunter.BodyColor = WingColorPanel->colour();
    hunter.WingColor = BirdsColorPanel->colour();
    hunter.Size = BirdsSizeTB->value();
    hunter.Speed = BirdsSpeedTB->value();
    hunter.TextureFile = HunterTexEdit->text().toStdString();
    std::string error;
    // The path is the program folder and HunterFileName joined with no separator added. Nothing is
    // shown on success.
    if (!WriteHunterFile(ProgramDir() + HunterFileName, hunter, &error))
        Message("Cannot save " + std::string(HunterFileName) + (error.empty() ? "" : ": " + error));
}

} // namespace flock3d
