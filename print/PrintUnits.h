#pragma once
// Length units of printing and the conversion from page points to device pixels.

enum PrintUnit : int { kUnitPoints = 0, kUnitInches = 1, kUnitCentimetres = 2, kUnitPicas = 3, kUnitMillimetres = 4 };

// `value` from one unit to another, in single precision. An unknown source unit gives 0; an unknown
// target unit leaves the value in inches.
float ConvertUnits(float value, int from, int to);
// int(dpi x points / 72) in single precision, truncated toward zero; results beyond the int range are
// held at its ends, and NaN gives 0.
int PointsToPixels(float points, int dpi);
// The same truncation for any float that becomes a pixel coordinate.
int TruncToInt(double value);
