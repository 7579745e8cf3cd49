#pragma once

#include "app/context.h"
#include "creatures/ants.h"
#include "creatures/windows/farm_form.h"

#include <memory>

namespace creatures {

// "Ants": virtual ants turning on two kinds of food on a wrapping grid. Go
// runs until Stop or a left click on the picture; a right click saves it.
class TAntsForm : public FarmForm {
    Q_OBJECT
public:
    TAntsForm(app::AppContext& context, platform::FormSpec spec);

public slots:
    void AntsOKBtnClick() { RunFarm(); }
    void CancelBtnClick() { StopFarm(); }

protected:
    void BuildWorld(GridSize size, const FarmNumbers& numbers, platform::Random& random) override;
    int64_t StepWorld() override;
    void PaintWorld(std::vector<uint32_t>& cells) override;
    QString StatusText(int64_t sweep) override;
    std::array<int64_t, 2> PlotValues() override;
    bool HasWorld() const override { return farm_ != nullptr; }
    std::string StateText() const override;
    TakeWorld ReadState(const std::string& path, std::string& error) override;

private:
    void GoClicked() override { AntsOKBtnClick(); }

    std::unique_ptr<AntFarm> farm_;
    int64_t first_ = 0;
    int64_t second_ = 0;
};

} // namespace creatures
