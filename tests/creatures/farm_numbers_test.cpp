/*
 * Tests the number handling for farms: SettleFarmNumbers takes raw counts and percents with a size
 * from FarmSizes, replaces zeros with one, turns percents of 100 or more into 99, and caps count
 * and density for that size. CapDivisor and CapCount are the capping arithmetic, and
 * SaturateEnergy clamps 64-bit energies into 32-bit range.
 */
#include "creatures/farm_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using creatures::FarmNumbers;
using creatures::FarmSizes;

TEST(FarmNumbers, CapsAndSubstitutions)
{
    struct Case {
        const char* what;
        int size;
        FarmNumbers raw;
        FarmNumbers settled;
    };
    // Each case gives a label, an index into FarmSizes, the raw numbers and the settled numbers
    // expected.
    const Case cases[] = {
        {"defaults stay", 0, {2001, 20, 30, 30}, {2001, 20, 30, 30}},
        {"cap at 50 %: c = 2", 2, {100000, 50, 30, 30}, {7627, 50, 30, 30}},
        {"40 % gives c = 2 (2.5 to even)", 0, {100000, 40, 30, 30}, {16872, 40, 30, 30}},
        {"zeros become one", 0, {0, 0, 0, 0}, {1, 1, 1, 1}},
        {"100 % or more becomes 99", 0, {50000, 100, 20, 250}, {33744, 99, 20, 99}},
        {"density is capped too", 3, {20, 20, 40000, 20}, {20, 20, 4963, 20}},
    };
    for (const Case& c : cases) {
        const FarmNumbers out = creatures::SettleFarmNumbers(c.raw, FarmSizes[c.size].size);
        EXPECT_EQ(out.count, c.settled.count) << c.what;
        EXPECT_EQ(out.countPercent, c.settled.countPercent) << c.what;
        EXPECT_EQ(out.density, c.settled.density) << c.what;
        EXPECT_EQ(out.densityPercent, c.settled.densityPercent) << c.what;
    }
}

TEST(FarmNumbers, SizesAreTheWindowsItems)
{
    EXPECT_EQ(FarmSizes[3].caption, "179x143@4");
    EXPECT_EQ(FarmSizes[3].size.width, 176);
    EXPECT_EQ(FarmSizes[3].size.height, 141);
    EXPECT_EQ(FarmSizes[1].size.cellPixels, 1);
    EXPECT_EQ(FarmSizes[2].size.cellPixels, 4);
}

TEST(FarmNumbers, CapDivisorIsNeverZero)
{
    EXPECT_EQ(creatures::CapDivisor(20), 5);
    // The divisor is 100 divided by the percent, rounded half to even: 100 / 40 = 2.5 gives 2, and
    // 100 / 20 gives 5.
    EXPECT_EQ(creatures::CapDivisor(40), 2);
    EXPECT_EQ(creatures::CapDivisor(200), 1); // 0.5 rounds to 0 as written
    // Whenever rounding gives zero, 1 is used in its place.
    EXPECT_EQ(creatures::CapDivisor(1000), 1);
    // A count above the limit is held to the limit: 9000 becomes 5880.
    EXPECT_EQ(creatures::CapCount(9000, 5880, 300), 5880);
    // A tiny percent caps everything to 0 rather than overflowing.
    EXPECT_EQ(creatures::CapCount(10, 5880, 1e-300), 0);
    EXPECT_EQ(creatures::CapCount(10, 5880, std::numeric_limits<double>::denorm_min()), 0);
}

TEST(FarmNumbers, EnergiesSaturate)
{
    // Values outside int32 clamp to the nearest end of the range; values inside pass through
    // unchanged.
    EXPECT_EQ(creatures::SaturateEnergy(int64_t{INT32_MAX} + 5), INT32_MAX);
    EXPECT_EQ(creatures::SaturateEnergy(int64_t{INT32_MIN} - 5), INT32_MIN);
    EXPECT_EQ(creatures::SaturateEnergy(-7), -7);
}

} // namespace
