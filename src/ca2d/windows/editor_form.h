#pragma once

#include "app/context.h"
#include "ca2d/pattern_editor.h"
#include "platform/qt/form.h"

#include <QWidget>

class QRadioButton;

namespace ca2d {

// The grid the user clicks: columns x rows cells of `cellSize` pixels with
// one-pixel lines between them.
class CellGridView : public QWidget {
    Q_OBJECT
public:
    explicit CellGridView(QWidget* parent);
    void Show(const CellGrid* grid, int cellSize, platform::Colour full);

signals:
    void CellClicked(int column, int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const CellGrid* grid_ = nullptr;
    int cellSize_ = 9;
    platform::Colour full_ = 0;
};

// "Vyre File Editor": draws a 39 x 24 or 78 x 48 pattern cell by cell, fills
// it at random, opens .llf and .lmf files and saves as .llf, .lmf, .lrf or a
// .bmp picture for the pixel automaton.
class TEditorForm : public platform::Form {
    Q_OBJECT
public:
    // `windows` finds the cellular window (the picture target) and the placer.
    TEditorForm(app::AppContext& context, platform::FormSpec spec);

    void VyrEdOpenBtnClick();
    void VyrEdResetBtnClick();
    void VyreEditorBtnClick();
    void VyrEdSaveBtnClick();
    void DrawGrid2SelectCell(int column, int row);
    void ChangeArray(int column, int row);
    void EditorClearCells();
    // Takes the placer's values and the grid's bounds and changes nothing:
    // every target has its fixed placement.
    void GoFigure(int /*x*/, int /*y*/, int /*width*/, int /*height*/) {}

    const PatternEditor& Editor() const { return editor_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class Option { Large, Medium, TargetLarge, TargetMedium, TargetSmall, TargetPixels };
    Option Chosen() const;
    void ShowGrid();

    app::AppContext& context_;
    PatternEditor editor_;
    CellGridView* DrawGrid2_ = nullptr;
    QRadioButton* options_[6] = {};
};

} // namespace ca2d
