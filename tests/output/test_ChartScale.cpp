#include "output/ChartScale.h"

#include <gtest/gtest.h>

namespace {

// The axis used to start at the smallest value's leading digit and step by a tenth of the
// range (a budget chart from 900 in steps of 510, its bars cut off at their feet). It
// reaches zero and steps by 1, 2 or 5 times a power of ten, at most ten steps.
TEST(ChartScale, AxisReachesZeroAndStepsInRoundNumbers)
{
    struct Case
    {
        long long max, min, lower, upper, step;
    };
    const Case cases[] = {
        {9, 0, 0, 10, 1}, // values between 0 and 9: 0 to 10 in steps of 1
        {5, 3, 0, 10, 1},
        {0, 0, 0, 10, 1},
        {5999, 900, 0, 6000, 1000}, // the budget chart
        {1234, 567, 0, 1400, 200},
        {1234, -567, -600, 1400, 200},
        {-567, -1234, -1400, 0, 200},
        {40, -3, -5, 40, 5},
        {999, 0, 0, 1000, 100},
        {1001, 0, 0, 1200, 200},
        {99999, 12, 0, 100000, 10000},
        {950, -50, -200, 1000, 200}, // eleven steps of 100 would be one too many
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.max) + " / " + std::to_string(c.min));
        const ChartScale::Axis a = ChartScale::axis(c.max, c.min);
        EXPECT_EQ(a.lower, c.lower);
        EXPECT_EQ(a.upper, c.upper);
        EXPECT_EQ(a.step, c.step);
        EXPECT_EQ(a.lower + a.steps * a.step, a.upper);
        EXPECT_LE(a.steps, 10);
        EXPECT_DOUBLE_EQ(ChartScale::position(a, static_cast<double>(a.lower)), 0.0);
        EXPECT_DOUBLE_EQ(ChartScale::position(a, static_cast<double>(a.upper)), 1.0);
    }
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
    // A thin slice was labelled "0%" (17,67 of a large whole).
    struct Label
    {
        double share;
        const char* text;
    };
    for (const Label l : {Label{0.0017, "<1%"}, Label{0.005, "1%"}, Label{0.125, "13%"}, Label{1.0, "100%"},
                          Label{0.0, ""}}) {
        EXPECT_EQ(ChartScale::shareText(l.share), l.text) << l.share;
    }
}

} // namespace
