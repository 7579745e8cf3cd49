#pragma once

// "3D Universe Rules": the rule table as 54 check boxes (retain and create
// flags for neighbour counts 0..26) and the 28 preset universes. Shown
// modally by the viewer's "Universes..." item; it is created once and only
// hidden between uses, so the boxes keep their last state.

#include "app/context.h"
#include "ca3d/rules.h"
#include "platform/qt/form.h"

#include <QEventLoop>

class QCheckBox;
class QComboBox;

namespace ca3d {

class TaUniversesForm : public platform::Form {
    Q_OBJECT
public:
    TaUniversesForm(app::AppContext& context, platform::FormSpec spec);

    // Shows the dialog modally; true when it was closed with OK.
    bool Execute();

    void ComboBox1Change(int index);
    void BitBtn1Click(); // OK
    void BitBtn2Click(); // Cancel

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void BoxesToControls();
    void ControlsToBoxes();

    app::AppContext& context_;
    RuleBoxes boxes_;
    QCheckBox* r_[27] = {};
    QCheckBox* c_[27] = {};
    QComboBox* comboBox1_ = nullptr;
    QEventLoop* loop_ = nullptr;
    bool accepted_ = false;
};

} // namespace ca3d
