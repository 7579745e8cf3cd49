#include "ca3d/files.h"
#include "ca3d/rules.h"
#include "support/fakes.h"
#include "support/temp_folder.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace ca3d;
using ca3d_test::SeededRandom;
namespace fs = std::filesystem;

namespace {

std::string Fixture(const char* name) { return std::string(VYRE_FIXTURES) + "/" + name; }

class Files : public testing_support::TempFolderTest {
protected:
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) { return write(name, bytes); }
    static std::vector<uint8_t> Read(const std::string& path) { return read(path); }
    static std::vector<uint8_t> Counting(std::size_t n)
    {
        std::vector<uint8_t> bytes(n);
        for (std::size_t i = 0; i < n; ++i)
            bytes[i] = static_cast<uint8_t>(i % 251 + 1);
        return bytes;
    }

    SeededRandom random;
    TUniverse3D u{random};
    TLifReading reading;
    testing_support::RecordingDataErrors errors;
};

} // namespace

TEST_F(Files, CubeRoundTripAtTen)
{
    platform::FastRandom soup(4);
    for (uint8_t& cell : u.Cells())
        cell = static_cast<uint8_t>(soup.next(256));
    const std::vector<uint8_t> saved = u.Cells();
    const std::string path = (dir / "NewVyre.l01").string();
    ASSERT_TRUE(WriteCubeFile(path, saved));
    EXPECT_EQ(Read(path), saved); // byte (i*S + j)*S + k is cell [i][j][k]
    u.Clear();
    const TLoadResult r = ShowDown(u, path, reading, errors);
    EXPECT_TRUE(r.StartRun);
    EXPECT_EQ(r.RunName, "NewVyre.l01");
    EXPECT_FALSE(r.SizeChanged);
    EXPECT_EQ(u.Cells(), saved);
}

// A cube file reads rows of the universe's own edge length: a ".l01" in a
// universe of 100 fills the first ten rows and nothing else.
TEST_F(Files, SmallCubeIntoALargerUniverseFillsRowsOfTheLargerEdge)
{
    u.SetMaxIndex(99);
    u.Cell(50, 50, 50) = 1; // cleared by the load
    const std::vector<uint8_t> bytes = Counting(1000);
    ShowDown(u, Write("small.L01", bytes), reading, errors);
    ASSERT_EQ(u.MaxIndex(), 99);
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j)
            for (int k = 0; k < 100; ++k) {
                const uint8_t expected = (i == 0 && j < 10) ? bytes[j * 100 + k] : 0;
                ASSERT_EQ(u.Cell(i, j, k), expected) << i << " " << j << " " << k;
            }
}

TEST_F(Files, CubeExtensionSizeRule)
{
    struct Case {
        int before;
        const char* ext;
        int after;
    };
    const Case cases[] = {{9, ".l05", 49}, {48, ".l05", 49}, {99, ".l05", 99}, {253, ".l25", 254},
                          {254, ".l25", 254}, {299, ".l01", 299}, {9, ".l01", 9}, {0, ".l01", 9}};
    for (const Case& c : cases) {
        u.SetMaxIndex(c.before);
        const TLoadResult r = ShowDown(u, Write(std::string("cube") + c.ext, {1, 2, 3}), reading, errors);
        EXPECT_EQ(u.MaxIndex(), c.after) << c.before << c.ext;
        EXPECT_EQ(r.SizeChanged, c.before != c.after || c.before <= 8) << c.before << c.ext;
        EXPECT_EQ(u.Cell(0, 0, 2), 3);
    }
    EXPECT_EQ(CubeExtensionFor(9), "l01");
    EXPECT_EQ(CubeExtensionFor(254), "l25");
    EXPECT_EQ(CubeExtensionFor(511), "l50");
    EXPECT_EQ(CubeExtensionFor(299), "");
    EXPECT_EQ(CubeExtensionFor(399), "");
}

TEST_F(Files, UnknownExtensionAbandonsTheLoad)
{
    u.Cell(1, 2, 3) = 1;
    for (const char* name : {"notes.txt", "cube.l03", "noextension"}) {
        const TLoadResult r = ShowDown(u, Write(name, {1, 1, 1}), reading, errors);
        EXPECT_EQ(r.Error, "FATAL FILE ERROR") << name;
        EXPECT_FALSE(r.StartRun) << name;
        EXPECT_EQ(u.Cell(1, 2, 3), 1) << name;
    }
}

TEST_F(Files, GridInTheMiddlePlane)
{
    const std::vector<uint8_t> bytes = Counting(39 * 24);
    const TLoadResult r = ShowDown(u, Write("glider.LLF", bytes), reading, errors);
    EXPECT_TRUE(r.StartRun);
    EXPECT_TRUE(r.SizeChanged);
    ASSERT_EQ(u.MaxIndex(), 49);
    int64_t placed = 0;
    for (int i = 0; i < 50; ++i)
        for (int j = 0; j < 50; ++j)
            for (int k = 0; k < 50; ++k) {
                const bool inside = i >= 5 && i <= 43 && j >= 12 && j <= 35 && k == 24;
                const uint8_t expected = inside ? bytes[(i - 5) * 24 + (j - 12)] : 0;
                ASSERT_EQ(u.Cell(i, j, k), expected);
                placed += inside;
            }
    EXPECT_EQ(placed, 39 * 24);

    // At a larger size the grid keeps its offsets and goes to MaxIndex div 2.
    u.SetMaxIndex(99);
    ShowDown(u, Write("glider.llf", bytes), reading, errors);
    EXPECT_EQ(u.MaxIndex(), 99);
    EXPECT_EQ(u.Cell(5, 12, 49), bytes[0]);

    // A .lrf enlarges to 199 with offsets 20 and 50.
    ShowDown(u, Write("big.lrf", Counting(156 * 96)), reading, errors);
    EXPECT_EQ(u.MaxIndex(), 199);
    EXPECT_EQ(u.Cell(20 + 155, 50 + 95, 99), Counting(156 * 96).back());
}

TEST_F(Files, ShortGridKeepsWhatWasReadAndStartsNoRun)
{
    const TLoadResult r = ShowDown(u, Write("short.llf", {7, 7, 7}), reading, errors);
    EXPECT_FALSE(r.StartRun);
    EXPECT_FALSE(r.Error.empty());
    EXPECT_EQ(u.Cell(5, 14, 24), 7);
    EXPECT_EQ(u.Cell(5, 15, 24), 0);
    // A grid of another kind's extension is not read at all.
    EXPECT_FALSE(LoadVyre(u, Write("x.lmf", Counting(10)), GridKinds[0]).StartRun);
}

TEST_F(Files, LifePatternWithAPositionLine)
{
    ASSERT_TRUE(DoFileLoader(Fixture("offset.lif"), reading, errors));
    EXPECT_EQ(reading.FileLabel, Fixture("offset.lif"));
    EXPECT_EQ(reading.Folder, VYRE_FIXTURES);
    EXPECT_EQ((std::array<int64_t, 6>{reading.MinX, reading.MinY, reading.MaxX, reading.MaxY, reading.Width,
                                       reading.Height}),
              (std::array<int64_t, 6>{-3, -2, 0, 0, 3, 2}));
    // Live cells (-2,-2), (-3,-1), (-2,-1), (-1,-1) in a 4 x 3 grid, column outermost.
    EXPECT_EQ(reading.Grid, (std::vector<uint8_t>{0, 1, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(reading.Memo, (std::vector<std::string>{"A small pattern at (-3, -2)", "placed by its position line",
                                                      "Total Width: 3", "Total Lines: 2", "MaxX: 0", "MaxY: 0",
                                                      "MinX: -3", "MinY: -2"}));
    EXPECT_TRUE(reading.Do3DEnabled);
    EXPECT_TRUE(reading.RuleEffects.empty());

    // Placed centred in the middle plane of the 10 universe: x0 = (9-3)/2, y0 = (9-2)/2.
    u.SetMaxIndex(9);
    EXPECT_FALSE(Do3DCellLoader(u, reading));
    int64_t live = 0;
    for (uint8_t cell : u.Cells())
        live += cell;
    EXPECT_EQ(live, 4);
    EXPECT_EQ(u.Cell(3 + 1, 3 + 0, 4), 1);
    EXPECT_EQ(u.Cell(3 + 0, 3 + 1, 4), 1);
    EXPECT_EQ(u.Cell(3 + 2, 3 + 1, 4), 1);
    EXPECT_EQ(u.Cell(3 + 1, 3 + 1, 4), 1);
}

TEST_F(Files, RuleLines)
{
    TRuleTable table(27);
    table.SetRetain(2, true);
    bool useRuleTable = false;

    ASSERT_TRUE(DoFileLoader(Fixture("rule45.lif"), reading, errors));
    EXPECT_EQ(reading.Memo[1], "#R 45/5");
    EXPECT_EQ(ApplyRuleEffects(reading, table, useRuleTable), "45/5");
    EXPECT_TRUE(useRuleTable);
    EXPECT_EQ(RunBooleanRules(table), "45/5");

    // "#N" switches back to the fixed rule and leaves the table alone.
    ASSERT_TRUE(DoFileLoader(Fixture("bare_position.lif"), reading, errors));
    EXPECT_EQ(reading.Memo[0], "#N Means Conway Rule");
    EXPECT_EQ(ApplyRuleEffects(reading, table, useRuleTable), "23/3");
    EXPECT_FALSE(useRuleTable);
    EXPECT_EQ(RunBooleanRules(table), "45/5");
    EXPECT_TRUE(errors.reports.empty());
}

// A rule in another notation: reported through the error sink, reading stops
// there, the table keeps what the line set before the bad character (nothing
// here: it starts with a letter) and the rule choice does not change; no run.
TEST_F(Files, RuleLineWithALetterStopsTheReading)
{
    u.Cell(4, 4, 4) = 1;
    const TLoadResult r = ShowDown(u, Fixture("letter_rule.lif"), reading, errors);
    EXPECT_FALSE(r.StartRun);
    EXPECT_FALSE(r.Error.empty());
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].text, "B234/S3");
    EXPECT_EQ(errors.reports[0].position, 1);
    EXPECT_TRUE(reading.Grid.empty());
    EXPECT_EQ(reading.Memo.back(), "#R B234/S3");
    EXPECT_EQ(u.Cell(4, 4, 4), 1);

    TRuleTable table(27);
    table.SetRetain(2, true);
    bool useRuleTable = false;
    EXPECT_EQ(ApplyRuleEffects(reading, table, useRuleTable), std::nullopt);
    EXPECT_FALSE(useRuleTable);
    EXPECT_EQ(RunBooleanRules(table), "/");
}

// A bare "#P" and a malformed one put the block at the origin; an empty line
// is skipped without moving to the next row.
TEST_F(Files, MalformedPositionLinesPlaceTheBlockAtTheOrigin)
{
    ASSERT_TRUE(DoFileLoader(Fixture("bare_position.lif"), reading, errors));
    // "*.*" at (0,0), "*" at (0,0) again, ".*" at (2,1): cells (0,0), (2,0), (3,1).
    EXPECT_EQ(reading.Width, 3);
    EXPECT_EQ(reading.Height, 1);
    EXPECT_EQ(reading.Grid, (std::vector<uint8_t>{1, 0, 0, 0, 1, 0, 0, 1}));
}

TEST_F(Files, WithoutTheHeaderNothingIsHeldAndTheRunStartsOnTheUniverseAsItWas)
{
    reading.Do3DEnabled = true;
    u.Cell(4, 4, 4) = 1;
    const TLoadResult r = ShowDown(u, Fixture("wrong_header.lif"), reading, errors);
    EXPECT_TRUE(r.StartRun);
    EXPECT_EQ(reading.FileLabel, "FileName");
    EXPECT_EQ(reading.Memo, std::vector<std::string>{"#Life 1.06"});
    EXPECT_TRUE(reading.Grid.empty());
    EXPECT_TRUE(reading.Do3DEnabled); // keeps its state
    std::vector<uint8_t> expected(1000, 0);
    expected[u.Index(4, 4, 4)] = 1;
    EXPECT_EQ(u.Cells(), expected);
}

// The pattern is laid over the middle plane: outside its rectangle every cell
// keeps its value, inside it the pattern's empty places clear.
TEST_F(Files, LifeOverlayKeepsCellsOutsideItsRectangle)
{
    u.SetMaxIndex(9);
    for (uint8_t& cell : u.Cells())
        cell = 1;
    ShowDown(u, Fixture("offset.lif"), reading, errors);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            for (int k = 0; k < 10; ++k) {
                const bool inside = k == 4 && i >= 3 && i <= 6 && j >= 3 && j <= 5;
                const uint8_t expected = inside ? reading.GridAt(i - 3, j - 3) : 1;
                ASSERT_EQ(u.Cell(i, j, k), expected) << i << j << k;
            }
}

TEST_F(Files, LifeSizeSelection)
{
    struct Case {
        int span;      // the pattern's larger extent
        int before;
        int after;
    };
    const Case cases[] = {{0, 9, 9}, {9, 0, 9}, {10, 9, 24}, {49, 9, 49}, {50, 9, 99},
                          {200, 9, 254}, {254, 9, 254}, {255, 9, 299}, {400, 9, 511}, {30, 199, 199}};
    for (const Case& c : cases) {
        std::ofstream(dir / "span.lif") << "#Life 1.05\n#P 0 " << c.span << "\n*\n";
        u.SetMaxIndex(c.before);
        ShowDown(u, (dir / "span.lif").string(), reading, errors);
        EXPECT_EQ(u.MaxIndex(), c.after) << c.span;
        const int M = u.MaxIndex();
        EXPECT_EQ(u.Cell(M / 2, (M - c.span) / 2 + c.span, M / 2), 1) << c.span;
    }
    // Wider than 511: read and shown, never placed (and no grid is built for it).
    std::ofstream(dir / "wide.lif") << "#Life 1.05\n#P 2000000000 0\n*\n#P -2000000000 5\n*\n";
    u.SetMaxIndex(9);
    u.Clear();
    const TLoadResult r = ShowDown(u, (dir / "wide.lif").string(), reading, errors);
    EXPECT_TRUE(r.StartRun);
    EXPECT_EQ(reading.Width, 4000000000);
    EXPECT_TRUE(reading.Grid.empty());
    EXPECT_EQ(u.MaxIndex(), 9);
    EXPECT_EQ(u.Cells(), std::vector<uint8_t>(1000, 0));
}

TEST_F(Files, EndOfRunSaves)
{
    u.Cell(4, 4, 4) = 1;
    u.StepConway(); // previous copy: the lone cell; cells: empty
    testing_support::ScriptedDialogs dialogs;
    const std::string start = (dir / "a.l01").string(), end = (dir / "b.l01").string();
    dialogs.saveAnswers = {start, end};
    OfferEndOfRunSaves(u, dialogs, dir.string(), true, true);
    ASSERT_EQ(dialogs.saveRequests.size(), 2u);
    EXPECT_EQ(dialogs.saveRequests[0].name, "RandomVyre.l01");
    EXPECT_EQ(dialogs.saveRequests[0].filter, "Vyre files|*.l01");
    EXPECT_EQ(dialogs.saveRequests[0].defaultExtension, "l01");
    EXPECT_EQ(dialogs.saveRequests[0].folder, dir.string());
    EXPECT_EQ(dialogs.saveRequests[1].name, "NewVyre.l01");
    EXPECT_EQ(Read(start), u.PreviousCopy());
    EXPECT_EQ(Read(end), u.Cells());
    EXPECT_EQ(Read(start)[u.Index(4, 4, 4)], 1);

    // The start file cannot be created: an error is shown and the end save is
    // not offered. A cancelled dialog writes nothing and goes on.
    testing_support::ScriptedDialogs failing;
    failing.saveAnswers = {(dir / "missing" / "a.l01").string()};
    OfferEndOfRunSaves(u, failing, dir.string(), true, true);
    EXPECT_EQ(failing.saveRequests.size(), 1u);
    EXPECT_EQ(failing.messages.size(), 1u);
    testing_support::ScriptedDialogs cancelling;
    cancelling.saveAnswers = {std::nullopt, std::nullopt};
    OfferEndOfRunSaves(u, cancelling, dir.string(), true, true);
    EXPECT_EQ(cancelling.saveRequests.size(), 2u);

    // No cube extension at 300.
    u.SetMaxIndex(299);
    testing_support::ScriptedDialogs at300;
    at300.saveAnswers = {std::nullopt};
    OfferEndOfRunSaves(u, at300, dir.string(), false, true);
    EXPECT_EQ(at300.saveRequests[0].name, "NewVyre.");
}
