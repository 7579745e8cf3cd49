/*
 * Tests the text state files of TermiteWorld, AntFarm and GrfWorld. A header line names the kind
 * with its width, height and, for termites and ants, a creature count. Then come one row of cell
 * characters per grid row and one "x y dx dy" line per creature; grf files instead end with one
 * row of energies per grid row. Each Parse either returns the world or returns nothing and fills
 * error with "line N: ..." text. SaveState and the Load functions carry the same text through
 * files, and load errors are prefixed with the path.
 */
#include "creatures/state_files.h"

#include "platform/random.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

using namespace creatures;

TEST(StateFiles, TermiteWorldRoundTripsExactly)
{
    TermiteWorld world(12, 10);
    platform::Random random(1);
    world.Scatter(random, 7, 30);
    const std::string text = FormatTermiteState(world);
    // The header holds the width, the height and the number of termites Scatter placed.
    EXPECT_EQ(text.substr(0, text.find('\n')), "termites 12 10 7");
    std::string error;
    const auto back = ParseTermiteState(text, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->cells(), world.cells());
    EXPECT_EQ(back->chips(), world.chips());
    // Formatting the parsed world gives back the same text, so the round trip loses nothing.
    EXPECT_EQ(FormatTermiteState(*back), text);
}

TEST(StateFiles, AntFarmRoundTripsWithItsHeaderDigits)
{
    AntFarm farm(10, 3);
    farm.setFood(0, 0, 1);
    farm.setFood(9, 2, 2);
    farm.ants().push_back(Walker{9, 0, -1, 1});
    const std::string text = FormatAntState(farm);
    // In an ant row '.' is bare and the digits are food kinds; the last line is the walker as x y
    // dx dy.
    EXPECT_EQ(text, "ants 10 3 1\n1.........\n..........\n.........2\n9 0 -1 1\n");
    std::string error;
    const auto back = ParseAntState(text, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->firstKind(), 1);
    EXPECT_EQ(back->secondKind(), 1);
    EXPECT_EQ(FormatAntState(*back), text);
}

TEST(StateFiles, GrfWorldKeepsKindsAndNegativeEnergies)
{
    // Energies may be negative and may use the whole int32 range, INT32_MIN and INT32_MAX
    // included.
    const std::string text = "grf 3 3\ng.r\n.f.\n...\n15 0 -7\n0 2147483647 0\n-2147483648 1 2\n";
    std::string error;
    const auto world = ParseGrfState(text, error);
    ASSERT_TRUE(world) << error;
    EXPECT_EQ(world->kind(0, 0), GrfKind::Grass);
    EXPECT_EQ(world->kind(2, 0), GrfKind::Rabbit);
    EXPECT_EQ(world->energy(2, 0), -7);
    EXPECT_EQ(world->kind(1, 1), GrfKind::Fox);
    EXPECT_EQ(world->energy(0, 2), INT32_MIN);
    EXPECT_EQ(FormatGrfState(*world), text);
}

TEST(StateFiles, RejectsMalformedFilesNamingTheLine)
{
    struct Case {
        int kind; // 0 termites, 1 ants, 2 grf
        const char* text;
        const char* error;
    };
    // Line numbers start at 1 with the header, and column numbers start at 1. The size limits are
    // 2 to 5000 for termites and 3 to 5000 for grf, and extra lines after the expected content are
    // refused.
    const Case cases[] = {
        {0, "", "line 1: expected \"termites W H N\""},
        {0, "ants 2 2 0\n..\n..\n", "line 1: expected \"termites W H N\""},
        {0, "termites 1 5 0\n", "line 1: width and height must be 2 to 5000"},
        {0, "termites 2 2 -1\n", "line 1: the count must not be negative"},
        {0, "termites 3 2 0\n...\n..\n", "line 3: a row must have 3 cells, not 2"},
        {0, "termites 3 2 0\n...\n.x.\n", "line 3: column 2: 'x' is not one of \".o\""},
        {0, "termites 3 2 0\n...\n", "line 3: expected a row of 3 cells"},
        {0, "termites 3 2 1\n...\n...\n", "line 4: expected termite 1 of 1 as \"x y dx dy\""},
        {0, "termites 3 2 1\n...\n...\n3 0 1 1\n", "line 4: the position lies outside the world"},
        {0, "termites 3 2 1\n...\n...\n0 -1 1 1\n", "line 4: the position lies outside the world"},
        {0, "termites 3 2 1\n...\n...\n0 0 2 0\n", "line 4: velocities must be -1, 0 or 1"},
        {0, "termites 3 2 1\n...\n...\n0 0 1\n", "line 4: expected \"x y dx dy\""},
        {0, "termites 3 2 0\n...\n...\n0 0 1 1\n", "line 4: more lines than 0 termites"},
        {1, "ants 2 2 0\n.o\n..\n", "line 2: column 2: 'o' is not one of \".12\""},
        {1, "ants 2 2 1\n12\n..\n1 1 0 -2\n", "line 4: velocities must be -1, 0 or 1"},
        {2, "grf 2 3\n", "line 1: width and height must be 3 to 5000"},
        {2, "grf 3 3 0\n", "line 1: expected \"grf W H\""},
        {2, "grf 3 3\n...\n.R.\n...\n", "line 3: column 2: 'R' is not one of \".grf\""},
        {2, "grf 3 3\n...\n...\n...\n0 0 0\n0 0\n0 0 0\n", "line 6: a row must have 3 energies, not 2"},
        {2, "grf 3 3\n...\n...\n...\n0 0 0\n0 0 2147483648\n0 0 0\n", "line 6: energy 3 is not a 32-bit whole number"},
        {2, "grf 3 3\n...\n...\n...\n0 0 0\n0 0 0\n", "line 7: expected a row of 3 energies"},
        {2, "grf 3 3\n...\n...\n...\n0 0 0\n0 0 0\n0 0 0\nx\n", "line 8: more lines than the world holds"},
    };
    for (const Case& c : cases) {
        std::string error;
        bool parsed = false;
        if (c.kind == 0)
            parsed = ParseTermiteState(c.text, error).has_value();
        else if (c.kind == 1)
            parsed = ParseAntState(c.text, error).has_value();
        else
            parsed = ParseGrfState(c.text, error).has_value();
        EXPECT_FALSE(parsed) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(StateFiles, AcceptsCarriageReturnsExtraBlanksAndTrailingBlankLines)
{
    std::string error;
    // Carriage returns, doubled blanks and a trailing blank line are accepted; 'o' marks a chip,
    // here at (0,0).
    const auto world = ParseTermiteState("termites  3 2 1\r\no..\r\n...\r\n 0  0 1 -1\r\n\r\n", error);
    ASSERT_TRUE(world) << error;
    EXPECT_TRUE(world->chip(0, 0));
    EXPECT_EQ(world->termites()[0].dy, -1);
}

class StateFileSaves : public testing_support::TempFolderTest {};

TEST_F(StateFileSaves, SaveAndLoadThroughFilesAndReportTheFileName)
{
    AntFarm farm(3, 2);
    farm.setFood(1, 1, 2);
    const std::string path = (dir / "farm.txt").string();
    std::string error;
    ASSERT_TRUE(SaveState(path, FormatAntState(farm), error)) << error;
    const auto back = LoadAntState(path, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->food(1, 1), 2);

    // Reading an ant file as termites fails on its header, and the error begins with the path.
    EXPECT_FALSE(LoadTermiteState(path, error));
    EXPECT_EQ(error, path + ": line 1: expected \"termites W H N\"");
    // The folders on this path do not exist, so SaveState returns false with "cannot write" in the
    // error.
    EXPECT_FALSE(SaveState((dir / "no" / "such" / "x.txt").string(), "x", error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
}

} // namespace
