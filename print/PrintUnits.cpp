/*
 * Converts lengths by way of inches and turns page points into whole device pixels. PointsToPixels
 * ends in TruncToInt, so both follow the same rounding.
 */
#include "print/PrintUnits.h"

#include <climits>
#include <cmath>

float ConvertUnits(float value, int from, int to)
{
    // 25.4 mm becomes 1 inch and then 72 points.
    float inches;
    switch (from) {
    case kUnitPoints:
        inches = value / 72.0f;
        break;
    case kUnitInches:
        inches = value;
        break;
    case kUnitCentimetres:
        inches = value / 2.54f;
        break;
    case kUnitPicas:
        inches = value / 6.0f;
        break;
    case kUnitMillimetres:
        inches = value / 25.4f;
        break;
    default:
        return 0;
    }
    switch (to) {
    case kUnitPoints:
        return inches * 72.0f;
    case kUnitCentimetres:
        return inches * 2.54f;
    case kUnitPicas:
        return inches * 6.0f;
    case kUnitMillimetres:
        return inches * 25.4f;
    default:
        return inches;
    }
}

int TruncToInt(double value)
{
    // These checks must precede the cast, because casting NaN or an out-of-range value to int is
    // undefined.
    if (std::isnan(value))
        return 0;
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

int PointsToPixels(float points, int dpi)
{
    // 595 points at 600 dpi are 4958.33, so 4958 pixels.
    const float pixels = static_cast<float>(dpi) * points / 72.0f;
    return TruncToInt(pixels);
}
