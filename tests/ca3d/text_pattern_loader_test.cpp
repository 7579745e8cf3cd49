/*
 * Loads two-dimensional text patterns, in run-length and plain-cell form, into a cube through
 * LoadUniverseFile and checks the outcome: where the cells land, when the cube grows or the load
 * is refused, which header rules become an offer or a note, and that a plane saved by
 * MiddlePlaneRle loads back. The UniverseFiles fixture supplies the universe u, the pattern and
 * errors records the loader fills, and Write, which stores bytes in a file and returns its path.
 */
#include "ca3d/rules.h"
#include "ca3d/text_pattern_loader.h"
#include "ca3d/universe_file.h"
#include "file_fixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace ca3d;
using ca3d_test::UniverseFiles;

namespace {

// Copies the characters as bytes with no terminator, the form Write takes.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Any nonzero byte counts, so a value other than 1 left by the loader would also show here.
int64_t LiveCells(const Universe3D& u)
{
    int64_t live = 0;
    for (uint8_t cell : u.Cells())
        live += cell != 0;
    return live;
}

} // namespace

TEST_F(UniverseFiles, TextPatternsGoToTheMiddlePlane)
{
    // Both files hold the same five-cell pattern in a 3 x 3 square, so each pass through the loop
    // must leave the same cube.
    const std::string rle = Write("glider.rle", Bytes("#N Glider\nx = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n"));
    const std::string cells = Write("glider.cells", Bytes("!Name: Glider\n.O.\n..O\nOOO\n"));
    for (const std::string& path : {rle, cells}) {
        SCOPED_TRACE(path);
        u.SetMaxIndex(9);
        u.Allocate();
        u.Cell(0, 0, 4) = 1; // outside the pattern's square: kept
        u.Cell(3, 3, 4) = 1; // inside: the pattern's dead cell clears it
        const LoadResult result = LoadUniverseFile(u, path, pattern, errors);
        EXPECT_TRUE(result.StartRun);
        EXPECT_EQ(result.NothingPlaced, "");
        EXPECT_EQ(result.RunName, std::filesystem::path(path).filename().string());
        // x0 = y0 = (9 - 2) / 2, z0 = 9 / 2.
        EXPECT_EQ(LiveCells(u), 6);
        // So x0 = y0 = 3 and z0 = 4: five pattern cells plus the kept cell at (0, 0, 4) make 6,
        // while (3, 3, 4) falls on the pattern's dead top-left cell and is cleared.
        for (auto [x, y] : {std::pair{1, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}})
            EXPECT_EQ(u.Cell(3 + x, 3 + y, 4), 1) << x << "," << y;
        EXPECT_EQ(u.Cell(0, 0, 4), 1);
        EXPECT_EQ(DescribeLifPattern(pattern, path).Memo[0], "Glider");
    }
}

TEST_F(UniverseFiles, TextPatternsEnlargeTheUniverseOrAreRefused)
{
    u.SetMaxIndex(9);
    // A 60-cell row cannot fit a 10-cell edge, so the load enlarges the cube to 100 a side and
    // reports it in SizeChanged.
    const std::string wide = Write("wide.rle", Bytes("x = 60, y = 1\n60o!\n"));
    LoadResult result = LoadUniverseFile(u, wide, pattern, errors);
    EXPECT_TRUE(result.SizeChanged);
    EXPECT_EQ(u.MaxIndex(), 99);
    EXPECT_EQ(LiveCells(u), 60);

    const std::string huge = Write("huge.rle", Bytes("x = 600, y = 1\n600o!\n"));
    result = LoadUniverseFile(u, huge, pattern, errors);
    EXPECT_EQ(result.NothingPlaced, "the pattern is 600 x 1 cells, larger than the largest universe (512 a side)");

    const std::string bad = Write("bad.rle", Bytes("x = 3, y = 3\nbo%!\n"));
    result = LoadUniverseFile(u, bad, pattern, errors);
    EXPECT_FALSE(result.StartRun);
    EXPECT_EQ(result.Error, "bad.rle: line 2: unexpected '%'");

    const std::string empty = Write("empty.rle", Bytes("x = 0, y = 0\n!\n"));
    result = LoadUniverseFile(u, empty, pattern, errors);
    EXPECT_EQ(result.NothingPlaced, "the pattern holds no cells");
}

TEST_F(UniverseFiles, TextPatternRules)
{
    struct Case {
        const char* rule;
        const char* offer;
        bool noted;
        bool useTable;
        const char* status; // the status text after applying; "" when nothing changes
    } cases[] = {
        {"B3/S23", "B3/S23", false, false, "23/3"}, {"B5/S45", "B5/S45", false, true, "45/5"},
        {"45/5", "45/5", false, true, "45/5"},      {"B5/S4,5,10", "B5/S4,5,10", false, true, "4510/5"},
        {"B2/S/C3", "", true, false, ""},           {"B13/S13V", "", true, false, ""},
        {"LifeHistory", "", true, false, ""},
    };
    // Each case loads a one-cell pattern with the rule in its header, and ApplyLifRules then turns
    // the stored rule into the table; the status lists survival counts before birth counts (B5/S45
    // gives 45/5), B3/S23 keeps the fixed step, and rules with extra parts give only a note.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        u.SetMaxIndex(9);
        const std::string path = Write("r.rle", Bytes(std::string("x = 1, y = 1, rule = ") + c.rule + "\no!\n"));
        const LoadResult result = LoadUniverseFile(u, path, pattern, errors);
        EXPECT_EQ(result.RuleOffer, c.offer);
        EXPECT_EQ(!result.RuleNote.empty(), c.noted) << result.RuleNote;
        RuleTable table(27);
        bool useTable = false;
        const auto status = ApplyLifRules(pattern, table, useTable);
        EXPECT_EQ(status.value_or(""), c.status);
        EXPECT_EQ(useTable, c.useTable);
    }
}

TEST_F(UniverseFiles, MiddlePlaneWrittenAsRleLoadsBack)
{
    u.SetMaxIndex(24);
    u.Allocate();
    // Plane k = 12 is the middle of an edge of 25, as 9 / 2 = 4 was for an edge of 10.
    for (int i = 0; i < 25; i += 3)
        u.Cell(i, (i * 7) % 25, 12) = 1;
    u.Cell(5, 5, 3) = 1; // another plane: not written
    const std::string text = MiddlePlaneRle(u, "B3/S23");
    const std::vector<uint8_t> before = u.Cells();
    const std::string path = Write("plane.rle", Bytes(text));
    u.Clear();
    ASSERT_TRUE(LoadUniverseFile(u, path, pattern, errors).StartRun);
    std::vector<uint8_t> expected = before;
    // Index (i * 25 + j) * 25 + k: the cell outside the middle plane is the only one lost on the
    // way through the file.
    expected[(static_cast<std::size_t>(5) * 25 + 5) * 25 + 3] = 0;
    EXPECT_EQ(u.Cells(), expected);
}
