#pragma once
// Rounding of coordinates and sizes to whole pixels.

#include <cmath>
#include <limits>

// The nearest whole number, halves upwards (-1.5 -> -1, 1.5 -> 2), so that a shape moved by whole
// pixels rounds to the same shape moved. Values beyond int's range clamp to it; NaN gives 0.
inline int RoundToInt(double v)
{
    if (!(v == v))
        return 0;
    const double r = std::floor(v + 0.5);
    if (r >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(r);
}
