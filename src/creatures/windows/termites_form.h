#pragma once

#include "app/context.h"
#include "creatures/termites.h"
#include "creatures/windows/farm_form.h"

#include <memory>

namespace creatures {

// "Termites": termites gathering wood chips into piles. Go runs until Stop or
// a left click on the picture; a right click saves the picture.
class TTermitesForm : public FarmForm {
    Q_OBJECT
public:
    TTermitesForm(app::AppContext& context, platform::FormSpec spec);

public slots:
    void TermitesOKBtnClick() { RunFarm(); }
    void CancelBtnClick() { StopFarm(); }

protected:
    void BuildWorld(GridSize size, const FarmNumbers& numbers, platform::Random& random) override;
    int64_t StepWorld() override;
    void PaintWorld(std::vector<uint32_t>& cells) override;
    QString StatusText(int64_t sweep) override;
    std::array<int64_t, 2> PlotValues() override;
    bool HasWorld() const override { return world_ != nullptr; }
    std::string StateText() const override;
    TakeWorld ReadState(const std::string& path, std::string& error) override;
    std::string CommandOptions() const override;

private:
    void GoClicked() override { TermitesOKBtnClick(); }

    std::unique_ptr<TermiteWorld> world_;
    int64_t chips_ = 0;
    int64_t carried_ = 0;
};

} // namespace creatures
