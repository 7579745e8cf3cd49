#pragma once

#include "app/context.h"
#include "creatures/grass_rabbit_fox.h"
#include "platform/qt/form.h"
#include "platform/qt/seed_box.h"

#include <array>
#include <memory>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace creatures {

class TGSRShowForm;

// "Grass Rabbit Fox": the parameters of the grass-rabbit-fox world. OK reads
// them and runs the world in the world window until a population dies out
// (or, with "Reincarnation", until stopped). Clicking into this window during
// a run stops it.
class TGRFForm : public platform::Form {
    Q_OBJECT
public:
    TGRFForm(app::AppContext& context, platform::FormSpec spec);

    void EnableOK();
    bool Running() const { return Session().Running(); }

public slots:
    void GRFOKBtnClick();
    void CancelBitBtnClick();

protected:
    void FormClose() override;
    void changeEvent(QEvent* event) override;

private:
    struct Read {
        GrfPopulation population;
        GrfRules rules;
    };
    std::optional<Read> ReadParameters();
    void MakeZelkaDance(const Read& read, GridSize size);

    // The world window this window's runs are shown in (the table's).
    TGSRShowForm* WorldWindow() const;

    app::AppContext& context_;
    // Boxes in the order of GrfBoxes (grf_form.cpp).
    std::array<QLineEdit*, 14> boxes_{};
    QButtonGroup* sizes_ = nullptr;
    QCheckBox* reincarnation_ = nullptr;
    QPushButton* ok_ = nullptr;
    platform::SeedBox* seed_ = nullptr;
    std::unique_ptr<GrfWorld> world_;
    bool starting_ = false;
};

} // namespace creatures
