#pragma once
// Text rules of the number field: typing filter, clean-up of pasted or typed text, parsing,
// rounding and formatting. Locale-independent: "." and "," are both decimal separators.

#include <QString>

#include <optional>

namespace NumberText {

enum Mode { kInteger = 0, kDecimal = 2, kFreeSeparator = 3 };

// Whether a typed character reaches the field (Ctrl down lets everything through).
bool AcceptsChar(QChar ch, bool ctrlDown, int mode);

// Text after the change filter: leading zeros before a digit removed, the text cut before the
// first character that cannot belong to a number of this mode ("0" when nothing is left), and
// the unit appended when the text was cut and does not end with it. Unchanged text comes back
// as it is.
QString Clean(const QString& text, int mode, QChar unit);

// Rounds half away from zero to `decimals` places.
double Round(double x, int decimals);

// Decimal value of a text: an optional leading "-", the whole part, and the fraction after the
// first separator (any non-digit). Trailing unit and junk are ignored. Empty text reads as 0.
double ParseDecimal(const QString& text);

// Integer value of a text (leading sign and digits), saturated to the int range.
int ParseInteger(const QString& text);

// A decimal value written with six decimals, trailing zeros (and a bare ".") dropped when trim
// is set, then the unit.
QString FormatDecimal(double value, bool trim, QChar unit);
QString FormatInteger(int value, QChar unit);

} // namespace NumberText
