/*
 * Checks RoundScale, which widens a value range to round ends divided into at most a given number
 * of ticks. Each case pairs an input range, tick limit and least step with the expected scale.
 * Every result must also cover the input range and stay within the tick limit.
 */
#include "axisscale.h"

#include <gtest/gtest.h>

namespace {

TEST(AxisScale, EndsAndTicksAreRoundNumbers)
{
    const struct {
        const char* name;
        double low;
        double high;
        int maxTicks;
        double leastStep;
        AxisScale expected;
    } cases[] = {
        {"a top of 353 km/h", 0, 353, 6, 0, {0, 400, 5}},
        {"the least speed scale", 0, 10, 6, 0, {0, 10, 6}},
        {"an empty grid's rows count in whole rows", 1, 2, 8, 1, {1, 2, 2}},
        {"300 rows", 1, 300, 8, 1, {0, 300, 7}},
        {"an odometer that slipped back", -3.3, 11, 6, 0, {-5, 15, 5}},
        {"nothing to show", 0, 0, 6, 0, {0, 1, 6}},
        {"small fractions", 0, 0.37, 6, 0, {0, 0.4, 5}},
    };
    // For 0 to 353 with six ticks allowed, the scale must be 0 to 400 with five ticks. An empty
    // range of 0 to 0 must still widen to 0 to 1.
    for (const auto& [name, low, high, maxTicks, leastStep, expected] : cases) {
        SCOPED_TRACE(name);
        const AxisScale scale = RoundScale(low, high, maxTicks, leastStep);
        EXPECT_DOUBLE_EQ(scale.low, expected.low);
        EXPECT_DOUBLE_EQ(scale.high, expected.high);
        EXPECT_EQ(scale.ticks, expected.ticks);
        EXPECT_LE(scale.ticks, maxTicks);
        EXPECT_LE(scale.low, low);
        EXPECT_GE(scale.high, high);
    }
}

} // namespace
