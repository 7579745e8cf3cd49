/*
 * A folder browser for pattern files. The constructor lays out two columns (folder list, file-name
 * edit and file list on the left; file label, read-only memo and width and height labels on the
 * right) and connects the lists and buttons. SetFolder lists a folder's subfolders and its .lif,
 * .rle and .cells files, and showEvent relists the saved pattern folder each time the form
 * appears. Opening goes from LoadFileBtnClick to DoFileLoader, which refills pattern_ and the
 * display and stores the file's folder back into the settings. The "3D" button then hands the
 * label's path to the 3-D window.
 */
#include "ca3d/windows/vyre_files_form.h"

#include "app/windows/window_table.h"
#include "ca2d/text_pattern.h"
#include "ca3d/text_pattern_loader.h"

#include "ca3d/windows/vyre3d_form.h"
#include "platform/dialogs.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <filesystem>

namespace ca3d {

namespace fs = std::filesystem;

TVyreFilesForm::TVyreFilesForm(app::AppContext& context, platform::FormSpec spec)
    : Form(std::move(spec), context.services),
      context_(context)
{
    // Every widget is parented to body, and setCentralWidget gives body to the form.
    auto* body = new QWidget(this);
    auto* columns = new QHBoxLayout(body);

    auto* left = new QVBoxLayout();
    folderLabel_ = new QLabel(body);
    folderLabel_->setObjectName("DirLabel");
    folderLabel_->setWordWrap(true);
    left->addWidget(folderLabel_);
    directoryList_ = new QListWidget(body);
    directoryList_->setObjectName("DirectoryListBox1");
    // Both lists get stretch 1, so they share the spare height while the edit between them keeps
    // its own height.
    left->addWidget(directoryList_, 1);
    // The edit starts as "*.lif". LoadFileBtnClick joins whatever the edit holds to the folder, so
    // nothing loads until the text names an existing regular file.
    vyreFileEdit_ = new QLineEdit("*.lif", body);
    vyreFileEdit_->setObjectName("VyreFileEdit");
    left->addWidget(vyreFileEdit_);
    fileList_ = new QListWidget(body);
    fileList_->setObjectName("FileListBox1");
    left->addWidget(fileList_, 1);
    auto* buttons = new QHBoxLayout();
    auto* open = new QPushButton("Open", body);
    open->setObjectName("LoadFileBtn");
    do3DBtn_ = new QPushButton("3D", body);
    do3DBtn_->setObjectName("Do3DBtn");
    // This button stays disabled until DoFileLoader finds a pattern grid.
    do3DBtn_->setEnabled(false);
    auto* help = new QPushButton("Help", body);
    help->setObjectName("HelpBtn");
    buttons->addWidget(open);
    buttons->addWidget(do3DBtn_);
    buttons->addWidget(help);
    left->addLayout(buttons);
    // The columns stretch 1 to 2, so the memo side gets two thirds of any spare width.
    columns->addLayout(left, 1);

    auto* right = new QVBoxLayout();
    fileLabel_ = new QLabel("FileName", body);
    fileLabel_->setObjectName("FileLabel");
    right->addWidget(fileLabel_);
    memo1_ = new QPlainTextEdit(body);
    memo1_->setObjectName("Memo1");
    memo1_->setReadOnly(true);
    // Each memo line stays unbroken, and the always-on scroll bars reach what does not fit.
    memo1_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    right->addWidget(memo1_, 1);
    auto* sizes = new QHBoxLayout();
    // Despite its name, this label shows pattern_.Width, and the next one shows pattern_.Height.
    spokesLabel_ = new QLabel("0", body);
    spokesLabel_->setObjectName("SpokesLabel");
    vyreCyclesLabel_ = new QLabel("0", body);
    vyreCyclesLabel_->setObjectName("VyreCyclesLabel");
    sizes->addWidget(new QLabel("Width:", body));
    sizes->addWidget(spokesLabel_);
    sizes->addWidget(new QLabel("Height:", body));
    sizes->addWidget(vyreCyclesLabel_);
    sizes->addStretch(1);
    right->addLayout(sizes);
    columns->addLayout(right, 2);
    setCentralWidget(body);
    resize(640, 420);

    // An activated entry picks the next folder in one of three ways. A collection entry carries
    // its full path in UserRole. ".." goes to folder_'s parent, so "/p/life" becomes "/p". Any
    // other name is a subfolder of folder_.
    connect(directoryList_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const std::string name = item->text().toStdString();
        const QString collection = item->data(Qt::UserRole).toString();
        fs::path next = !collection.isEmpty() ? fs::path(collection.toStdString())
                        : name == ".."        ? fs::path(folder_).parent_path()
                                              : fs::path(folder_) / name;
        SetFolder(next.string());
    });
    // A selected file's name is copied into the edit. Empty text, as when the list is cleared, is
    // skipped, so the edit keeps its last name.
    connect(fileList_, &QListWidget::currentTextChanged, this, [this](const QString& text) {
        if (!text.isEmpty())
            vyreFileEdit_->setText(text);
    });
    // Activating a file, pressing Return and clicking Open all load through the edit's text.
    connect(fileList_, &QListWidget::itemActivated, this, [this](QListWidgetItem*) { LoadFileBtnClick(); });
    connect(vyreFileEdit_, &QLineEdit::returnPressed, this, [this] { LoadFileBtnClick(); });
    connect(open, &QPushButton::clicked, this, [this] { LoadFileBtnClick(); });
    connect(do3DBtn_, &QPushButton::clicked, this, [this] { Do3DBtnClick(); });
    connect(help, &QPushButton::clicked, this, [this] { OpenHelp(2001); });
}

void TVyreFilesForm::SetFolder(const std::string& folder)
{
    std::error_code ec;
    // An empty folder means ".". weakly_canonical gives a full path, so both the label and ".."
    // work from it.
    fs::path path = fs::weakly_canonical(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    // On a path error or a non-directory, the listing falls back to the process's current
    // directory, so a stale saved folder still lists something.
    if (ec || !fs::is_directory(path, ec))
        path = fs::current_path(ec);
    folder_ = path.string();
    folderLabel_->setText(QString::fromStdString(folder_));
    directoryList_->clear();
    fileList_->clear();
    std::vector<std::string> folders, files;
    // With skip_permission_denied and the error_code overload, an unreadable folder lists no
    // entries instead of throwing.
    for (const auto& entry : fs::directory_iterator(path, fs::directory_options::skip_permission_denied, ec)) {
        const std::string name = entry.path().filename().string();
        std::error_code e2;
        // A failed status check on one entry makes both tests false, which drops only that entry.
        if (entry.is_directory(e2)) {
            folders.push_back(name);
        } else if (entry.is_regular_file(e2)) {
            std::string ext = entry.path().extension().string();
            // The extension is lower-cased so that ".LIF" or ".Rle" also match. The cast to
            // unsigned char keeps tolower defined for bytes above 127.
            std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            if (ext == ".lif" || ext == ".rle" || ext == ".cells")
                files.push_back(name);
        }
    }
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    // On POSIX, "/" has a parent path that is "/" itself, so comparing with root_path stops a ".."
    // that would loop at the root.
    if (path.has_parent_path() && path != path.root_path())
        directoryList_->addItem("..");
    // The installed pattern collections, a click away from any folder.
    for (const std::string& collection : ca2d::InstalledPatternFolders())
        if (fs::path(collection) != path) {
            // A collection is shown in brackets, and its real path goes in UserRole for the
            // activation handler. The collection equal to the current folder is left out.
            auto* item = new QListWidgetItem(QString::fromStdString("[" + collection + "]"), directoryList_);
            item->setData(Qt::UserRole, QString::fromStdString(collection));
        }
    // The list order is "..", then collections, then the sorted subfolders.
    for (const auto& f : folders)
        directoryList_->addItem(QString::fromStdString(f));
    for (const auto& f : files)
        fileList_->addItem(QString::fromStdString(f));
}

void TVyreFilesForm::showEvent(QShowEvent* event)
{
    Form::showEvent(event);
    // Each show relists PatternDir, so the browser reopens in the folder of the last file
    // DoFileLoader read.
    SetFolder(context_.options.settings.PatternDir);
}

void TVyreFilesForm::LoadFileBtnClick()
{
    // If the edit holds an absolute path, it replaces folder_ under operator/. Wildcards, folders
    // and missing names load nothing.
    const std::string path = (fs::path(folder_) / vyreFileEdit_->text().toStdString()).string();
    std::error_code ec;
    if (fs::is_regular_file(path, ec))
        DoFileLoader(path);
}

void TVyreFilesForm::DoFileLoader(const std::string& path)
{
    // The reset means a failed read leaves no grid from the previous file, so HoldsPattern turns
    // false.
    pattern_ = {};
    std::string note;
    if (ca2d::TextPatternFormatOf(path)) {
        // RLE and plain text: shown as a Life pattern with its rule line.
        const ca2d::TextPattern read = ca2d::ReadTextPattern(path);
        if (read.Ok()) {
            pattern_ = FromTextPattern(read, note);
        } else {
            pattern_.FirstLine = read.Error;
            pattern_.Error = read.Error.empty() ? UnreadableFileText(read.Problem) : read.Error;
            pattern_.Problem =
                read.Problem == platform::ReadProblem::None ? platform::ReadProblem::Unreadable : read.Problem;
        }
    } else {
        // Any other file is read as .lif straight into pattern_, and data errors are reported
        // through services_.dataErrors.
        ReadLifFile(path, pattern_, services_.dataErrors);
    }
    LifBrowserText text = DescribeLifPattern(pattern_, path);
    // The note from FromTextPattern is added after the described lines.
    if (!note.empty())
        text.Memo.push_back(note);
    // A trailing '/' is added to the described folder before it is saved as PatternDir. An empty
    // folder leaves the setting unchanged.
    std::string folder = text.PatternFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    if (!folder.empty())
        context_.options.settings.PatternDir = folder;
    fileLabel_->setText(QString::fromStdString(text.FileLabel));
    QStringList lines;
    for (const auto& line : text.Memo)
        lines << QString::fromStdString(line);
    memo1_->setPlainText(lines.join('\n'));
    spokesLabel_->setText(QString::number(pattern_.Width));
    vyreCyclesLabel_->setText(QString::number(pattern_.Height));
    // "3D" only while a pattern is held: a file without the header holds none.
    do3DBtn_->setEnabled(HoldsPattern());
    // The dialog needs both error text and a problem kind. An error whose Problem is None is not
    // shown in a dialog.
    if (!pattern_.Error.empty() && pattern_.Problem != platform::ReadProblem::None)
        services_.dialogs.show(platform::MessageKind::Error, pattern_.Error);
}

void TVyreFilesForm::Do3DBtnClick()
{
    // The guard repeats the button's enabled state, because Do3DBtnClick can be called directly.
    if (!HoldsPattern())
        return;
    // The label's text serves as the path. Nothing happens when no 3-D window is found.
    if (auto* target = app::WindowOf<Tavyre3dForm>(context_))
        target->LoadFromBrowser(fileLabel_->text().toStdString());
}

// The form holds nothing that needs releasing on close.
void TVyreFilesForm::FormClose() {}

} // namespace ca3d
