/*
 * Models the pattern editor. Clear, Randomize and Load each make their grid the active one, and
 * the active grid decides which cells Toggle edits. It also decides how GridContent and
 * PictureContent place the drawn pattern into the larger save grids or the picture. InfoOf
 * supplies the dialogue texts and the extension check for each save target.
 */
#include "ca2d/pattern_editor.h"

#include <array>

namespace ca2d {

const SaveTargetInfo& InfoOf(SaveTarget target)
{
    // Rows are in SaveTarget order, because the lookup below casts the enum to an index.
    static const std::array<SaveTargetInfo, 4> infos{{
        {"Vyre Large files|*.llf", "RandomVyreLarge.llf", ".LLF", "This is not a Large file", false},
        {"Vyre Medium files|*.lmf", "RandomVyreMedium.lmf", ".LMF", "This is not a Medium file", false},
        {"Vyre Small files|*.lrf", "RandomVyreSmall.lrf", ".LRF", "This is not a Small file", true},
        {"Vyre Pixel files|*.bmp", "RandomVyrePixels.bmp", ".BMP", "This is not a Pixel file", true},
    }};
    return infos[static_cast<std::size_t>(target)];
}

PatternEditor::PatternEditor() = default;

void PatternEditor::Clear(EditorGrid grid)
{
    active_ = grid;
    Grid(grid).Clear();
}

void PatternEditor::Randomize(EditorGrid grid, platform::Random& random)
{
    // Each randomize reseeds from the clock, so repeated fills differ.
    random.reseedFromClock();
    active_ = grid;
    for (auto& cell : Grid(grid).Bytes())
        cell = static_cast<uint8_t>(random.next(2));
}

void PatternEditor::Load(EditorGrid grid, const std::vector<uint8_t>& bytes)
{
    // Clearing first means a short file leaves the rest of the grid at 0; any bytes past the
    // grid's size are dropped.
    Clear(grid);
    auto& cells = Grid(grid).Bytes();
    std::copy_n(bytes.begin(), std::min(bytes.size(), cells.size()), cells.begin());
}

void PatternEditor::Toggle(int x, int y)
{
    CellGrid& grid = Grid(active_);
    // Clicks outside the active grid are ignored.
    if (x < 0 || y < 0 || x >= grid.Width() || y >= grid.Height())
        return;
    uint8_t& cell = grid.At(x, y);
    cell = cell == 1 ? 0 : 1;
}

std::optional<std::vector<uint8_t>> PatternEditor::GridContent(SaveTarget target)
{
    // For the Medium and Small targets, the pattern is copied into that target's buffer from
    // whichever grid is active.
    const bool large = active_ == EditorGrid::Large;
    switch (target) {
    case SaveTarget::Large:
        if (!large)
            return std::nullopt;
        return large_.Bytes();
    case SaveTarget::Medium:
        // When Medium is active, medium_ is written exactly as drawn.
        if (large)
            PlacePattern(large_.Bytes(), medium_.Bytes(), Place39x24In78x48);
        return medium_.Bytes();
    case SaveTarget::Small:
        PlacePattern(large ? large_.Bytes() : medium_.Bytes(), small_.Bytes(),
                     large ? Place39x24In156x96 : Place78x48In156x96);
        return small_.Bytes();
    // The picture target does not save grid bytes; PictureContent supplies its content.
    case SaveTarget::Pixels: return std::nullopt;
    }
    return std::nullopt;
}

Picture PatternEditor::PictureContent() const
{
    Picture picture(Picture781x481.Width, Picture781x481.Height, Black);
    // The offset is chosen by the active grid, so the pattern lands at the same placement that the
    // header gives for it.
    const Placement& placement = active_ == EditorGrid::Large ? Place39x24InPicture : Place78x48InPicture;
    const CellGrid& grid = ActiveCells();
    for (int x = 0; x < grid.Width(); ++x)
        for (int y = 0; y < grid.Height(); ++y)
            if (grid.At(x, y) == 1)
                picture.Set(x + placement.Dx, y + placement.Dy, White);
    return picture;
}

} // namespace ca2d
