#pragma once

// The pattern editor's model: a 39 x 24 and a 78 x 48 grid being drawn (one of
// them active), a 156 x 96 buffer for the larger saves, and the save targets
// with their fixed placements.

#include "ca2d/conway.h"
#include "ca2d/picture.h"
#include "platform/random.h"

#include <optional>
#include <string>
#include <vector>

namespace ca2d {

enum class EditorGrid { Large, Medium }; // 39 x 24 and 78 x 48
enum class SaveTarget { Large, Medium, Small, Pixels };

// How a save target is asked for and checked.
struct SaveTargetInfo {
    std::string filter;       // "Vyre Large files|*.llf"
    std::string defaultName;  // "RandomVyreLarge.llf"
    std::string extension;    // ".LLF"
    std::string wrongMessage; // "This is not a Large file"
    bool asksPlacement;       // the placer dialog comes first
};
const SaveTargetInfo& InfoOf(SaveTarget target);

class PatternEditor {
public:
    PatternEditor();

    EditorGrid Active() const { return active_; }
    GridShape ActiveShape() const { return active_ == EditorGrid::Large ? Grid39x24 : Grid78x48; }
    const CellGrid& ActiveCells() const { return active_ == EditorGrid::Large ? large_ : medium_; }

    // Makes `grid` active and clears it ("Zero vyre").
    void Clear(EditorGrid grid);
    // Makes `grid` active and fills it with 0 and 1 at equal odds, column by
    // column, after reseeding `random` from the clock.
    void Randomize(EditorGrid grid, platform::Random& random);
    // Makes `grid` active, cleared, then filled from its file bytes.
    void Load(EditorGrid grid, const std::vector<uint8_t>& bytes);
    // A click: a cell of 1 becomes 0, any other value 1.
    void Toggle(int x, int y);

    // The bytes a grid target writes (the Medium target places a Large
    // pattern at (19, 12); the Small target places Large at (58, 24) and
    // Medium at (39, 24)); nothing for the Large target while Medium is active.
    std::optional<std::vector<uint8_t>> GridContent(SaveTarget target);
    // The picture target: black, with a white pixel for every live cell of the
    // active grid (Large at (371, 228), Medium at (351, 216)).
    Picture PictureContent() const;

private:
    CellGrid& Grid(EditorGrid grid) { return grid == EditorGrid::Large ? large_ : medium_; }

    CellGrid large_{Grid39x24.Width, Grid39x24.Height};
    CellGrid medium_{Grid78x48.Width, Grid78x48.Height};
    CellGrid small_{Grid156x96.Width, Grid156x96.Height};
    EditorGrid active_ = EditorGrid::Large;
};

} // namespace ca2d
