/*
 * Converts page-design lengths by way of points: each known unit has a factor in points, and
 * margins and box texts come out as finite numbers, with bad input turned into 0 or a limit.
 */
#include "pagedesign/PageDesignUnits.h"

#include "engine/PageDesignSettings.h"
#include "resources/ResourceIds.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

// Points in one unit.
float PointsPerUnit(int unit)
{
    switch (unit) {
    case IDS_LENGTH_CENTIMETERS:
        return 72.0f / 2.54f;
    case IDS_LENGTH_MILLIMETERS:
        return 72.0f / 25.4f;
    case IDS_LENGTH_INCHES:
        return 72.0f;
    case IDS_UNIT_PICAS:
        return 12.0f;
    case IDS_UNIT_POINTS:
        return 1.0f;
    case IDS_UNIT_PERCENT:
        return 100.0f;
    default:
        // 0 marks an unknown unit; IsPageDesignUnit tests for it, which keeps ConvertUnit from
        // dividing by 0.
        return 0.0f;
    }
}

} // namespace

bool IsPageDesignUnit(int unit) { return PointsPerUnit(unit) > 0; }

float ConvertUnit(float value, int toUnit, int fromUnit)
{
    if (toUnit == fromUnit || !IsPageDesignUnit(toUnit) || !IsPageDesignUnit(fromUnit))
        return value;
    // 2.54 cm to inches: 2.54 * 28.35 = 72 points, then 72 / 72 = 1.
    return value * PointsPerUnit(fromUnit) / PointsPerUnit(toUnit);
}

float MarginToPoints(float value, int unit)
{
    // A unit outside the table is read as inches, since ConvertUnit would hand the value back
    // unconverted.
    const float points = ConvertUnit(value, IDS_UNIT_POINTS, IsPageDesignUnit(unit) ? unit : IDS_LENGTH_INCHES);
    if (!std::isfinite(points) || points < 0)
        return std::isinf(points) && points > 0 ? kMaxDesignMargin : 0.0f;
    return std::min(points, kMaxDesignMargin);
}

float ParseBoxValue(const QString& text)
{
    // Always with a '.' whatever the user's locale, as the boxes show it.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return 0.0f;
    const double v = m.captured(0).trimmed().toDouble();
    // The limit lies just under the largest float, about 3.4e38, so the narrowing cannot overflow.
    return std::isfinite(v) && std::abs(v) < 3.0e38 ? float(v) : 0.0f;
}
