/*
 * Turns the window's raw numbers into usable ones. SettleFarmNumbers replaces zeros and clamps the
 * percents, then CapCount bounds count and density by cells divided by CapDivisor(percent).
 */
#include "creatures/farm_numbers.h"

#include "platform/number_text.h"

#include <algorithm>
#include <cmath>

namespace creatures {

int64_t CapDivisor(double percent)
{
    const double quotient = 100.0 / percent;
    // The negated test also sends a NaN or a negative quotient to 1; a negative quotient comes
    // from a percent below 0.
    if (!(quotient >= 1.0))
        return 1;
    // Very small percents give huge divisors: any divisor above the largest
    // world caps the count to 0 all the same.
    if (quotient > 1e15)
        return int64_t{1} << 50;
    return std::max<int64_t>(1, platform::roundHalfEven(quotient));
}

int32_t CapCount(int32_t count, int64_t cells, double percent)
{
    // Example: 148 x 228 is 33744 cells; a percent of 20 gives divisor 5 and a limit of 6748, so
    // 2001 termites stay.
    const int64_t limit = cells / CapDivisor(percent);
    return count > limit ? static_cast<int32_t>(limit) : count;
}

FarmNumbers SettleFarmNumbers(FarmNumbers raw, GridSize size)
{
    auto atLeastOne = [](int32_t v) { return v == 0 ? 1 : v; };
    auto percent = [](int32_t v) { return v == 0 ? 1 : (v >= 100 ? 99 : v); };
    FarmNumbers out;
    out.countPercent = percent(raw.countPercent);
    out.densityPercent = percent(raw.densityPercent);
    out.count = CapCount(atLeastOne(raw.count), size.cells(), out.countPercent);
    out.density = CapCount(atLeastOne(raw.density), size.cells(), out.densityPercent);
    return out;
}

} // namespace creatures
