#include "platform/atomic_file.h"
#include "platform/number_text.h"
#include "platform/random.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(NumberText, IntegerConversionReportsTheFirstBadPosition)
{
    struct Case {
        const char* text;
        int32_t value;
        int position;
    } cases[] = {
        {"42", 42, 0},       {"  -17", -17, 0}, {"+5", 5, 0},          {"", 0, 1},
        {"   ", 0, 4},       {"12a", 0, 3},     {"abc", 0, 1},         {"1 2", 0, 2},
        {"-", 0, 2},         {"2147483647", 2147483647, 0},            {"-2147483648", -2147483648LL, 0},
        {"2147483648", 0, 10}, {"4.5", 0, 2},
    };
    for (const Case& c : cases) {
        const auto parsed = parseInteger(c.text);
        EXPECT_EQ(parsed.errorPosition, c.position) << '"' << c.text << '"';
        if (c.position == 0)
            EXPECT_EQ(parsed.value, c.value) << c.text;
    }
}

TEST(NumberText, RealConversionAcceptsDecimalAndScientific)
{
    struct Case {
        const char* text;
        double value;
        int position;
    } cases[] = {
        {" 3.80000000000000E-0001", 0.38, 0}, {"-5E-1", -0.5, 0}, {"6.3", 6.3, 0}, {".5", 0.5, 0},
        {"7.", 7.0, 0}, {"", 0, 1}, {"1.2.3", 0, 4}, {"1e", 0, 3}, {"x", 0, 1}, {"1,5", 0, 2},
    };
    for (const Case& c : cases) {
        const auto parsed = parseReal(c.text);
        EXPECT_EQ(parsed.errorPosition, c.position) << '"' << c.text << '"';
        if (c.position == 0)
            EXPECT_DOUBLE_EQ(parsed.value, c.value) << c.text;
    }
}

TEST(NumberText, OutputForms)
{
    EXPECT_EQ(formatScientific(0.38), " 3.80000000000000E-0001");
    EXPECT_EQ(formatScientific(-0.5), "-5.00000000000000E-0001");
    EXPECT_EQ(formatScientific(0.0), " 0.00000000000000E+0000");
    EXPECT_EQ(formatScientific(12345.0), " 1.23450000000000E+0004");
    EXPECT_EQ(formatScientific(1e-300).size(), 23u);
    EXPECT_EQ(formatFixed(0.38, 6, 3), " 0.380");
    EXPECT_EQ(formatFixed(-2.5, 4, 1), "-2.5");
    EXPECT_EQ(formatTwoDecimals(6.3), "6.30");
    EXPECT_EQ(formatInteger(-42), "-42");
}

TEST(NumberText, RoundingHalvesToEvenAndTruncation)
{
    for (auto [x, r] : {std::pair{0.5, 0LL}, {1.5, 2LL}, {2.5, 2LL}, {-2.5, -2LL}, {2.6, 3LL}, {-0.4, 0LL}})
        EXPECT_EQ(roundHalfEven(x), r) << x;
    EXPECT_EQ(truncateToInt(2.9), 2);
    EXPECT_EQ(truncateToInt(-2.9), -2);
    EXPECT_EQ(truncateToInt(1e20), 2147483647);
}

TEST(RandomSource, RangesAndSeeding)
{
    FastRandom a(5), b(5);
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
    EXPECT_EQ(a.next(0), 0);
    EXPECT_EQ(a.next(-3), 0);
}

TEST(LittleEndian, FieldsRoundTrip)
{
    uint8_t bytes[4];
    putInt32LE(bytes, -2);
    EXPECT_EQ(bytes[0], 0xFE);
    EXPECT_EQ(bytes[3], 0xFF);
    EXPECT_EQ(getInt32LE(bytes), -2);
}
