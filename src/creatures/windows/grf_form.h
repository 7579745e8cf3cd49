#pragma once

#include "app/context.h"
#include "creatures/grass_rabbit_fox.h"
#include "platform/qt/form.h"
#include "platform/qt/seed_box.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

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
    // The world of the run going on, or of the last run or load (it stays,
    // to be saved, until the next OK or Load state); null before any.
    const GrfWorld* World() const { return world_.get(); }
    // Generations of that world's run so far.
    int64_t GenerationCount() const { return generation_; }

public slots:
    void GRFOKBtnClick();
    void CancelBitBtnClick();
    // Save state: the world as it is now; Load state: a world from a state
    // file, shown in the world window, which the next OK runs.
    void SaveStateClick();
    void LoadStateClick();

protected:
    void FormClose() override;
    void changeEvent(QEvent* event) override;

private:
    struct Read {
        GrfPopulation population;
        GrfRules rules;
    };
    // `population` false: the start counts are not used (a world loaded from
    // a state file), so only their conversion is checked.
    std::optional<Read> ReadParameters(bool population);
    void MakeZelkaDance(const Read& read, GridSize size);
    void StartFromState(std::unique_ptr<GrfWorld> world);
    // The vyre-cli grf options that carry the run's rules (those that differ
    // from the command's defaults) and Reincarnation.
    std::string CommandOptions() const;

    // The world window this window's runs are shown in (the table's).
    TGSRShowForm* WorldWindow() const;

    app::AppContext& context_;
    // Boxes in the order of GrfBoxes (grf_form.cpp).
    std::array<QLineEdit*, 14> boxes_{};
    QButtonGroup* sizes_ = nullptr;
    QCheckBox* reincarnation_ = nullptr;
    QPushButton* ok_ = nullptr;
    platform::SeedBox* seed_ = nullptr;
    QPushButton* saveState_ = nullptr;
    QPushButton* loadState_ = nullptr;
    std::unique_ptr<GrfWorld> world_;
    int64_t generation_ = 0;
    GrfRules rules_; // of the run going on
    bool starting_ = false;
    // The generations are being made: a save reseeds them.
    bool generating_ = false;
    // The next OK runs the world loaded from a state file.
    bool fromState_ = false;
    std::string stateFolder_;
};

} // namespace creatures
