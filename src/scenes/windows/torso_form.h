#pragma once

#include "app/context.h"
#include "platform/qt/film_recorder.h"
#include "platform/qt/form.h"
#include "platform/qt/seed_box.h"
#include "scenes/noise.h"

#include <cstdint>
#include <memory>
#include <vector>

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
    // Passes of the noise run going on (or of the last one).
    int64_t PassCount() const { return passes_; }

public slots:
    void GRFOKBtnClick();
    void CancelBitBtnClick();

protected:
    void FormClose() override;

private:
    // Paints the noise grid into the picture (without showing it yet).
    void PaintNoise();

    app::AppContext& context_;
    creatures::PictureBox* picture_ = nullptr;
    QPushButton* ok_ = nullptr;
    platform::FilmRecorder* recorder_ = nullptr;
    platform::SeedBox* seed_ = nullptr;
    std::unique_ptr<NoiseGrid> grid_;
    std::vector<uint32_t> cells_;
    int64_t passes_ = 0;
    int64_t painted_ = -1; // the pass the picture holds
};

} // namespace scenes
