#pragma once

#include <cstdint>
#include <vector>

// The numbers behind the charts, free of any toolkit: the value axis of the line and bar
// chart, the shares and angles of the pie.
namespace ChartScale {

struct Axis
{
    long long lower = 0;
    long long upper = 0;
    long long step = 1; // the axis shows lower + i × step for i = 0..10
};

// The axis for values between minimum and maximum. The upper bound is the maximum's first
// digit plus one at its place (1234 → 2000; a negative maximum: first digit minus one,
// -567 → -400); the lower bound the minimum's first digit at its place (567 → 500, and 0
// when that is below 10; a negative minimum: first digit plus one, at most -10, -567 →
// -600). The step is a tenth of the range when the range is more than 9, else 1.
Axis axis(long long maximum, long long minimum);

// Where a value lies between the bottom (0) and the top (1) of the plot.
double position(const Axis& axis, double value);

// Shares of the pie: negative values count as 0; when nothing is left every slice gets
// 1 / count.
std::vector<double> shares(const std::vector<double>& values);

// The label of a share: its percentage rounded to a whole number and "%".
int sharePercent(double share);

} // namespace ChartScale
