// The option parser every vyre-cli command declares its options with.

#include "cli/option_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using cli::OptionParser;
using cli::ParsedOptions;
using cli::UsageError;

namespace {

// Sample builds a fresh parser on each call, so no test sees options parsed by another. Each
// declaring call returns the parser, which lets the declarations chain.
OptionParser Sample()
{
    // The help test expects these texts, in order, after "usage: vyre-cli " on the first two lines
    // of Help().
    OptionParser parser("demo", "--size S [options]", "A command for the tests.");
    // Required() follows --size in the chain, and the help test expects "(required)" after the
    // --size description. The bounds are inclusive: --generations takes 1 and 1000 but refuses 0
    // and 1001, and --offset has none, so it takes -3. The named grids are numbered by their place
    // in the list, so "135x113@4" parses with named 1, while a typed WxH gets -1.
    parser.Choice("--size", {"10", "25", "512"}, "the edge")
        .Required()
        .Integer("--generations", "N", "at most N generations", 1, 1000)
        .Integer("--offset", "N", "any whole number")
        .Text("--load", "FILE", "a file to start from")
        .Flag("--color-all", "mark crowded cells")
        .Real("--weight", "W", "a weight", 0, 0.002)
        .Size("--canvas", "WxH", "a picture size", 16, 8192)
        .Size("--grid", "SIZE", "a named grid or WxH", 2, 5000, {"148x228", "135x113@4"});
    return parser;
}

// ErrorOf returns the UsageError message, or "(no error)" when parsing succeeds. No expected
// message begins with "(no error)", so a case the parser accepts fails the comparison instead of
// passing. Exceptions of any other type escape and fail the test.
std::string ErrorOf(const std::vector<std::string>& arguments)
{
    try {
        Sample().Parse(arguments);
    } catch (const UsageError& error) {
        return error.what();
    }
    return "(no error)";
}

} // namespace

TEST(OptionParser, ReadsEachKindOfOptionInBothForms)
{
    // This covers both "--name value" and "--name=value". A value that starts with '-', such as
    // "-3" after --offset, is read as the value and not as an option.
    const ParsedOptions o =
        Sample().Parse({"--size", "25", "--generations=40", "--offset", "-3", "--load", "", "--color-all"});
    EXPECT_EQ(o.Text("--size"), "25");
    EXPECT_EQ(o.Integer("--generations"), 40);
    EXPECT_EQ(o.Integer("--offset"), -3);
    EXPECT_EQ(o.Text("--load"), ""); // an empty value is a value
    EXPECT_TRUE(o.Flag("--color-all"));
    EXPECT_FALSE(o.HelpRequested());

    // Options that were not given are absent: Has is false, Integer is nullopt and Flag is false.
    const ParsedOptions bare = Sample().Parse({"--size=10"});
    EXPECT_FALSE(bare.Has("--load"));
    EXPECT_EQ(bare.Integer("--generations"), std::nullopt);
    EXPECT_FALSE(bare.Flag("--color-all"));
}

TEST(OptionParser, EveryMistakeIsOneUsageErrorThatNamesIt)
{
    // A position is the 1-based place of the first character that is not accepted. For "12a" that
    // is 3, for "" it is 1, and for "--3" it is 2, because one leading '-' is allowed for
    // --offset. A value with no position, such as "99999999999", is well formed but out of range.
    // --seed and --draws are not declared in Sample, yet the parser still checks them.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "--size is required (10, 25 or 512)"},
        {{"--size", "64"}, "--size: '64' is not 10, 25 or 512"},
        {{"--size", "10", "--size", "25"}, "--size is given more than once"},
        {{"--size", "10", "--size=10"}, "--size is given more than once"},
        {{"--size", "10", "--color-all", "--color-all"}, "--color-all is given more than once"},
        {{"--size", "10", "--bogus", "1"}, "unknown option '--bogus'"},
        {{"--size", "10", "stray"}, "unexpected argument 'stray'"},
        {{"--size", "10", "--load"}, "--load needs a value (FILE)"},
        {{"--size"}, "--size needs a value (10|25|512)"},
        {{"--size", "10", "--generations", "12a"}, "--generations: '12a' is not a whole number (position 3)"},
        {{"--size", "10", "--generations", ""}, "--generations: '' is not a whole number (position 1)"},
        {{"--size", "10", "--generations", "0"}, "--generations: '0' is not a whole number of at least 1"},
        {{"--size", "10", "--generations", "1001"}, "--generations: '1001' is more than 1000"},
        {{"--size", "10", "--generations", "99999999999"}, "--generations: '99999999999' is not a whole number"},
        {{"--size", "10", "--color-all=yes"}, "--color-all takes no value"},
        // One rule for whole numbers: no blank anywhere, no sign where the
        // value cannot be negative.
        {{"--size", "10", "--generations", " 5"}, "--generations: ' 5' is not a whole number (position 1)"},
        {{"--size", "10", "--generations", "5 "}, "--generations: '5 ' is not a whole number (position 2)"},
        {{"--size", "10", "--generations", "+5"}, "--generations: '+5' is not a whole number (position 1)"},
        {{"--size", "10", "--generations", "-5"}, "--generations: '-5' is not a whole number of at least 1"},
        {{"--size", "10", "--offset", " -3"}, "--offset: ' -3' is not a whole number (position 1)"},
        {{"--size", "10", "--offset", "--3"}, "--offset: '--3' is not a whole number (position 2)"},
        {{"--size", "10", "--weight", "0.003"}, "--weight: '0.003' is not a number from 0 to 0.002"},
        {{"--size", "10", "--weight", "x"}, "--weight: 'x' is not a number from 0 to 0.002"},
        {{"--size", "10", "--weight", " 0.001"}, "--weight: ' 0.001' is not a number from 0 to 0.002"},
        {{"--size", "10", "--canvas", "15x20"}, "--canvas: '15x20' is not WxH with sides from 16 to 8192"},
        {{"--size", "10", "--canvas", "20x"}, "--canvas: '20x' is not WxH with sides from 16 to 8192"},
        {{"--size", "10", "--canvas", "20 x20"}, "--canvas: '20 x20' is not WxH with sides from 16 to 8192"},
        {{"--size", "10", "--canvas", "+20x20"}, "--canvas: '+20x20' is not WxH with sides from 16 to 8192"},
        {{"--size", "10", "--canvas", "20x20x3"}, "--canvas: '20x20x3' is not WxH with sides from 16 to 8192"},
        {{"--size", "10", "--grid", "1x5"}, "--grid: '1x5' is not 148x228, 135x113@4 or WxH with sides from 2 to 5000"},
        {{"--size", "10", "--seed", "1", "--draws", "f"}, "--seed and --draws exclude each other"},
        {{"--size", "10", "--seed", "-1"}, "--seed: '-1' is not a whole number of at least 0"},
        {{"--size", "10", "--seed", "12x"}, "--seed: '12x' is not a whole number (position 3)"},
        {{"--size", "10", "--seed", "+1"}, "--seed: '+1' is not a whole number (position 1)"},
        {{"--size", "10", "--seed", ""}, "--seed: '' is not a whole number (position 1)"},
        {{"--size", "10", "--seed", "18446744073709551616"},
         "--seed: '18446744073709551616' is more than 18446744073709551615"},
    };
    // Only the start of each message is compared, so text after the expected part does not fail a
    // case.
    for (const auto& [arguments, expected] : cases) {
        const std::string error = ErrorOf(arguments);
        EXPECT_EQ(error.substr(0, expected.size()), expected) << testing::PrintToString(arguments);
        // Every usage error must fit on one line.
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(OptionParser, HelpListsEveryOptionAndNeedsNoRequiredOne)
{
    // --help alone parses even though --size is required.
    const ParsedOptions o = Sample().Parse({"--help"});
    EXPECT_TRUE(o.HelpRequested());
    const std::string help = Sample().Help();
    // rfind with start 0 only matches at the beginning, so this checks that the help text begins
    // with the usage and description lines.
    EXPECT_EQ(help.rfind("usage: vyre-cli demo --size S [options]\nA command for the tests.\n", 0), 0u) << help;
    for (const char* line : {"--size 10|25|512", "the edge (required)", "--generations N", "at most N generations",
                             "--load FILE", "--color-all", "mark crowded cells", "--help"})
        EXPECT_NE(help.find(line), std::string::npos) << line;
}

// Declaring a name twice, or declaring the reserved --help, throws std::logic_error at declaration
// time. Neither is a UsageError at parse time.
TEST(OptionParser, AnOptionDeclaredTwiceIsAProgrammingError)
{
    OptionParser parser("demo", "", "");
    parser.Flag("--x", "x");
    EXPECT_THROW(parser.Text("--x", "V", "again"), std::logic_error);
    EXPECT_THROW(parser.Flag("--help", "reserved"), std::logic_error);
}

TEST(OptionParser, ARepeatableOptionKeepsEveryValueInOrder)
{
    OptionParser parser("demo", "", "");
    // Repeatable() follows --attack, so only --attack may repeat; --load stays single.
    parser.Text("--attack", "K", "attack at frame K").Repeatable().Text("--load", "FILE", "a file");
    const ParsedOptions o = parser.Parse({"--attack", "3", "--load", "a", "--attack=9", "--attack", "3"});
    // Repeated values keep their order and duplicates, and both argument forms count.
    EXPECT_EQ(o.Texts("--attack"), (std::vector<std::string>{"3", "9", "3"}));
    EXPECT_EQ(o.Texts("--load"), std::vector<std::string>{"a"});
    // Texts on a name that was never declared returns an empty list and does not throw.
    EXPECT_TRUE(o.Texts("--missing").empty());
    EXPECT_THROW(parser.Parse({"--load", "a", "--load", "b"}), UsageError) << "others stay single";
}

TEST(OptionParser, RealsSizesAndTheRandomOptionsEveryCommandTakes)
{
    const ParsedOptions o = Sample().Parse(
        {"--size", "10", "--weight", "1e-3", "--canvas", "640x480", "--grid", "135x113@4", "--seed", "7"});
    // Exponent notation is accepted, and "1e-3" compares exactly equal to 0.001.
    EXPECT_EQ(o.Real("--weight"), 0.001);
    ASSERT_TRUE(o.Size("--canvas").has_value());
    EXPECT_EQ(o.Size("--canvas")->width, 640);
    EXPECT_EQ(o.Size("--canvas")->height, 480);
    EXPECT_EQ(o.Size("--canvas")->named, -1);
    EXPECT_EQ(o.Size("--grid")->named, 1);
    EXPECT_EQ(o.Integer("--seed"), 7);

    // The stream of --seed replays; a fallback seed serves when none is given.
    platform::Random a = o.Random(), b(7);
    EXPECT_EQ(a.next(1000000), b.next(1000000));
    // Random(1) supplies the seed used only when --seed is absent.
    platform::Random fixed = Sample().Parse({"--size", "10"}).Random(1), one(1);
    EXPECT_EQ(fixed.next(1000000), one.next(1000000));
    // An unreadable --draws file is reported when Random() is called, not during Parse.
    EXPECT_THROW(Sample().Parse({"--size", "10", "--draws", "/no/such/draws"}).Random(), UsageError);
    // Every seed a window shows or takes (clock seeds reach 4294967295, typed
    // ones 2^64 - 1) replays on the command line.
    for (const uint64_t seed : {uint64_t{2147483648u}, uint64_t{4294967295u}, UINT64_MAX}) {
        // Seeds up to UINT64_MAX parse and give the same stream as a Random built directly from
        // that seed.
        platform::Random given = Sample().Parse({"--size", "10", "--seed", std::to_string(seed)}).Random(), same(seed);
        EXPECT_EQ(given.next(1000000), same.next(1000000)) << seed;
    }

    const std::string help = Sample().Help();
    EXPECT_NE(help.find("--seed N"), std::string::npos);
    EXPECT_NE(help.find("--draws FILE"), std::string::npos);
    // The shared options --seed and --draws are listed after the command's own options.
    EXPECT_LT(help.find("--grid"), help.find("--seed"));
}
