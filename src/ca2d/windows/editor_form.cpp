/*
 * Implements the pattern editor window: a clickable cell grid, six radio options, and Open, Zero
 * vyre, Random Vyre and Save buttons. CellGridView only paints a grid it does not own and reports
 * which cell was clicked. TEditorForm keeps the PatternEditor, toggles a cell on each click, and
 * calls ShowGrid after any change of the active grid or the full colour, so the view's grid
 * pointer, cell size and widget size stay current. Opening reads and checks a file before the grid
 * is replaced. Saving picks a target from the option, checks the extension, may ask the placer
 * window, then writes a pattern file or a picture.
 */
#include "ca2d/windows/editor_form.h"

#include "app/windows/window_table.h"
#include "ca2d/windows/editor_placer.h"
#include "ca2d/windows/vyre_form.h"
#include "platform/dialogs.h"
#include "platform/qt/qt_services.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <filesystem>

namespace ca2d {

CellGridView::CellGridView(QWidget* parent) : QWidget(parent) {}

// The grid is held by pointer, so it must outlive the view or be replaced by another Show. The
// fixed size leaves a one-pixel line before, between and after the cells: for example, 39 columns
// of 9-pixel cells give 39 * 10 + 1 = 391 pixels.
void CellGridView::Show(const CellGrid* grid, int cellSize, platform::Colour full)
{
    grid_ = grid;
    cellSize_ = cellSize;
    full_ = full;
    if (grid_)
        setFixedSize(grid_->Width() * (cellSize_ + 1) + 1, grid_->Height() * (cellSize_ + 1) + 1);
    update();
}

void CellGridView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::gray);
    if (!grid_)
        return;
    const QColor full = platform::toQColor(RgbOf(full_));
    // A cell at column x starts at x * pitch + 1, so the gray fill shows through as the grid
    // lines. Only the value 1 is painted in the full colour; any other value is white.
    const int pitch = cellSize_ + 1;
    for (int x = 0; x < grid_->Width(); ++x)
        for (int y = 0; y < grid_->Height(); ++y)
            painter.fillRect(x * pitch + 1, y * pitch + 1, cellSize_, cellSize_,
                             grid_->At(x, y) == 1 ? full : QColor(Qt::white));
}

void CellGridView::mousePressEvent(QMouseEvent* event)
{
    if (!grid_ || event->button() != Qt::LeftButton)
        return;
    const int pitch = cellSize_ + 1;
    // Integer division maps a point to its cell, and a point on a line goes to the cell after it.
    // With pitch 10, x = 20 is column 2. The last pixel, at Width * pitch, gives column Width and
    // is dropped by the check below.
    const int column = static_cast<int>(event->position().x()) / pitch;
    const int row = static_cast<int>(event->position().y()) / pitch;
    if (column < grid_->Width() && row < grid_->Height())
        emit CellClicked(column, row);
}

TEditorForm::TEditorForm(app::AppContext& context, platform::FormSpec spec)
    : Form(std::move(spec), context.services),
      context_(context)
{
    auto* body = new QWidget(this);
    auto* layout = new QGridLayout(body);
    auto* group = new QButtonGroup(this);
    // Index i is both the button id in the group and the Option value. The first two entries
    // choose which grid is edited; the last four are save targets.
    const struct {
        const char* name;
        const char* caption;
        const char* hint;
    } options[6] = {
        {"SizeLarge", "Large    39 x 24", "Select Vyre size: Less cells, Large size cells"},
        {"SizeMedium", "Medium 78 x 48", "Select Vyre size: Many Cells, Medium size cells"},
        {"TargetLarge", "L: 39x24", "Select Vyre size: Large size cells"},
        {"TargetMedium", "M: 78x48", "Select Vyre size: Medium size cells"},
        {"TargetSmall", "S:156x96", "Select Vyre size: Small size cells"},
        {"TargetPixels", "Pixels", "Select Vyre size: Pixel size cells"},
    };
    auto* side = new QVBoxLayout;
    for (int i = 0; i < 6; ++i) {
        options_[i] = new QRadioButton(options[i].caption, body);
        options_[i]->setObjectName(options[i].name);
        SetHint(options_[i], options[i].hint);
        group->addButton(options_[i], i);
        side->addWidget(options_[i]);
    }
    // TargetLarge is checked at start, so Open and Zero vyre do nothing until Large or Medium is
    // chosen.
    options_[static_cast<int>(Option::TargetLarge)]->setChecked(true);
    auto button = [&](const char* name, const char* caption, const char* hint, void (TEditorForm::*handler)()) {
        auto* b = new QPushButton(caption, body);
        b->setObjectName(name);
        SetHint(b, hint);
        connect(b, &QPushButton::clicked, this, handler);
        side->addWidget(b);
    };
    button("VyrEdOpenBtn", "Open", "Open Vyre file", &TEditorForm::VyrEdOpenBtnClick);
    button("VyrEdResetBtn", "Zero vyre", "Zero vyre:Change Vyre size and clear", &TEditorForm::VyrEdResetBtnClick);
    button("VyreEditorBtn", "Random Vyre", "Random Vyre Generator", &TEditorForm::VyreEditorBtnClick);
    button("VyrEdSaveBtn", "Save", "Save Vyre file", &TEditorForm::VyrEdSaveBtnClick);
    side->addStretch(1);

    DrawGrid2_ = new CellGridView(body);
    DrawGrid2_->setObjectName("DrawGrid2");
    SetHint(DrawGrid2_, "Click to place vyre here");
    connect(DrawGrid2_, &CellGridView::CellClicked, this, &TEditorForm::DrawGrid2SelectCell);
    layout->addWidget(DrawGrid2_, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addLayout(side, 0, 1);
    setCentralWidget(body);
    resize(410, 331);
    ShowGrid();
}

// Returns the first checked option. The fallback matches the option checked at construction.
TEditorForm::Option TEditorForm::Chosen() const
{
    for (int i = 0; i < 6; ++i)
        if (options_[i]->isChecked())
            return static_cast<Option>(i);
    return Option::TargetLarge;
}

void TEditorForm::ShowGrid()
{
    // Large grids use 9-pixel cells and Medium grids 4-pixel cells. By the captions, 39 x 24 at
    // pitch 10 and 78 x 48 at pitch 5 both give a 391 x 241 view.
    DrawGrid2_->Show(&editor_.ActiveCells(), editor_.Active() == EditorGrid::Large ? 9 : 4,
                     context_.options.settings.FullColor);
}

void TEditorForm::showEvent(QShowEvent* event)
{
    Form::showEvent(event);
    ShowGrid(); // the full colour may have changed
}

void TEditorForm::DrawGrid2SelectCell(int column, int row) { ChangeArray(column, row); }

void TEditorForm::ChangeArray(int column, int row)
{
    // Only a repaint is needed here: toggling a cell never changes the view's size.
    editor_.Toggle(column, row);
    DrawGrid2_->update();
}

void TEditorForm::EditorClearCells()
{
    const Option chosen = Chosen();
    // Only the two editing options clear a grid. With a save target chosen, the method returns
    // before the redraw.
    if (chosen == Option::Large)
        editor_.Clear(EditorGrid::Large);
    else if (chosen == Option::Medium)
        editor_.Clear(EditorGrid::Medium);
    else
        return;
    ShowGrid();
}

void TEditorForm::VyrEdResetBtnClick() { EditorClearCells(); }

void TEditorForm::VyreEditorBtnClick()
{
    const Option chosen = Chosen();
    if (chosen == Option::Large)
        editor_.Randomize(EditorGrid::Large, services_.random);
    else if (chosen == Option::Medium)
        editor_.Randomize(EditorGrid::Medium, services_.random);
    else
        services_.random.reseedFromClock();
    ShowGrid();
}

void TEditorForm::VyrEdOpenBtnClick()
{
    const Option chosen = Chosen();
    if (chosen != Option::Large && chosen != Option::Medium)
        return;
    const bool large = chosen == Option::Large;
    platform::FileRequest request;
    request.title = "Open";
    request.filter = large ? "Vyre Large files|*.llf" : "Vyre Medium files|*.lmf";
    request.folder = context_.options.settings.PatternDir;
    const auto path = services_.dialogs.openFile(request);
    if (!path)
        return;
    // The folder is stored with a trailing '/', and it is stored even when the extension check
    // below rejects the file.
    std::string folder = std::filesystem::path(*path).parent_path().string();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    context_.options.settings.PatternDir = folder;
    // The check uses the upper-cased extension, so ".llf" and ".LLF" both pass.
    if (UpperExtension(*path) != (large ? ".LLF" : ".LMF")) {
        services_.dialogs.show(platform::MessageKind::Error,
                               large ? "This is not a Large file" : "This is not a Medium file");
        return;
    }
    // The file is read and checked first: a file that cannot be read leaves
    // the drawing as it was.
    const GridShape shape = large ? Grid39x24 : Grid78x48;
    const PatternRead read = ReadPatternFile(*path, shape);
    if (!read.Ok()) {
        std::string text = std::filesystem::path(*path).filename().string();
        text += " was not opened: ";
        text += platform::describeReadProblem(read.Problem);
        if (read.Problem == platform::ReadProblem::TooShort)
            text += " (" + std::to_string(shape.CellCount()) + " bytes needed)";
        services_.dialogs.show(platform::MessageKind::Information, text);
        return;
    }
    editor_.Load(large ? EditorGrid::Large : EditorGrid::Medium, read.Cells);
    ShowGrid();
}

void TEditorForm::VyrEdSaveBtnClick()
{
    SaveTarget target;
    // The Large and Medium editing options fall to the default, so they save as the Large target.
    switch (Chosen()) {
    case Option::TargetMedium: target = SaveTarget::Medium; break;
    case Option::TargetSmall: target = SaveTarget::Small; break;
    case Option::TargetPixels: target = SaveTarget::Pixels; break;
    default: target = SaveTarget::Large; break;
    }
    // The Large target writes the Large grid only. Refusing here, before any dialog, keeps the
    // Medium grid from being saved under the wrong size.
    if (target == SaveTarget::Large && editor_.Active() != EditorGrid::Large) {
        services_.dialogs.show(platform::MessageKind::Information,
                               "Nothing was written: \"L: 39x24\" saves the Large grid, and the Medium grid is "
                               "being edited. Choose \"M: 78x48\" or a larger target.");
        return;
    }
    const SaveTargetInfo& info = InfoOf(target);
    platform::FileRequest request;
    request.title = "Save";
    request.filter = info.filter;
    request.folder = context_.options.settings.ProgramDir;
    request.name = info.defaultName;
    // The dot is dropped and the rest lower-cased: an extension of ".LRF" becomes "lrf".
    request.defaultExtension = info.extension.substr(1);
    for (auto& c : request.defaultExtension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto path = services_.dialogs.saveFile(request);
    if (!path)
        return;
    // An empty path or a wrong extension ends the save before the placer is asked anything.
    if (path->empty() || UpperExtension(*path) != info.extension) {
        services_.dialogs.show(platform::MessageKind::Error, info.wrongMessage);
        return;
    }
    if (info.asksPlacement) {
        auto* placer = app::WindowOf<TEditorPlacer>(context_);
        // A missing placer window or a Cancel ends the save with nothing written. GoFigure has an
        // empty body, so confirmed values change no placement.
        if (!placer || !placer->ShowModal())
            return;
        GoFigure(placer->X(), placer->Y(), editor_.ActiveShape().Width, editor_.ActiveShape().Height);
    }
    std::string error;
    bool saved;
    if (target == SaveTarget::Pixels) {
        const Picture picture = editor_.PictureContent();
        if (auto* cellular = app::WindowOf<TVyreForm>(context_))
            cellular->ReplacePicture(picture); // only while the cellular window is idle
        // The picture is written to the file whether or not the cellular window accepted it.
        saved = SavePicture(*path, picture, &error);
    } else {
        saved = WritePatternFile(*path, *editor_.GridContent(target), &error);
        ShowGrid(); // the Medium target may have redrawn the Medium grid
    }
    if (!saved) {
        std::string text = std::filesystem::path(*path).filename().string();
        text += " was not saved: ";
        text += error;
        services_.dialogs.show(platform::MessageKind::Error, text);
    }
}

} // namespace ca2d
