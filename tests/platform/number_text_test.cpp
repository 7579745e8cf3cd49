/*
 * Tests the locale-independent number text routines. parseInteger and parseReal report
 * errorPosition 0 on success; otherwise they give the 1-based position of the first rejected
 * character, or one past the end when the text stops too early. The formatters produce fixed
 * scientific, fixed-point, two-decimal, integer and printf-like general forms. The same checks run
 * again under a comma-decimal locale to show the locale is ignored. Half-even rounding, clamped
 * truncation, Random basics and little-endian fields are covered too.
 */
#include "platform/atomic_file.h"
#include "platform/number_text.h"
#include "platform/random.h"
#include "support/comma_locale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>

using namespace platform;

namespace {

// For example, "12a" fails at 3 (the 'a'), "   " at 4 (past the end), and "2147483648" at 10, the
// digit that leaves the int32 range.
void checkIntegerConversion()
{
    struct Case {
        const char* text;
        int32_t value;
        int position;
    } cases[] = {
        {"42", 42, 0},
        {"  -17", -17, 0},
        {"+5", 5, 0},
        {"", 0, 1},
        {"   ", 0, 4},
        {"12a", 0, 3},
        {"abc", 0, 1},
        {"1 2", 0, 2},
        {"-", 0, 2},
        {"2147483647", 2147483647, 0},
        {"-2147483648", -2147483648LL, 0},
        {"2147483648", 0, 10},
        {"4.5", 0, 2},
    };
    for (const Case& c : cases) {
        const auto parsed = parseInteger(c.text);
        // The position is checked for every case; the value only for the cases that succeed.
        EXPECT_EQ(parsed.errorPosition, c.position) << '"' << c.text << '"';
        if (c.position == 0) {
            EXPECT_EQ(parsed.value, c.value) << c.text;
        }
    }
}

// This accepts leading blanks, a bare leading or trailing point, and an E exponent with leading
// zeros; a comma is rejected where it stands.
void checkRealConversion()
{
    struct Case {
        const char* text;
        double value;
        int position;
    } cases[] = {
        {" 3.80000000000000E-0001", 0.38, 0},
        {"-5E-1", -0.5, 0},
        {"6.3", 6.3, 0},
        {".5", 0.5, 0},
        {"7.", 7.0, 0},
        {"", 0, 1},
        {"1.2.3", 0, 4},
        {"1e", 0, 3},
        {"x", 0, 1},
        {"1,5", 0, 2},
    };
    for (const Case& c : cases) {
        const auto parsed = parseReal(c.text);
        EXPECT_EQ(parsed.errorPosition, c.position) << '"' << c.text << '"';
        if (c.position == 0) {
            EXPECT_DOUBLE_EQ(parsed.value, c.value) << c.text;
        }
    }
}

void checkOutputForms()
{
    // The scientific form is always 23 characters: a sign slot (blank when not negative), 15
    // significant digits, E, the exponent sign and four exponent digits.
    EXPECT_EQ(formatScientific(0.38), " 3.80000000000000E-0001");
    EXPECT_EQ(formatScientific(-0.5), "-5.00000000000000E-0001");
    EXPECT_EQ(formatScientific(0.0), " 0.00000000000000E+0000");
    EXPECT_EQ(formatScientific(12345.0), " 1.23450000000000E+0004");
    EXPECT_EQ(formatScientific(1e-300).size(), 23u);
    // The second argument is a width padded on the left; 0 means no padding.
    EXPECT_EQ(formatFixed(0.38, 6, 3), " 0.380");
    EXPECT_EQ(formatFixed(-2.5, 4, 1), "-2.5");
    EXPECT_EQ(formatTwoDecimals(6.3), "6.30");
    EXPECT_EQ(formatInteger(-42), "-42");
    // "%.17g" and "%g": 17 digits read back bit for bit.
    EXPECT_EQ(formatGeneral(0.1, 17), "0.10000000000000001");
    EXPECT_EQ(formatGeneral(-2.5, 17), "-2.5");
    EXPECT_EQ(formatGeneral(1e-7, 6), "1e-07");
    EXPECT_EQ(formatGeneral(0.38, 6), "0.38");
    EXPECT_EQ(formatGeneral(123456789.0, 6), "1.23457e+08");
}

} // namespace

TEST(NumberText, IntegerConversionReportsTheFirstBadPosition) { checkIntegerConversion(); }

TEST(NumberText, RealConversionAcceptsDecimalAndScientific) { checkRealConversion(); }

TEST(NumberText, OutputForms) { checkOutputForms(); }

TEST(NumberText, EdgesOfTheRealForms)
{
    // Beyond the range of a double: infinity or zero, with the sign, never an error.
    for (auto [text, value] : {std::pair{"1e400", HUGE_VAL},
                               {"-1E+99999999999999999999", -HUGE_VAL},
                               {"1e-400", 0.0},
                               {"0.000000001e-999", 0.0},
                               {"1e-310", 1e-310}}) {
        const auto parsed = parseReal(text);
        EXPECT_TRUE(parsed.ok()) << text;
        EXPECT_EQ(parsed.value, value) << text;
    }
    EXPECT_EQ(formatScientific(1e-300), " 1.00000000000000E-0300");
    EXPECT_EQ(formatScientific(-1.7976931348623157e308), "-1.79769313486232E+0308");
    // Rounding to 15 significant digits carries into the exponent, giving 1.0E+0001.
    EXPECT_EQ(formatScientific(9.999999999999999), " 1.00000000000000E+0001");
    EXPECT_EQ(formatFixed(2.675, 0, 2), "2.67");  // the double just below 2.675
    EXPECT_EQ(formatFixed(0.125, 5, 2), " 0.12"); // an exact half goes to even
    // A negative width pads on the right: "1.5" followed by three blanks makes 6 characters.
    EXPECT_EQ(formatFixed(1.5, -6, 1), "1.5   ");
    // With no decimals, 1e300 prints all 301 integer digits in full.
    EXPECT_EQ(formatFixed(1e300, 0, 0).size(), 301u);
    // The most negative int64 prints correctly, although it has no positive counterpart.
    EXPECT_EQ(formatInteger(INT64_MIN), "-9223372036854775808");
}

// A desktop with a decimal comma changes no number text in or out.
TEST(NumberText, CommaLocaleChangesNothing)
{
    // This switches the process to a comma-decimal locale; the test is skipped when none is
    // available.
    testing_support::CommaLocale comma;
    if (!comma.ok())
        GTEST_SKIP() << comma.why();
    // This confirms that the C library now uses a comma, so the checks that follow can show it is
    // ignored.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    checkIntegerConversion();
    checkRealConversion();
    checkOutputForms();
    // No thousands grouping is inserted.
    EXPECT_EQ(formatFixed(1234567.5, 0, 1), "1234567.5");
    EXPECT_EQ(formatInteger(1234567), "1234567");
    EXPECT_EQ(parseReal("0.5").value, 0.5);
}

TEST(NumberText, RoundingHalvesToEvenAndTruncation)
{
    // Ties go to the even neighbour (0.5 to 0, 2.5 to 2, -2.5 to -2); other values go to the
    // nearest integer.
    for (auto [x, r] : {std::pair{0.5, 0LL}, {1.5, 2LL}, {2.5, 2LL}, {-2.5, -2LL}, {2.6, 3LL}, {-0.4, 0LL}})
        EXPECT_EQ(roundHalfEven(x), r) << x;
    EXPECT_EQ(truncateToInt(2.9), 2);
    EXPECT_EQ(truncateToInt(-2.9), -2);
    // Truncation is toward zero, and values out of range clamp to INT32_MAX.
    EXPECT_EQ(truncateToInt(1e20), 2147483647);
}

TEST(RandomSource, RangesAndSeeding)
{
    Random a(5), b(5);
    for (int i = 0; i < 1000; ++i) {
        const int32_t v = a.next(7);
        EXPECT_EQ(v, b.next(7));
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 7);
        const double f = a.fraction();
        b.fraction();
        EXPECT_GE(f, 0.0);
        EXPECT_LT(f, 1.0);
    }
    // A bound of zero or less gives 0.
    EXPECT_EQ(a.next(0), 0);
    EXPECT_EQ(a.next(-3), 0);
}

TEST(LittleEndian, FieldsRoundTrip)
{
    uint8_t bytes[4];
    // -2 is stored least significant byte first: FE FF FF FF.
    putInt32LE(bytes, -2);
    EXPECT_EQ(bytes[0], 0xFE);
    EXPECT_EQ(bytes[3], 0xFF);
    EXPECT_EQ(getInt32LE(bytes), -2);
}
