/*
 * Filters, cleans, parses and formats the text of number fields without keeping any state.
 * AcceptsChar looks at a single key, so Clean has to check the whole text afterwards, for instance
 * after a paste. The parsers ignore what follows the number, which lets them read text that still
 * carries its unit.
 */
#include "ui/controls/NumberText.h"

#include <climits>
#include <cmath>

namespace NumberText {

bool AcceptsChar(QChar ch, bool ctrlDown, int mode)
{
    if (ctrlDown)
        return true;
    // isDigit also accepts digits of other scripts, which the ASCII test keeps out.
    if (ch.isDigit() && ch.unicode() < 128)
        return true;
    if (ch == QChar(8) || ch == u'-' || ch == u'.')
        return true;
    // A locale decimal comma is a separator wherever a separator may be typed.
    return ch == u',' && mode != kInteger;
}

QString Clean(const QString& text, int mode, QChar unit)
{
    QString t = text;
    // Leading zeros followed by a digit ("007" -> "7"), after an optional sign.
    const int start = t.startsWith(u'-') ? 1 : 0;
    while (t.size() > start + 1 && t.at(start) == u'0' && t.at(start + 1).isDigit())
        t.remove(start, 1);

    bool separatorSeen = false;
    int stop = int(t.size());
    for (int i = 0; i < t.size(); ++i) {
        const QChar ch = t.at(i);
        if (ch.isDigit() && ch.unicode() < 128)
            continue;
        if (ch == u'-' && i == 0)
            continue;
        // The first other character counts as the separator and the next one ends the number: in
        // decimal mode "12.5.3" is cut to "12.5". Integer mode allows none, so "12.5" becomes
        // "12".
        if (!separatorSeen && (mode == kFreeSeparator || (mode == kDecimal && ch != u'-'))) {
            separatorSeen = true;
            continue;
        }
        stop = i;
        break;
    }
    if (!unit.isNull() && stop == int(t.size()) - 1 && t.at(stop) == unit)
        stop = int(t.size()); // the unit the field appended itself
    if (stop == int(t.size()))
        return t;
    QString cut = t.left(stop);
    // Text that is just a minus has already been returned above, so typing can go on; "-x" in
    // integer mode becomes "0".
    if (cut.isEmpty() || cut == QStringLiteral("-"))
        cut = QStringLiteral("0");
    if (!unit.isNull() && !cut.endsWith(unit))
        cut += unit;
    return cut;
}

double Round(double x, int decimals)
{
    const double f = std::pow(10.0, decimals);
    // Works on the magnitude so that halves round away from zero: -2.5 with no decimals gives -3.
    const double r = std::floor(std::fabs(x) * f + 0.5) / f;
    return x < 0 ? -r : r;
}

double ParseDecimal(const QString& text)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(u'-')) {
        negative = true;
        t.remove(0, 1);
    }
    int i = 0;
    QString whole;
    while (i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 128)
        whole += t.at(i++);
    QString fraction;
    if (i < t.size() && !(t.at(i) == u'-')) {
        ++i; // the separator, whatever character the field kept
        while (i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 128)
            fraction += t.at(i++);
    }
    double value = whole.isEmpty() ? 0.0 : whole.toDouble();
    if (!fraction.isEmpty())
        value += (QStringLiteral("0.") + fraction).toDouble();
    // A run of digits too large for a double converts to infinity and counts as zero.
    if (!std::isfinite(value))
        value = 0.0;
    return negative ? -value : value;
}

int ParseInteger(const QString& text)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+'))
        negative = t.at(i++) == u'-';
    long long value = 0;
    for (; i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 128; ++i) {
        value = value * 10 + (t.at(i).unicode() - u'0');
        // Holding the value at INT_MAX + 1 keeps long digit runs from overflowing, and still lets
        // -2147483648 through exactly.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

QString FormatDecimal(double value, bool trim, QChar unit)
{
    QString s = QString::number(value, 'f', 6);
    if (trim && s.contains(u'.')) {
        // 3 is formatted as "3.000000" and loses its zeros, then the dot; 2.5 ends as "2.5".
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    // A negative zero trims down to this.
    if (s == QStringLiteral("-0"))
        s = QStringLiteral("0");
    if (!unit.isNull())
        s += unit;
    return s;
}

QString FormatInteger(int value, QChar unit)
{
    QString s = QString::number(value);
    if (!unit.isNull())
        s += unit;
    return s;
}

} // namespace NumberText
