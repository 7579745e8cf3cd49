#pragma once

#include "app/context.h"
#include "ca2d/picture.h"
#include "platform/qt/form.h"

class QLabel;
class QPushButton;

namespace ca2d {

// "Colors": the four cell colours every 2-D run paints with, and their copy
// in "L_colors.clr" in the program folder (the current folder).
class TColorsForm : public platform::Form {
    Q_OBJECT
public:
    TColorsForm(app::AppContext& context, platform::FormSpec spec);

    void FormActivate();
    void DesolateBtnClick();
    void GrowingBtnClick();
    void FullBtnClick();
    void OverpopulatedBtnClick();
    void ReloadBtnClick();
    void DefaultsBtnClick();
    void SaveBtnClick();
    void HelpBitBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CellColours Colours() const;
    void SetColours(const CellColours& colours);
    void ChooseColour(platform::Colour& setting);
    void ShowPanels();

    app::AppContext& context_;
    QLabel* DesolatePanel_ = nullptr;
    QLabel* GrowingPanel_ = nullptr;
    QLabel* FullPanel_ = nullptr;
    QLabel* OverpopulatedPanel_ = nullptr;
};

} // namespace ca2d
