#include "ca3d/rules.h"
#include "ca3d/universe_file.h"
#include "file_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>

using namespace ca3d;
using ca3d_test::Fixture;
using ca3d_test::UniverseFiles;

TEST_F(UniverseFiles, LifePatternWithAPositionLine)
{
    ASSERT_TRUE(ReadLifFile(Fixture("offset.lif"), pattern, errors));
    const LifBrowserText text = DescribeLifPattern(pattern, Fixture("offset.lif"));
    EXPECT_EQ(text.FileLabel, Fixture("offset.lif"));
    EXPECT_EQ(text.PatternFolder, VYRE_FIXTURES);
    EXPECT_EQ(
        (std::array<int64_t, 6>{pattern.MinX, pattern.MinY, pattern.MaxX, pattern.MaxY, pattern.Width, pattern.Height}),
        (std::array<int64_t, 6>{-3, -2, 0, 0, 3, 2}));
    // Live cells (-2,-2), (-3,-1), (-2,-1), (-1,-1) in a 4 x 3 grid, column outermost.
    EXPECT_EQ(pattern.Grid, (std::vector<uint8_t>{0, 1, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(text.Memo,
              (std::vector<std::string>{"A small pattern at (-3, -2)", "placed by its position line", "Total Width: 3",
                                        "Total Lines: 2", "MaxX: 0", "MaxY: 0", "MinX: -3", "MinY: -2"}));
    EXPECT_TRUE(text.Enables3D);
    EXPECT_TRUE(pattern.Rules.empty());

    // Placed centred in the middle plane of the 10 universe: x0 = (9-3)/2, y0 = (9-2)/2.
    u.SetMaxIndex(9);
    EXPECT_FALSE(PlaceLifPattern(u, pattern));
    int64_t live = 0;
    for (uint8_t cell : u.Cells())
        live += cell;
    EXPECT_EQ(live, 4);
    EXPECT_EQ(u.Cell(3 + 1, 3 + 0, 4), 1);
    EXPECT_EQ(u.Cell(3 + 0, 3 + 1, 4), 1);
    EXPECT_EQ(u.Cell(3 + 2, 3 + 1, 4), 1);
    EXPECT_EQ(u.Cell(3 + 1, 3 + 1, 4), 1);
}

TEST_F(UniverseFiles, RuleLines)
{
    RuleTable table(27);
    table.SetRetain(2, true);
    bool useRuleTable = false;

    ASSERT_TRUE(ReadLifFile(Fixture("rule45.lif"), pattern, errors));
    EXPECT_EQ(DescribeLifPattern(pattern, "").Memo[1], "#R 45/5");
    EXPECT_EQ(ApplyLifRules(pattern, table, useRuleTable), "45/5");
    EXPECT_TRUE(useRuleTable);
    EXPECT_EQ(FormatRuleText(table), "45/5");

    // "#N" switches back to the fixed rule and leaves the table alone.
    ASSERT_TRUE(ReadLifFile(Fixture("bare_position.lif"), pattern, errors));
    EXPECT_EQ(DescribeLifPattern(pattern, "").Memo[0], "#N Means Conway Rule");
    EXPECT_EQ(ApplyLifRules(pattern, table, useRuleTable), "23/3");
    EXPECT_FALSE(useRuleTable);
    EXPECT_EQ(FormatRuleText(table), "45/5");
    EXPECT_TRUE(errors.reports.empty());
}

// A rule in another notation: reported through the error sink, reading stops
// there, the table keeps what the line set before the bad character (nothing
// here: it starts with a letter) and the rule choice does not change; no run.
TEST_F(UniverseFiles, RuleLineWithALetterStopsTheReading)
{
    u.Cell(4, 4, 4) = 1;
    const LoadResult r = LoadUniverseFile(u, Fixture("letter_rule.lif"), pattern, errors);
    EXPECT_FALSE(r.StartRun);
    EXPECT_TRUE(r.Error.empty()); // reported once, through the sink: no second message
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].text, "B234/S3");
    EXPECT_EQ(errors.reports[0].position, 1);
    EXPECT_TRUE(pattern.Grid.empty());
    EXPECT_EQ(DescribeLifPattern(pattern, "").Memo.back(), "#R B234/S3");
    EXPECT_FALSE(DescribeLifPattern(pattern, "").Enables3D);
    EXPECT_EQ(u.Cell(4, 4, 4), 1);

    RuleTable table(27);
    table.SetRetain(2, true);
    bool useRuleTable = false;
    EXPECT_EQ(ApplyLifRules(pattern, table, useRuleTable), std::nullopt);
    EXPECT_FALSE(useRuleTable);
    EXPECT_EQ(FormatRuleText(table), "/");
}

// A bare "#P" and a malformed one put the block at the origin; an empty line
// is skipped without moving to the next row.
TEST_F(UniverseFiles, MalformedPositionLinesPlaceTheBlockAtTheOrigin)
{
    ASSERT_TRUE(ReadLifFile(Fixture("bare_position.lif"), pattern, errors));
    // "*.*" at (0,0), "*" at (0,0) again, ".*" at (2,1): cells (0,0), (2,0), (3,1).
    EXPECT_EQ(pattern.Width, 3);
    EXPECT_EQ(pattern.Height, 1);
    EXPECT_EQ(pattern.Grid, (std::vector<uint8_t>{1, 0, 0, 0, 1, 0, 0, 1}));
}

TEST_F(UniverseFiles, WithoutTheHeaderNothingIsHeldAndTheRunStartsOnTheUniverseAsItWas)
{
    u.Cell(4, 4, 4) = 1;
    const LoadResult r = LoadUniverseFile(u, Fixture("wrong_header.lif"), pattern, errors);
    EXPECT_TRUE(r.StartRun);
    const LifBrowserText text = DescribeLifPattern(pattern, Fixture("wrong_header.lif"));
    EXPECT_EQ(text.FileLabel, "FileName");
    EXPECT_EQ(text.Memo, std::vector<std::string>{"#Life 1.06"});
    EXPECT_TRUE(pattern.Grid.empty());
    EXPECT_FALSE(text.Enables3D); // the "3D" button keeps its state
    std::vector<uint8_t> expected(1000, 0);
    expected[u.Index(4, 4, 4)] = 1;
    EXPECT_EQ(u.Cells(), expected);
}

// The pattern is laid over the middle plane: outside its rectangle every cell
// keeps its value, inside it the pattern's empty places clear.
TEST_F(UniverseFiles, LifeOverlayKeepsCellsOutsideItsRectangle)
{
    u.SetMaxIndex(9);
    for (uint8_t& cell : u.Cells())
        cell = 1;
    LoadUniverseFile(u, Fixture("offset.lif"), pattern, errors);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            for (int k = 0; k < 10; ++k) {
                const bool inside = k == 4 && i >= 3 && i <= 6 && j >= 3 && j <= 5;
                const uint8_t expected = inside ? pattern.GridAt(i - 3, j - 3) : 1;
                ASSERT_EQ(u.Cell(i, j, k), expected) << i << j << k;
            }
}

TEST_F(UniverseFiles, LifeSizeSelection)
{
    struct Case {
        int span; // the pattern's larger extent
        int before;
        int after;
    };
    const Case cases[] = {{0, 9, 9},     {9, 0, 9},     {10, 9, 24},   {49, 9, 49},   {50, 9, 99},
                          {200, 9, 254}, {254, 9, 254}, {255, 9, 299}, {400, 9, 511}, {30, 199, 199}};
    for (const Case& c : cases) {
        std::ofstream(dir / "span.lif") << "#Life 1.05\n#P 0 " << c.span << "\n*\n";
        u.SetMaxIndex(c.before);
        LoadUniverseFile(u, (dir / "span.lif").string(), pattern, errors);
        EXPECT_EQ(u.MaxIndex(), c.after) << c.span;
        const int M = u.MaxIndex();
        EXPECT_EQ(u.Cell(M / 2, (M - c.span) / 2 + c.span, M / 2), 1) << c.span;
    }
    // Wider than 511: the reading stops at the cell that makes it so; shown,
    // never placed (and no grid is built for it), and the load says why.
    std::ofstream(dir / "wide.lif") << "#Life 1.05\n#P 2000000000 0\n*\n#P -2000000000 5\n*\n";
    u.SetMaxIndex(9);
    u.Clear();
    const LoadResult r = LoadUniverseFile(u, (dir / "wide.lif").string(), pattern, errors);
    EXPECT_TRUE(r.StartRun);
    EXPECT_TRUE(pattern.TooLarge);
    EXPECT_EQ(pattern.Width, 2000000000);
    EXPECT_NE(r.NothingPlaced.find("wider or taller than 512"), std::string::npos);
    EXPECT_TRUE(pattern.Grid.empty());
    EXPECT_EQ(u.MaxIndex(), 9);
    EXPECT_EQ(u.Cells(), std::vector<uint8_t>(1000, 0));
}

// Files from other editors: a UTF-8 byte-order mark before the header, and
// every common line end, give the same pattern.
TEST_F(UniverseFiles, ByteOrderMarkAndEveryLineEndReadTheSame)
{
    const std::string lines[] = {"#Life 1.05", "#D glider", "#P -1 -1", ".*.", "..*", "***"};
    const std::pair<const char*, const char*> variants[] = {
        {"", "\n"}, {"", "\r\n"}, {"", "\r"}, {"", "\r\r\n"}, {"\xEF\xBB\xBF", "\n"}, {"\xEF\xBB\xBF", "\r"},
    };
    for (const auto& [bom, end] : variants) {
        std::string text = bom;
        for (const std::string& line : lines)
            text += line + end;
        std::ofstream(dir / "glider.lif", std::ios::binary) << text;
        ASSERT_TRUE(ReadLifFile((dir / "glider.lif").string(), pattern, errors)) << testing::PrintToString(end);
        EXPECT_TRUE(pattern.HasHeader) << testing::PrintToString(end);
        EXPECT_EQ(DescribeLifPattern(pattern, "").Memo[0], "glider");
        EXPECT_EQ((std::array<int64_t, 4>{pattern.MinX, pattern.MinY, pattern.Width, pattern.Height}),
                  (std::array<int64_t, 4>{-1, -1, 2, 2}))
            << testing::PrintToString(end);
        EXPECT_EQ(pattern.Grid, (std::vector<uint8_t>{0, 0, 1, 1, 0, 1, 0, 1, 1})) << testing::PrintToString(end);
    }
}

// A pattern is refused at the first cell that takes it past 511 cells, however
// long the file goes on; the same place given many times is held once.
TEST_F(UniverseFiles, LongFilesAreRefusedEarlyAndHeldCompactly)
{
    std::ofstream(dir / "row.lif", std::ios::binary) << "#Life 1.05\n" << std::string(20'000'000, '*') << "\n";
    ASSERT_TRUE(ReadLifFile((dir / "row.lif").string(), pattern, errors));
    EXPECT_TRUE(pattern.TooLarge);
    EXPECT_EQ(pattern.MaxX, 512) << "the reading stopped at the 513th cell";
    EXPECT_TRUE(pattern.Grid.empty());

    {
        std::ofstream out(dir / "same.lif", std::ios::binary);
        out << "#Life 1.05\n";
        for (int n = 0; n < 100'000; ++n)
            out << "#P 511 -511\n*\n";
    }
    ASSERT_TRUE(ReadLifFile((dir / "same.lif").string(), pattern, errors));
    EXPECT_FALSE(pattern.TooLarge);
    EXPECT_EQ((std::array<int64_t, 2>{pattern.Width, pattern.Height}), (std::array<int64_t, 2>{511, 511}));
    EXPECT_EQ(pattern.GridAt(511, 0), 1);
    EXPECT_EQ(std::count(pattern.Grid.begin(), pattern.Grid.end(), 1), 1);
}

// A Life file's size is limited, and what its header lines cost is bounded:
// millions of "#N" and "#D" lines keep a thousand lines for the browser, a
// few rules, and a "#" line of any length keeps its first 4096 characters.
TEST_F(UniverseFiles, HeaderLinesAreKeptWithinBoundsAndLargeFilesAreRefused)
{
    {
        std::ofstream out(dir / "comments.lif", std::ios::binary);
        out << "#Life 1.05\n#D " << std::string(100'000, 'd') << "\n";
        for (int n = 0; n < 300'000; ++n)
            out << "#N\n#D a description line\n";
        out << "#R 45/5\n#N\n*\n";
    }
    ASSERT_TRUE(ReadLifFile((dir / "comments.lif").string(), pattern, errors));
    EXPECT_EQ(pattern.Lines.size(), 1000u);
    EXPECT_TRUE(pattern.LinesCut);
    EXPECT_EQ(pattern.Lines.front().Text.size(), 4096u - 3);
    EXPECT_LE(pattern.Rules.size(), 16u);
    const LifBrowserText text = DescribeLifPattern(pattern, (dir / "comments.lif").string());
    EXPECT_EQ(text.Memo.size(), 1000u + 1 + 6);
    EXPECT_EQ(text.Memo[1000], "(more lines are not shown)");
    // The rules act as the whole file says: the table of the "#R" line, then
    // Conway from the last "#N".
    RuleTable table(27);
    bool useRuleTable = true;
    EXPECT_EQ(ApplyLifRules(pattern, table, useRuleTable), std::optional<std::string>(ConwayRuleText));
    EXPECT_FALSE(useRuleTable);
    EXPECT_TRUE(table.Retain(4) && table.Retain(5) && table.Create(5) && !table.Create(4));

    {
        std::ofstream out(dir / "large.lif", std::ios::binary);
        out << "#Life 1.05\n";
    }
    std::filesystem::resize_file(dir / "large.lif", LargestLifFile + 1);
    EXPECT_FALSE(ReadLifFile((dir / "large.lif").string(), pattern, errors));
    EXPECT_EQ(pattern.Problem, platform::ReadProblem::TooLarge);
    EXPECT_EQ(pattern.Error, "File too large");
}
