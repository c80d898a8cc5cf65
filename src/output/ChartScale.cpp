/*
 * Computes chart geometry as plain numbers, with no state and no drawing. axis picks the bounds
 * and the round step of the value axis, position maps a value onto that axis as a fraction of its
 * height, and shares, sharePercent and shareText turn pie values into fractions and percentage
 * labels. position expects an Axis made by axis, whose steps and step are never zero.
 */
#include "output/ChartScale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ChartScale {

Axis axis(long long maximum, long long minimum)
{
    Axis a;
    // Clamping both ends keeps zero inside the axis: values from 300 to 900 still get an axis that
    // starts at 0.
    const long long high = std::max(maximum, 0LL);
    const long long low = std::min(minimum, 0LL);
    // A range of at most 10 always gets ten steps of 1 from its low end: maximum 7 and minimum 0
    // give the axis 0 to 10.
    if (high - low <= 10) {
        a.lower = low;
        a.step = 1;
        a.steps = 10;
        a.upper = low + 10;
        return a;
    }
    const long long range = high - low;
    const long long factors[] = {1, 2, 5};
    // Candidate steps run 1, 2, 5, 10, 20, 50 and so on, and the first one that spans the range in
    // ten steps with at most ten steps between its rounded bounds wins. Example: maximum 2350 and
    // minimum -400 give a range of 2750; 100 and 200 are too small, and 500 gives bounds -500 and
    // 2500, which is 6 steps.
    for (long long place = 1; place <= 100000000000000000LL; place *= 10) {
        for (const long long factor : factors) {
            const long long step = factor * place;
            if (step * 10 < range)
                continue;
            // Bounds on multiples of the step, the values inside.
            const long long lower = low >= 0 ? 0 : -((-low + step - 1) / step) * step;
            const long long upper = high <= 0 ? 0 : (high + step - 1) / step * step;
            if ((upper - lower) / step > 10)
                continue;
            a.lower = lower;
            a.upper = upper;
            a.step = step;
            a.steps = static_cast<int>((upper - lower) / step);
            return a;
        }
    }
    // Beyond any sum of money: ten equal steps.
    a.lower = low;
    a.step = range / 10 + 1;
    a.upper = low + 10 * a.step;
    return a;
}

double position(const Axis& a, double value)
{
    // The lower bound maps to 0 and the upper bound to 1: on the axis -500 to 2500, the value 1000
    // gives 1500 / 3000 = 0.5.
    return (value - static_cast<double>(a.lower)) / (static_cast<double>(a.steps) * static_cast<double>(a.step));
}

std::vector<double> shares(const std::vector<double>& values)
{
    // Example: {3, -1, 1} sums to 4 and gives 0.75, 0 and 0.25. When no value is positive, each
    // slice gets an equal share, so {0, 0} gives 0.5 each; empty input gives an empty result.
    std::vector<double> result(values.size(), 0.0);
    double sum = 0;
    for (double v : values)
        sum += v > 0 ? v : 0;
    for (size_t i = 0; i < values.size(); ++i) {
        if (sum > 0)
            result[i] = values[i] > 0 ? values[i] / sum : 0.0;
        else
            result[i] = 1.0 / static_cast<double>(values.size());
    }
    return result;
}

int sharePercent(double share)
{
    // lround rounds halves away from zero, so a share of 0.125 becomes 13.
    return static_cast<int>(std::lround(share * 100.0));
}

std::string shareText(double share)
{
    // The negated test also returns "" for NaN.
    if (!(share > 0))
        return {};
    const int percent = sharePercent(share);
    // A positive share below 0.005 rounds to 0 percent and is labelled "<1%" so that it never
    // reads as nothing.
    return percent < 1 ? "<1%" : std::to_string(percent) + "%";
}

} // namespace ChartScale
