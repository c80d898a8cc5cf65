#include "output/ChartScale.h"

#include <cmath>
#include <cstdlib>

namespace {

// First digit and the power of ten of its place, of |value|.
void leading(long long value, long long& digit, long long& place)
{
    unsigned long long v =
        value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    place = 1;
    while (v >= 10) {
        v /= 10;
        place *= 10;
    }
    digit = static_cast<long long>(v);
}

} // namespace

namespace ChartScale {

Axis axis(long long maximum, long long minimum)
{
    Axis a;
    long long digit = 0;
    long long place = 1;
    leading(maximum, digit, place);
    a.upper = maximum >= 0 ? (digit + 1) * place : -(digit - 1) * place;
    leading(minimum, digit, place);
    if (minimum >= 0) {
        a.lower = digit * place;
        if (a.lower < 10)
            a.lower = 0;
    } else {
        a.lower = -(digit + 1) * place;
        if (a.lower > -10)
            a.lower = -10;
    }
    a.step = a.upper - a.lower > 9 ? (a.upper - a.lower) / 10 : 1;
    return a;
}

double position(const Axis& a, double value)
{
    return (value - static_cast<double>(a.lower)) / (10.0 * static_cast<double>(a.step));
}

std::vector<double> shares(const std::vector<double>& values)
{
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
    return static_cast<int>(std::lround(share * 100.0));
}

} // namespace ChartScale
