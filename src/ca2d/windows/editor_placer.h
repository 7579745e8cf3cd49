#pragma once

#include "app/context.h"
#include "platform/qt/form.h"

class QLineEdit;
class QEventLoop;

namespace ca2d {

// "Editor Placer": asks where a pattern goes in a larger grid before the
// editor writes it. The values are checked but every target keeps its fixed
// placement.
class TEditorPlacer : public platform::Form {
    Q_OBJECT
public:
    TEditorPlacer(app::AppContext& context, platform::FormSpec spec);

    // Shows the dialog modally; true when it was confirmed with OK.
    bool ShowModal();

    void EditorPlacerOKClick();
    void CancelClick();

    int X() const { return x_; }
    int Y() const { return y_; }

protected:
    void FormClose() override;

private:
    void Finish(bool ok);

    QLineEdit* EditorPlacerEditX_ = nullptr;
    QLineEdit* EditorPlacerEditY_ = nullptr;
    QEventLoop* modal_ = nullptr;
    bool confirmed_ = false;
    int x_ = 10;
    int y_ = 10;
};

} // namespace ca2d
