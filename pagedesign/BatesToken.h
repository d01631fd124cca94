#pragma once
// The Bates number token the Bates dialog writes into each chosen position text:
// "<<Bates Number#digits#start#prefix#suffix>>", trailing '#' and '>' dropped before the closing
// ">>". The token marks where the number goes; the numbers themselves come from the designer's
// Bates values.

#include <QString>

namespace pagedesign {

struct BatesStart {
    int digits = 4;   // characters of the start text, at least 4
    qint64 value = 0; // the start text read as a number (saturated at the 64-bit limits)
};

// Digit count and value of a start text as typed ("000012" gives 6 and 12, "abc" 4 and 0).
BatesStart ParseBatesStart(const QString& startText);
// The start number as the start edit shows it: decimal, padded with '0' to `digits` characters.
QString BatesStartText(qint64 value, int digits);

QString MakeBatesToken(const QString& prefix, const QString& startText, const QString& suffix);

// Fills the parts the token reaches; the others keep what the caller put in. Returns false when
// the text is not a Bates token.
bool ParseBatesToken(const QString& text, QString* digits, QString* start, QString* prefix, QString* suffix);

} // namespace pagedesign
