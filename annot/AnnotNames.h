#pragma once
// Small helpers every creator of an annotation uses: a unique name, PDF dates, vector angles.

#include <QByteArray>
#include <QString>

// A fresh unique annotation name: a UUID in its 36-character lower-case form.
QString NewAnnotName();
// The local time now as PDF date text, "D:YYYYMMDDHHmmSS+HH'mm'".
QByteArray FormatPdfDateNow();
// The display form "YYYY-MM-DD HH:MM:SS" of PDF date text; fields the text lacks are 0.
QString ParsePdfDateString(const QByteArray& pdfDate);
// The angle between the vector (v[0], v[1]) and the x axis, 0 to pi; 0 for the null vector.
float VectorAngleToXAxis(const float v[2]);
