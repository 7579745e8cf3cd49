/*
 * Tests a source of random draws that replays numbers read from text, one per line, instead of
 * generating them. Each test builds a stream, takes draws through next and fraction, and checks
 * how many were used and how many remain. Parse and Load name the first bad line by its number,
 * and Load puts the file path in front of that message.
 */
#include "platform/draws_random.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

using platform::DrawsRandom;

// On a parse error this records a failed expectation and returns an empty stream, so the test goes
// on and fails later instead of crashing.
DrawsRandom parse(const std::string& text)
{
    std::string error;
    auto stream = DrawsRandom::Parse(text, error);
    EXPECT_TRUE(stream.has_value()) << error;
    return stream ? *stream : DrawsRandom({});
}

TEST(DrawsRandom, NextIsFloorOfUTimesNAndFractionIsU)
{
    DrawsRandom draws = parse("0\n0.5\n0.999999\n0.34\n3.4E-1\n0.25\n");
    // next(n) gives floor(u*n): 0 gives 0, 0.5*3 = 1.5 gives 1, and 0.999999*3 = 2.999997 gives 2.
    EXPECT_EQ(draws.next(3), 0);
    EXPECT_EQ(draws.next(3), 1);
    EXPECT_EQ(draws.next(3), 2);
    EXPECT_EQ(draws.next(100), 34);
    EXPECT_DOUBLE_EQ(draws.fraction(), 0.34);
    EXPECT_DOUBLE_EQ(draws.fraction(), 0.25);
    EXPECT_EQ(draws.used(), 6u);
    EXPECT_EQ(draws.remaining(), 0u);
}

TEST(DrawsRandom, UJustBelowOneStaysBelowN)
{
    DrawsRandom draws = parse("0.9999999999999999\n");
    // 0.9999999999999999 * 1000003 lies within rounding of 1000003, yet the result must stay below
    // n.
    EXPECT_EQ(draws.next(1000003), 1000002);
}

TEST(DrawsRandom, EmptyRangeTakesNoDrawAndSeedingChangesNothing)
{
    DrawsRandom draws = parse("0.75\n");
    draws.seed(42);
    draws.reseedFromClock();
    // A range of zero or less returns 0 without taking a draw, so 0.75 is still there and next(4)
    // gives floor(3.0) = 3.
    EXPECT_EQ(draws.next(0), 0);
    EXPECT_EQ(draws.next(-5), 0);
    EXPECT_EQ(draws.next(4), 3);
}

TEST(DrawsRandom, RunningOutThrowsWithTheCountUsed)
{
    // A last line with no newline still counts as a draw.
    DrawsRandom draws = parse("0.1\n0.2");
    draws.next(2);
    draws.fraction();
    try {
        draws.next(2);
        FAIL() << "expected the stream to run out";
    } catch (const platform::DrawsExhausted& out) {
        // The count covers only the two draws taken, not the failed one.
        EXPECT_EQ(out.used, 2u);
    }
}

TEST(DrawsRandom, ToleratesCarriageReturnsAndBlanksAroundNumbers)
{
    DrawsRandom draws = parse("  0.5 \r\n0.25\t\n");
    EXPECT_EQ(draws.remaining(), 2u);
}

TEST(DrawsRandom, RejectsLinesWithTheirNumber)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"0.5\n1\n", "line 2 is not in [0, 1)"},      {"0.5\n0.2\n-0.1\n", "line 3 is not in [0, 1)"},
        {"abc\n", "line 1 is not a real number"},     {"0.5\n\n0.5\n", "line 2 is not a real number"},
        {"0.5 0.5\n", "line 1 is not a real number"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(DrawsRandom::Parse(c.text, error).has_value()) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

class DrawsFile : public testing_support::TempFolderTest {};

TEST_F(DrawsFile, LoadsAFileAndNamesItInErrors)
{
    const std::string good = write("good.txt", {'0', '.', '5', '\n'});
    std::string error;
    auto stream = DrawsRandom::Load(good, error);
    ASSERT_TRUE(stream.has_value()) << error;
    EXPECT_EQ(stream->next(10), 5);

    const std::string bad = write("bad.txt", {'2', '\n'});
    EXPECT_FALSE(DrawsRandom::Load(bad, error).has_value());
    EXPECT_EQ(error, bad + ": line 1 is not in [0, 1)");

    EXPECT_FALSE(DrawsRandom::Load((dir / "missing.txt").string(), error).has_value());
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

} // namespace
