#pragma once
// Rounding of coordinates and sizes to whole pixels.

#include <cmath>
#include <limits>

// The nearest whole number of type T, halves upwards (-1.5 -> -1, 1.5 -> 2), so that a shape moved
// by whole pixels rounds to the same shape moved. Values beyond T's range clamp to it; NaN gives 0.
template <typename T> T RoundToWhole(double v)
{
    if (!(v == v))
        return 0;
    const double r = std::floor(v + 0.5);
    if (r >= double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    if (r <= double(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    return static_cast<T>(r);
}

inline int RoundToInt(double v) { return RoundToWhole<int>(v); }

// The viewer's document coordinates are 64-bit.
inline long long RoundToInt64(double v) { return RoundToWhole<long long>(v); }
