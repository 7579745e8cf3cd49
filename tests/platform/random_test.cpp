/*
 * Tests platform::Random with three sources: a fixed seed, the clock, or a list of draws parsed
 * from text or read from a file. A seeded or clock stream records a start seed at each
 * reseedFromClock. seedNextStart makes only the next start use a given seed, so any shown run can
 * be replayed. A draws stream turns each value u into floor(u*n) for next(n) and into u for
 * fraction. It ignores seeding and throws DrawsExhausted when empty. Parse errors give the 1-based
 * line, and file errors name the path. Generator state can be saved and restored to continue
 * identically.
 */
#include "platform/random.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

namespace {

using platform::Random;

// A parse error fails the test, and the result is then an empty draws stream rather than an abort.
Random parse(const std::string& text)
{
    std::string error;
    auto draws = platform::ParseDraws(text, error);
    EXPECT_TRUE(draws.has_value()) << error;
    return Random::FromDraws(draws ? *draws : std::vector<double>{});
}

// Draws count values, each in [0, n).
std::vector<int32_t> take(Random& random, int count, int32_t n = 1000)
{
    std::vector<int32_t> values;
    for (int i = 0; i < count; ++i)
        values.push_back(random.next(n));
    return values;
}

TEST(RandomSeed, ReplaysItsSeedAndEveryStartGoesBackToIt)
{
    Random a = Random::FromSeed(5), b(5), other(6);
    const auto first = take(a, 50);
    EXPECT_EQ(first, take(b, 50));
    EXPECT_NE(first, take(other, 50));
    // A seeded stream restarts from its own seed, repeating the same 50 values, and counts one
    // start.
    a.reseedFromClock();
    EXPECT_EQ(take(a, 50), first);
    EXPECT_EQ(a.starts(), 1);
    // After seed(6), the stream matches a stream seeded with 6 that has just restarted.
    a.seed(6);
    other.reseedFromClock();
    EXPECT_EQ(take(a, 50), take(other, 50));
}

TEST(RandomClock, EveryStartTakesANewSeed)
{
    Random a = Random::FromClock();
    const auto first = take(a, 50);
    // A clock stream takes a new seed at every start.
    a.reseedFromClock();
    EXPECT_NE(take(a, 50), first);
    Random b = Random::FromClock();
    EXPECT_NE(take(b, 50), first);
}

// A start remembers its seed, and the seed typed for the next start is used
// once: a clock run shown once can be run again from the seed it showed.
TEST(RandomStartSeed, EveryStartNamesItsSeedAndAnAskedSeedActsOnce)
{
    struct Case {
        const char* name;
        Random random;
    };
    // The same rules are checked for a clock stream and a seeded stream.
    Case cases[] = {{"clock", Random::FromClock()}, {"seeded", Random(77)}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Random& a = c.random;
        a.reseedFromClock();
        const uint64_t shown = a.startSeed();
        const auto first = take(a, 50);
        // A fresh stream built from the shown seed reproduces the run exactly.
        EXPECT_EQ(take(*std::make_unique<Random>(Random::FromSeed(shown)), 50), first);

        // The asked seed is pending until the next start, which uses it and clears it.
        a.seedNextStart(shown);
        EXPECT_TRUE(a.nextStartSeeded());
        a.reseedFromClock();
        EXPECT_FALSE(a.nextStartSeeded());
        EXPECT_EQ(a.startSeed(), shown);
        EXPECT_EQ(take(a, 50), first);

        a.seedNextStart(12345);
        a.reseedFromClock();
        EXPECT_EQ(a.startSeed(), 12345u);
        EXPECT_EQ(take(a, 50), take(*std::make_unique<Random>(12345), 50));
        // The next start follows the stream's own rule again.
        a.reseedFromClock();
        // The start after that does not reuse 12345.
        EXPECT_NE(a.startSeed(), 12345u);
    }
    // A draws stream takes no seed and draws on.
    Random draws = Random::FromDraws({0.5, 0.25});
    // Seeding a draws stream consumes nothing: the first draw, 0.5, gives 50 of 100, and no seed
    // request is kept.
    draws.seedNextStart(3);
    draws.reseedFromClock();
    EXPECT_EQ(draws.next(100), 50);
    EXPECT_FALSE(draws.nextStartSeeded());
}

TEST(RandomRanges, StayInsideTheirRangeWhateverTheSource)
{
    // The draws stream holds exactly four values. Bounds of 0 and -3 return 0 without using a
    // draw, so used() stays at 4 for each source.
    Random seeded(9), clock = Random::FromClock(), draws = parse("0\n0.5\n0.999999\n0.75\n");
    for (Random* random : {&seeded, &clock, &draws}) {
        for (int i = 0; i < 4; ++i) {
            const int32_t v = random->next(7);
            EXPECT_GE(v, 0);
            EXPECT_LT(v, 7);
        }
        EXPECT_EQ(random->next(0), 0);
        EXPECT_EQ(random->next(-3), 0);
        EXPECT_EQ(random->used(), 4u);
    }
    for (int i = 0; i < 1000; ++i) {
        const double f = seeded.fraction();
        EXPECT_GE(f, 0.0);
        EXPECT_LT(f, 1.0);
    }
}

// The draws map as follows: 0*3 gives 0, 0.5*3 = 1.5 gives 1, 0.999999*3 gives 2, and 0.34*100
// gives 34. "3.4E-1" reads as the same 0.34.
TEST(RandomDraws, NextIsFloorOfUTimesNAndFractionIsU)
{
    Random draws = parse("0\n0.5\n0.999999\n0.34\n3.4E-1\n0.25\n");
    EXPECT_EQ(draws.next(3), 0);
    EXPECT_EQ(draws.next(3), 1);
    EXPECT_EQ(draws.next(3), 2);
    EXPECT_EQ(draws.next(100), 34);
    EXPECT_DOUBLE_EQ(draws.fraction(), 0.34);
    EXPECT_DOUBLE_EQ(draws.fraction(), 0.25);
    EXPECT_EQ(draws.used(), 6u);
}

TEST(RandomDraws, UJustBelowOneStaysBelowN)
{
    Random draws = parse("0.9999999999999999\n");
    // In double arithmetic the product u*n can round up to n; the result must still be n-1.
    EXPECT_EQ(draws.next(1000003), 1000002);
}

TEST(RandomDraws, SeedingAndStartsTakeNoDraw)
{
    Random draws = parse("0.75\n");
    draws.seed(42);
    draws.reseedFromClock();
    // Since seeding and starting took no draw, 0.75*4 = 3 comes from the first draw.
    EXPECT_EQ(draws.next(4), 3);
}

TEST(RandomDraws, RunningOutThrowsWithTheCountUsed)
{
    Random draws = parse("0.1\n0.2");
    draws.next(2);
    draws.fraction();
    try {
        draws.next(2);
        FAIL() << "expected the stream to run out";
    } catch (const platform::DrawsExhausted& out) {
        // The exception reports the draws consumed before it ran out: 2.
        EXPECT_EQ(out.used, 2u);
    }
}

TEST(RandomDraws, ToleratesCarriageReturnsAndBlanksAroundNumbers)
{
    // Blanks and carriage returns around a number are trimmed: 0.5*4 gives 2 and 0.25*4 gives 1.
    Random draws = parse("  0.5 \r\n0.25\t\n");
    EXPECT_EQ(draws.next(4), 2);
    EXPECT_EQ(draws.next(4), 1);
}

TEST(RandomDraws, RejectsLinesWithTheirNumber)
{
    struct Case {
        const char* text;
        const char* error;
    };
    // Values must lie in [0, 1), so 1 is refused. A blank line or two numbers on one line are not
    // a real number. A final newline does not add an empty line.
    const Case cases[] = {
        {"0.5\n1\n", "line 2 is not in [0, 1)"},      {"0.5\n0.2\n-0.1\n", "line 3 is not in [0, 1)"},
        {"abc\n", "line 1 is not a real number"},     {"0.5\n\n0.5\n", "line 2 is not a real number"},
        {"0.5 0.5\n", "line 1 is not a real number"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(platform::ParseDraws(c.text, error).has_value()) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

class DrawsFile : public testing_support::TempFolderTest {};

TEST_F(DrawsFile, ReadsAFileAsItGoesAndNamesItInErrors)
{
    // The last line is read even without a newline.
    const std::string good = write("good.txt", {'0', '.', '5', '\n', '0', '.', '2', '5'});
    std::string error;
    auto stream = Random::FromDrawsFile(good, error);
    ASSERT_TRUE(stream.has_value()) << error;
    EXPECT_EQ(stream->next(10), 5);
    EXPECT_DOUBLE_EQ(stream->fraction(), 0.25);
    EXPECT_THROW(stream->next(10), platform::DrawsExhausted);

    const std::string bad = write("bad.txt", {'0', '.', '5', '\n', '2', '\n'});
    EXPECT_FALSE(Random::FromDrawsFile(bad, error).has_value());
    // Errors from a file are prefixed with its path.
    EXPECT_EQ(error, bad + ": line 2 is not in [0, 1)");
}

// A pipe, a folder or a device never blocks or swells the reader: only
// regular files are taken, and the message names the file.
TEST_F(DrawsFile, TakesRegularFilesOnly)
{
    const std::string fifo = (dir / "fifo").string();
    // A named pipe with no writer would block a plain read.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path, reason;
    };
    const Case cases[] = {
        {(dir / "missing.txt").string(), "not found"},
        {dir.string(), "not a regular file"},
        {fifo, "not a regular file"},
        {"/dev/zero", "not a regular file"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Random::FromDrawsFile(c.path, error).has_value()) << c.path;
        EXPECT_EQ(error, "cannot read the draws file " + c.path + ": " + c.reason);
    }
}

// A long line is refused by its number without being kept whole.
TEST_F(DrawsFile, ALongLineIsRefused)
{
    // The second line runs to 100002 characters.
    const std::string text = "0.5\n0." + std::string(100000, '1');
    const std::string path = write("long.txt", std::vector<uint8_t>(text.begin(), text.end()));
    std::string error;
    EXPECT_FALSE(Random::FromDrawsFile(path, error).has_value());
    EXPECT_EQ(error, path + ": line 2 is not a real number");
}

// A generator put back where another stood draws what that one draws next,
// and shows its start seed; a draws stream and a state of zeros are refused.
TEST(RandomGeneratorState, ARestoredGeneratorDrawsWhatTheSavedOneDraws)
{
    Random first = Random::FromClock();
    // The start uses 1234, and 37 draws advance the generator before its state is saved.
    first.seedNextStart(1234);
    first.reseedFromClock();
    for (int i = 0; i < 37; ++i)
        first.next(1000);
    const auto state = first.generatorState();
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->StartSeed, 1234u);

    Random second(99);
    second.seedNextStart(5); // a seed asked for before is dropped
    // Restoring takes the saved start seed and drops any pending seed request.
    ASSERT_TRUE(second.restoreGeneratorState(*state));
    EXPECT_EQ(second.startSeed(), 1234u);
    EXPECT_FALSE(second.nextStartSeeded());
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(first.next(1 << 30), second.next(1 << 30)) << i;
    EXPECT_EQ(first.fraction(), second.fraction());

    // A state given only a start seed is refused, and the stream's start seed is left unchanged.
    Random::GeneratorState zeros;
    zeros.StartSeed = 7;
    EXPECT_FALSE(second.restoreGeneratorState(zeros));
    EXPECT_EQ(second.startSeed(), 1234u);

    Random draws = Random::FromDraws({0.5, 0.25});
    EXPECT_FALSE(draws.generatorState().has_value());
    // A draws stream has no generator state and refuses to restore one; its first draw stays
    // unused.
    EXPECT_FALSE(draws.restoreGeneratorState(*state));
    EXPECT_EQ(draws.next(4), 2);
}

} // namespace
