#pragma once
// Lengths of the page-design dialogs: units named by the id of their display text, converted
// with the factors the unit list shows. A pica is 12 points; "Percent" is a fixed 100 points.

#include "resources/ResourceIds.h"

#include <QString>

// The unit list's entries, in the order shown.
constexpr int kUnitListOrder[] = {IDS_LENGTH_INCHES,      IDS_UNIT_PERCENT, IDS_LENGTH_CENTIMETERS,
                                  IDS_LENGTH_MILLIMETERS, IDS_UNIT_PICAS,   IDS_UNIT_POINTS};

bool IsPageDesignUnit(int unit);
// `value` given in fromUnit, expressed in toUnit; an unknown unit on either side leaves it as is.
float ConvertUnit(float value, int toUnit, int fromUnit);
// A box value in `unit` as points for the designer: not a number or below 0 gives 0, and at most
// the largest page size.
float MarginToPoints(float value, int unit);
// A margin box's text read as a number the way the C runtime reads it (leading blanks, sign,
// digits, decimal point, exponent; the rest ignored; no number gives 0).
float ParseBoxValue(const QString& text);
