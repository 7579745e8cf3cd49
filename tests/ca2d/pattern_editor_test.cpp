/*
 * Tests the pattern editor. It checks where a cell of the Large or Medium editing grid lands in
 * each save target's grid, and how the editor's picture shows cell values and toggling.
 */
#include "ca2d/pattern_editor.h"

#include <gtest/gtest.h>

using namespace ca2d;

namespace {

// The live cells of `bytes` (a grid of `shape`), column by column.
std::vector<std::pair<int, int>> LiveCells(const std::vector<uint8_t>& bytes, GridShape shape)
{
    std::vector<std::pair<int, int>> live;
    // Grids are stored column by column, so cell (x, y) is byte x × Height + y, and only bytes
    // equal to 1 count as live.
    for (int x = 0; x < shape.Width; ++x)
        for (int y = 0; y < shape.Height; ++y)
            if (bytes[static_cast<std::size_t>(x) * shape.Height + y] == 1)
                live.emplace_back(x, y);
    return live;
}

} // namespace

TEST(PatternEditor, EveryTargetKeepsItsFixedPlacement)
{
    struct Case {
        EditorGrid grid;
        SaveTarget target;
        GridShape into;
        std::pair<int, int> lands; // where cell (2, 3) goes
    };
    // A grid saved to its own size keeps (2, 3) in place, and Medium into Small shifts it by (39,
    // 24), centring 78 x 48 in 156 x 96.
    const std::vector<Case> cases{
        {EditorGrid::Large, SaveTarget::Large, Grid39x24, {2, 3}},
        {EditorGrid::Large, SaveTarget::Medium, Grid78x48, {21, 15}},
        {EditorGrid::Medium, SaveTarget::Medium, Grid78x48, {2, 3}},
        {EditorGrid::Large, SaveTarget::Small, Grid156x96, {60, 27}},
        {EditorGrid::Medium, SaveTarget::Small, Grid156x96, {41, 27}},
    };
    for (const Case& c : cases) {
        PatternEditor editor;
        editor.Clear(c.grid);
        editor.Toggle(2, 3);
        const auto bytes = editor.GridContent(c.target);
        ASSERT_TRUE(bytes);
        // The returned bytes fill the target grid exactly, one byte per cell.
        ASSERT_EQ(bytes->size(), static_cast<std::size_t>(c.into.CellCount()));
        EXPECT_EQ(LiveCells(*bytes, c.into), (std::vector<std::pair<int, int>>{c.lands}))
            << static_cast<int>(c.grid) << " -> " << static_cast<int>(c.target);
    }
    PatternEditor medium;
    medium.Clear(EditorGrid::Medium);
    EXPECT_FALSE(medium.GridContent(SaveTarget::Large)); // the Large target never writes a Medium grid
}

TEST(PatternEditor, PictureHoldsWhiteCellsOnBlackAndClicksToggleByteOne)
{
    PatternEditor editor;
    editor.Load(EditorGrid::Medium, std::vector<uint8_t>{0, 2});
    EXPECT_EQ(editor.ActiveCells().At(0, 1), 2);
    editor.Toggle(0, 1); // any value but 1 becomes 1
    editor.Toggle(5, 6);
    editor.Toggle(5, 6); // and 1 becomes 0
    const Picture picture = editor.PictureContent();
    EXPECT_EQ(picture.Width(), 781);
    // The Medium grid is drawn one pixel per cell at offset (351, 216), so cell (0, 1) is pixel
    // (351, 217) and the twice-toggled (5, 6) is (356, 222).
    EXPECT_EQ(picture.At(351, 217), White);
    EXPECT_EQ(picture.At(356, 222), Black);
    EXPECT_EQ(picture.At(351, 216), Black);
}
