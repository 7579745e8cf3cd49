#pragma once

#include "app/context.h"
#include "platform/qt/form.h"
#include "scenes/noise.h"

#include <memory>

class QPushButton;

namespace creatures {
class PictureBox;
}

namespace scenes {

// "Torso": a jointed figure with its parameter boxes on the "Torso" page, and
// on the "Control" page a picture that OK fills with random noise, pass after
// pass, until Cancel or closing. Nothing reads the boxes.
class TDXTorsoForm : public platform::Form {
    Q_OBJECT
public:
    TDXTorsoForm(app::AppContext& context, platform::FormSpec spec);

    bool Running() const { return Session().Running(); }

public slots:
    void GRFOKBtnClick();
    void CancelBitBtnClick();

protected:
    void FormClose() override;

private:
    app::AppContext& context_;
    creatures::PictureBox* picture_ = nullptr;
    QPushButton* ok_ = nullptr;
    std::unique_ptr<NoiseGrid> grid_;
};

} // namespace scenes
