/*
 * Tests the reading and writing of Life patterns in RLE and plain-text cell form, the parsing and
 * formatting of rule strings, and how both reach the automaton runs. ParseRle and ParseCells turn
 * text into a TextPattern, and Rows prints it as strings so that whole grids compare at once.
 * RleText writes a grid that ParseRle must read back exactly. PlaceTextPattern centres a parsed
 * pattern in a column-major grid of a given shape. ReadTextPattern and SeedFromFile read from disk
 * and feed a run.
 */
#include "ca2d/automaton_run.h"
#include "ca2d/text_pattern.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace ca2d;

namespace {

// The pattern as rows of '.' and 'O', top row first.
std::vector<std::string> Rows(const TextPattern& p)
{
    // Each row is Width characters long, so dead cells at the ends of short rows and empty rows
    // from the header still show and are compared.
    std::vector<std::string> rows;
    for (int y = 0; y < p.Height; ++y) {
        std::string row;
        for (int x = 0; x < p.Width; ++x)
            row += p.At(x, y) ? 'O' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Five live cells in a 3 x 3 box; the cases below that read a glider all compare against it.
const std::vector<std::string> Glider{".O.", "..O", "OOO"};

} // namespace

// Each text must parse, give the same rows and carry the expected Rule string. For example, in
// "runs over lines" a count split from its letter by a line break still joins it, so "3\no" is
// three live cells.
TEST(TextPattern, RleForms)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> rows;
        // Most cases use this default; cases with no rule field expect the empty string.
        std::string rule = "B3/S23";
    } cases[] = {
        {"plain", "x = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n", Glider},
        {"runs over lines", "x = 3, y = 3, rule = B3/S23\nb\no$2b\no$3\no!\n", Glider},
        {"missing trailing cells", "x = 4, y = 2, rule = B3/S23\no$bo!\n", {"O...", ".O.."}},
        {"$ runs skip rows", "x = 2, y = 4, rule = B3/S23\no3$bo!\n", {"O.", "..", "..", ".O"}},
        {"trailing empty rows from the header", "x = 1, y = 3, rule = B3/S23\no!\n", {"O", ".", "."}},
        {"crlf and comments",
         "#N Glider\r\n#C a comment\r\n#O someone\r\nx = 3, y = 3, rule = B3/S23\r\nbo$2bo$3o!\r\n", Glider},
        {"byte-order mark", "\xEF\xBB\xBFx = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n", Glider},
        {"no blanks, lower rule", "x=3,y=3,rule=b3/s23\nbo$2bo$3o!", Glider, "b3/s23"},
        {"#r line and no rule field", "#r 23/3\nx = 3, y = 3\nbo$2bo$3o!\n", Glider, "23/3"},
        {"text after ! is ignored", "x = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\nthis is free text $$$ 99999999o\n",
         Glider},
        {"state letters are live", "x = 3, y = 1, rule = B2/S/C3\nAbB!\n", {"O.O"}, "B2/S/C3"},
        {"cells beyond the header grow the box", "x = 1, y = 1\n3o!\n", {"OOO"}, ""},
        {"blanks between runs", "x = 3, y = 1\n o b o !\n", {"O.O"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextPattern p = ParseRle(c.text);
        ASSERT_TRUE(p.Ok()) << p.Error;
        EXPECT_EQ(Rows(p), c.rows);
        EXPECT_EQ(p.Rule, c.rule);
    }
    // The #N line gives the Name. The other # lines are kept whole, prefix included and in file
    // order, and the #N line is not among them.
    const TextPattern named = ParseRle("#N Glider\n#C one\n#O two\nx = 3, y = 3\nbo$2bo$3o!\n");
    EXPECT_EQ(named.Name, "Glider");
    EXPECT_EQ(named.Comments, (std::vector<std::string>{"#C one", "#O two"}));
}

// Every refusal must fail, name its reason in Error and leave Cells empty, so no partial grid can
// be placed. Counts are checked one by one and in sum: in "4000o4000o" each run is under 4096, but
// together they reach 8000.
TEST(TextPattern, RleRefusals)
{
    struct Case {
        const char* name;
        std::string text;
        std::string message; // a part of the error
    } cases[] = {
        {"huge run count", "x = 3, y = 3\n99999999999999999999o!\n", "run count above 4096"},
        {"runs add past the limit", "x = 3, y = 3\n4000o4000o!\n", "runs past 4096"},
        {"huge $ run", "x = 3, y = 3\no5000$o!\n", "run count above 4096"},
        {"$ runs add past the limit", "x = 3, y = 3\no4000$100$o!\n", "runs past 4096"},
        {"huge header", "x = 100000, y = 3\no!\n", "not a whole number"},
        {"negative header", "x = -3, y = 3\no!\n", "not a whole number"},
        {"bad character", "x = 3, y = 3\nbo%!\n", "unexpected '%'"},
        {"count without a cell", "x = 3, y = 3\n3\n", "without its cell at the end"},
        {"empty file", "", "no pattern"},
        {"comments only", "#C nothing\n#N here\n", "no pattern"},
        {"header field without =", "x = 3, y\no!\n", "has no \"=\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextPattern p = ParseRle(c.text);
        EXPECT_FALSE(p.Ok());
        EXPECT_NE(p.Error.find(c.message), std::string::npos) << p.Error;
        EXPECT_TRUE(p.Cells.empty());
    }
}

// In plain text, '!' lines are comments and "!Name:" gives the name. Rows shorter than the longest
// are padded with dead cells, and an empty text is accepted with no rows.
TEST(TextPattern, CellsForms)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> rows;
        // A failing case leaves its rows empty, and they are never compared.
        bool ok = true;
    } cases[] = {
        {"plain", "!Name: Glider\n!\n.O.\n..O\nOOO\n", Glider},
        {"short rows end in dead cells", "O\n.O\nOOO\n", {"O..", ".O.", "OOO"}},
        {"crlf and byte-order mark", "\xEF\xBB\xBF!c\r\n.O.\r\n..O\r\nOOO\r\n", Glider},
        {"blank lines are empty rows", "O\n\nO\n", {"O", ".", "O"}},
        {"stars are live too", ".*.\n..*\n***\n", Glider},
        {"bad character", ".O.\n.X.\n", {}, false},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextPattern p = ParseCells(c.text);
        EXPECT_EQ(p.Ok(), c.ok) << p.Error;
        if (c.ok) {
            EXPECT_EQ(Rows(p), c.rows);
        }
    }
    EXPECT_EQ(ParseCells("!Name: Glider\n!made by hand\n.O.\n").Name, "Glider");
    // A single 5000-cell row is past the 4096 limit.
    EXPECT_NE(ParseCells(std::string(5000, '.') + "\n").Error.find("longer than 4096"), std::string::npos);
}

// A fixed seed makes every shape the same on each run. The shapes include a full 1 x 1 grid, an
// empty 5 x 3 grid and a 200-wide strip, so the writer meets all-live, all-dead and long runs.
TEST(TextPattern, WrittenRleReadsBackTheSameGrid)
{
    std::mt19937 draw(7);
    struct Shape {
        int w, h;
        int percent;
    } shapes[] = {{39, 24, 30}, {78, 48, 50}, {156, 96, 3}, {1, 1, 100}, {5, 3, 0}, {200, 2, 90}};
    for (const Shape& s : shapes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        // Each cell is live with a chance of `percent` in 100, and the vector is compared directly
        // to the parsed Cells, so writer and reader must agree on cell order.
        std::vector<uint8_t> cells(static_cast<std::size_t>(s.w * s.h));
        for (auto& cell : cells)
            cell = static_cast<int>(draw() % 100) < s.percent;
        const std::string text = RleText(cells, s.w, s.h, "B3/S23", "written");
        // Every line of the written text, up to each '\n', must be at most 70 characters long.
        for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
            end = text.find('\n', at);
            EXPECT_LE(end - at, 70u);
        }
        const TextPattern back = ParseRle(text);
        ASSERT_TRUE(back.Ok()) << back.Error;
        EXPECT_EQ(back.Width, s.w);
        EXPECT_EQ(back.Height, s.h);
        EXPECT_EQ(back.Cells, cells);
        EXPECT_EQ(back.Rule, "B3/S23");
    }
    // Any non-zero byte is live; values read back as 1.
    const TextPattern sevens = ParseRle(RleText({7, 0, 0, 7}, 2, 2, ""));
    EXPECT_EQ(sevens.Cells, (std::vector<uint8_t>{1, 0, 0, 1}));
}

// The first two LifeRule values are bit masks in which bit n means a count of n neighbours. B3/S23
// gives birth 1 << 3 = 8 and survival 0b1100, bits 2 and 3. The third value is 2 unless a C part
// gives another, as C3 gives 3. Lower case, S before B, the bare "23/3" order and a ":T" suffix
// all format back to "B3/S23".
TEST(TextPattern, RuleStrings)
{
    using N = LifeRule::Neighbours;
    struct Case {
        const char* text;
        std::optional<LifeRule> rule;
        const char* formatted;
    } cases[] = {
        {"B3/S23", LifeRule{1u << 3, 0b1100, 2, N::Moore}, "B3/S23"},
        {"b3/s23", LifeRule{1u << 3, 0b1100, 2, N::Moore}, "B3/S23"},
        {"S23/B3", LifeRule{1u << 3, 0b1100, 2, N::Moore}, "B3/S23"},
        {"23/3", LifeRule{1u << 3, 0b1100, 2, N::Moore}, "B3/S23"},
        {"B3/S23:T40,40", LifeRule{1u << 3, 0b1100, 2, N::Moore}, "B3/S23"},
        {"B2/S/C3", LifeRule{1u << 2, 0, 3, N::Moore}, "B2/S/C3"},
        {"/2/3", LifeRule{1u << 2, 0, 3, N::Moore}, "B2/S/C3"},
        {"B13/S13V", LifeRule{0b1010, 0b1010, 2, N::VonNeumann}, "B13/S13V"},
        {"B2/S34H", LifeRule{0b100, 0b11000, 2, N::Hexagonal}, "B2/S34H"},
        {"B5/S4,5,10", LifeRule{1u << 5, (1u << 4) | (1u << 5) | (1u << 10), 2, N::Moore}, "B5/S4,5,10"},
        {"B3/S27", std::nullopt, ""}, // a count above 8 needs the comma list... and 7 is fine: see below
        {"B3", std::nullopt, ""},
        {"B3/S23/B4", std::nullopt, ""},
        {"B3/S2,27", std::nullopt, ""}, // above 26
        {"LifeHistory", std::nullopt, ""},
        {"", std::nullopt, ""},
        {"B3/S23/C1", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto rule = ParseLifeRule(c.text);
        // This entry is checked apart from the table: its rule must parse, with survival on 2 and
        // 7.
        if (std::string(c.text) == "B3/S27") {
            ASSERT_TRUE(rule); // digits, one a count: survive 2 and 7
            EXPECT_EQ(rule->Survive, (1u << 2) | (1u << 7));
            continue;
        }
        // Comparing the optionals also checks that the refused strings give nullopt.
        EXPECT_EQ(rule, c.rule);
        if (rule) {
            EXPECT_EQ(FormatLifeRule(*rule), c.formatted);
        }
    }
}

// A parsed rule must map to a window choice and a member index; in this table, -1 stands with the
// choices that take no member. The four strings after it are near misses: B36/S23 has one more
// birth count, B13/S13 lacks the V neighbourhood, and B3/S23V has the wrong one.
TEST(TextPattern, RulesTheCellularWindowFollows)
{
    struct Case {
        const char* rule;
        Choice choice;
        int member;
    } cases[] = {
        {"B3/S23", Choice::Large, -1},           {"23/3", Choice::Large, -1},
        {"B2/S/C3", Choice::BriansBrain, -1},    {"B13/S13V", Choice::Fredkin, -1},
        {"B2/S2", Choice::StepOMatic, -1},       {"B234/S234", Choice::Sporadic, 0},
        {"B3/S012345", Choice::Sporadic, 1},     {"B5678/S5678", Choice::HodgePodge, 0},
        {"B357/S013578", Choice::HodgePodge, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const auto match = MatchCa2dRule(*ParseLifeRule(c.rule));
        ASSERT_TRUE(match);
        EXPECT_EQ(match->choice, c.choice);
        EXPECT_EQ(match->member, c.member);
    }
    for (const char* other : {"B36/S23", "B2/S", "B13/S13", "B3/S23V"})
        EXPECT_FALSE(MatchCa2dRule(*ParseLifeRule(other))) << other;
    // Every member's own rule string, written into a saved pattern, reads back as a rule the window follows.
    for (int m = 0; m < MemberCount; ++m) {
        const std::string rule = RuleStringOf(static_cast<Member>(m));
        // Members whose rule string is empty are skipped.
        if (!rule.empty()) {
            EXPECT_TRUE(MatchCa2dRule(*ParseLifeRule(rule))) << rule;
        }
    }
}

// The offset is half the spare room, rounded down. For 39 x 24 that is (39 - 3) / 2 = 18 and (24 -
// 3) / 2 = 10; for 781 x 481 it is 389 and 239. Grids are column-major, at x * Height + y.
TEST(TextPattern, PlacementInEachGrid)
{
    const TextPattern glider = ParseRle("x = 3, y = 3\nbo$2bo$3o!");
    struct Case {
        GridShape shape;
        int dx, dy;
    } cases[] = {{Grid39x24, 18, 10}, {Grid78x48, 37, 22}, {Grid156x96, 76, 46}, {Picture781x481, 389, 239}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shape.Width));
        std::vector<uint8_t> grid;
        ASSERT_EQ(PlaceTextPattern(glider, c.shape, grid), "");
        ASSERT_EQ(grid.size(), static_cast<std::size_t>(c.shape.CellCount()));
        int live = 0;
        for (uint8_t v : grid)
            live += v;
        // Placed cells hold 1, so the sum counts them.
        EXPECT_EQ(live, 5);
        auto at = [&](int x, int y) { return grid[static_cast<std::size_t>(x) * c.shape.Height + y]; };
        EXPECT_EQ(at(c.dx + 1, c.dy), 1);
        EXPECT_EQ(at(c.dx + 2, c.dy + 1), 1);
        EXPECT_EQ(at(c.dx, c.dy + 2), 1);
        EXPECT_EQ(at(c.dx + 2, c.dy + 2), 1);
    }
    // A whole grid's RLE goes back exactly where it was; one cell more is refused.
    std::vector<uint8_t> cells(39 * 24, 0);
    // With the two corner cells live, the pattern spans the whole grid, so centring moves it by
    // nothing.
    cells[0] = cells[39 * 24 - 1] = 1;
    std::vector<uint8_t> back;
    ASSERT_EQ(PlaceTextPattern(ParseRle(RleText(cells, 39, 24, "B3/S23")), Grid39x24, back), "");
    EXPECT_EQ(back, cells);
    const std::string refused = PlaceTextPattern(ParseRle("x = 40, y = 3\no!"), Grid39x24, back);
    EXPECT_EQ(refused, "the pattern is 40 x 3 cells, larger than the 39 x 24 grid");
}

// The fixture gives the temporary folder `dir` and `write`, which stores bytes there and returns
// the path.
class TextPatternFiles : public testing_support::TempFolderTest {};

// The ".RLE" name shows the extension is matched whatever its case. A missing file reports
// NotFound, and the folder named with a trailing slash reports NotRegularFile.
TEST_F(TextPatternFiles, FilesAreReadByExtensionAndSeedRuns)
{
    const std::string text = "x = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n";
    const std::string rle = write("glider.RLE", std::vector<uint8_t>(text.begin(), text.end()));
    const std::string cellsText = ".O.\n..O\nOOO\n";
    const std::string cells = write("glider.cells", std::vector<uint8_t>(cellsText.begin(), cellsText.end()));
    EXPECT_EQ(Rows(ReadTextPattern(rle)), Glider);
    EXPECT_EQ(Rows(ReadTextPattern(cells)), Glider);
    EXPECT_EQ(ReadTextPattern((dir / "missing.rle").string()).Problem, platform::ReadProblem::NotFound);
    EXPECT_EQ(ReadTextPattern(dir.string() + "/").Problem, platform::ReadProblem::NotRegularFile);

    // Every grid member takes it, centred; a glider keeps five cells.
    platform::Random random;
    // A fixed seed keeps the runs the same each time.
    random.seed(1);
    for (Member member : {Member::Gaia, Member::GaiaM, Member::GaiaS, Member::GaiaP, Member::ColorGaia}) {
        auto run = MakeRun(member, RunSettings{}, random);
        ASSERT_EQ(run->SeedFromFile(rle), "");
        run->Prepare();
        for (int g = 0; g < 8; ++g)
            run->Step();
        // A lone glider has five live cells in every phase, so eight steps still leave five.
        EXPECT_EQ(run->LiveCount(), 5);
    }
    // The pixel automaton too.
    auto pixels = MakeRun(Member::ColorGaiaFullP, RunSettings{}, random);
    EXPECT_EQ(pixels->SeedFromFile(cells), "");
    // A pattern too wide for the grid is refused with the reason.
    const std::string wide = "x = 50, y = 1\n50o!\n";
    const std::string widePath = write("wide.rle", std::vector<uint8_t>(wide.begin(), wide.end()));
    auto large = MakeRun(Member::Gaia, RunSettings{}, random);
    // The 39 x 24 grid of Gaia refuses the 50-cell line, while GaiaM takes it.
    EXPECT_EQ(large->SeedFromFile(widePath), "the pattern is 50 x 1 cells, larger than the 39 x 24 grid");
    auto medium = MakeRun(Member::GaiaM, RunSettings{}, random);
    EXPECT_EQ(medium->SeedFromFile(widePath), "");
}
