#include "output/ChartScale.h"

#include <gtest/gtest.h>

namespace {

TEST(ChartScale, AxisBoundsFromTheLeadingDigits)
{
    struct Case
    {
        long long max, min, lower, upper, step;
    };
    const Case cases[] = {
        {9, 0, 0, 10, 1}, // values between 0 and 9: 0 to 10 in steps of 1
        {5, 3, 0, 6, 1},  // a range of 9 or less still steps by 1
        {1234, 567, 500, 2000, 150},
        {1234, -567, -600, 2000, 260},
        {-567, -1234, -2000, -400, 160},
        {40, -3, -10, 50, 6}, // a small negative minimum still reaches -10
        {0, 0, 0, 1, 1},
        {99999, 12, 10, 100000, 9999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.max) + " / " + std::to_string(c.min));
        const ChartScale::Axis a = ChartScale::axis(c.max, c.min);
        EXPECT_EQ(a.lower, c.lower);
        EXPECT_EQ(a.upper, c.upper);
        EXPECT_EQ(a.step, c.step);
    }
    const ChartScale::Axis a = ChartScale::axis(1234, 567);
    EXPECT_DOUBLE_EQ(ChartScale::position(a, 500), 0.0);
    EXPECT_DOUBLE_EQ(ChartScale::position(a, 2000), 1.0);
    EXPECT_DOUBLE_EQ(ChartScale::position(a, 1250), 0.5);
}

TEST(ChartScale, PieShares)
{
    EXPECT_EQ(ChartScale::shares({30, 10, -5, 60}), (std::vector<double>{0.3, 0.1, 0.0, 0.6}));
    // Nothing positive: equal slices.
    EXPECT_EQ(ChartScale::shares({0, -1, 0, 0}), (std::vector<double>{0.25, 0.25, 0.25, 0.25}));
    EXPECT_EQ(ChartScale::shares({7}), (std::vector<double>{1.0}));
    EXPECT_EQ(ChartScale::sharePercent(1.0), 100);
    EXPECT_EQ(ChartScale::sharePercent(0.125), 13);
    EXPECT_EQ(ChartScale::sharePercent(0.004), 0);
}

} // namespace
