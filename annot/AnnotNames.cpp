/*
 * Small helpers for annotation names, PDF date strings and the angle of a vector; they share no
 * state.
 */
#include "annot/AnnotNames.h"

#include "app/PdfDate.h"

#include <QUuid>

#include <algorithm>
#include <cmath>

QString NewAnnotName() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); }

QByteArray FormatPdfDateNow() { return CPdfDate().ToPdfString().toLatin1(); }

// "D:20240305143007+01'00'" gives "2024-03-05 14:30:07": the prefix is skipped and the zone offset
// is neither read nor applied. Missing fields stay 0, so "D:2024" gives "2024-00-00 00:00:00" and
// empty text gives zeros throughout.
QString ParsePdfDateString(const QByteArray& text)
{
    int fields[6] = {0, 0, 0, 0, 0, 0};
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto isDigit = [&](qsizetype k) { return text[k] >= '0' && text[k] <= '9'; };
    while (i < n && !isDigit(i))
        ++i;
    // The year: up to four digits in a row.
    int digits = 0;
    while (i < n && digits < 4 && isDigit(i)) {
        fields[0] = fields[0] * 10 + (text[i] - '0');
        ++i;
        ++digits;
    }
    // Month to second: two digits each, anything between them skipped.
    for (int f = 1; digits == 4 && f < 6 && i < n; ++f) {
        digits = 0;
        int value = 0;
        while (i < n && digits < 2) {
            if (isDigit(i)) {
                value = value * 10 + (text[i] - '0');
                ++digits;
            }
            ++i;
        }
        fields[f] = value;
        if (digits == 2)
            digits = 4; // go on
    }
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", fields[0], fields[1], fields[2], fields[3], fields[4],
                             fields[5]);
}

// The angle is in radians from 0 to pi and carries no sign: (0, 1) and (0, -1) both give about
// 1.571.
float VectorAngleToXAxis(const float v[2])
{
    const double length = std::hypot(double(v[0]), double(v[1]));
    // Written as a negation so that a NaN length also returns 0.
    if (!(length > 0))
        return 0;
    // Rounding could push the ratio just past 1, where acos gives NaN, hence the clamp.
    return float(std::acos(std::clamp(double(v[0]) / length, -1.0, 1.0)));
}
