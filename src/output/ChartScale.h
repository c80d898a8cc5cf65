#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The numbers behind the charts, free of any toolkit: the value axis of the line and bar
// chart, the shares and angles of the pie.
namespace ChartScale {

struct Axis
{
    long long lower = 0;
    long long upper = 0;
    long long step = 1; // the axis shows lower + i × step for i = 0..steps
    int steps = 10;
};

// The axis for values between minimum and maximum. It always reaches zero, so a bar starts
// at its foot and shows its whole length; the step is a round number (1, 2 or 5 times a
// power of ten) with at most ten steps from the bound below the values to the bound above
// them. A range of 10 or less runs from its lower end in ten steps of 1.
Axis axis(long long maximum, long long minimum);

// Where a value lies between the bottom (0) and the top (1) of the plot.
double position(const Axis& axis, double value);

// Shares of the pie: negative values count as 0; when nothing is left every slice gets
// 1 / count.
std::vector<double> shares(const std::vector<double>& values);

// The label of a share: its percentage rounded to a whole number and "%".
int sharePercent(double share);
// The text of a slice's label: "12%"; a share that rounds to nothing "<1%"; "" for none.
std::string shareText(double share);

} // namespace ChartScale
