/*
 * Builds and takes apart the text token that marks a Bates number's place, and converts the start
 * number between typed text and value. Fields are separated by '#', and empty ones at the end are
 * left out when writing, so the parser treats missing prefix and suffix fields as empty.
 */
#include "pagedesign/BatesToken.h"

#include <limits>

namespace pagedesign {

namespace {
const QString kMarker = QStringLiteral("Bates Number#");

// The part of `rest` up to the next '#' (advancing past it), or up to the first '>' when no '#'
// follows (then `last` is set).
QString NextField(QString* rest, bool* last)
{
    // From "1#A#B>>" this returns "1" and leaves "A#B>>"; from "B>>" it returns "B", sets `last`
    // and leaves `rest` alone.
    const int hash = int(rest->indexOf(QChar('#')));
    if (hash >= 0) {
        const QString field = rest->left(hash);
        *rest = rest->mid(hash + 1);
        return field;
    }
    *last = true;
    const int close = int(rest->indexOf(QChar('>')));
    return close >= 0 ? rest->left(close) : *rest;
}
} // namespace

BatesStart ParseBatesStart(const QString& startText)
{
    BatesStart result;
    // The whole text counts, including blanks and a sign: "-12345" gives 6, while "-5" gives the
    // minimum of 4.
    result.digits = std::max(4, int(startText.size()));
    int i = 0;
    while (i < startText.size() && (startText[i] == ' ' || startText[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < startText.size() && (startText[i] == '+' || startText[i] == '-'))
        negative = startText[i++] == '-';
    qint64 value = 0;
    // isDigit also accepts digits of other scripts. The limit of 128 keeps to ASCII, so
    // subtracting '0' gives 0 to 9.
    for (; i < startText.size() && startText[i].isDigit() && startText[i].unicode() < 128; ++i) {
        const int digit = startText[i].unicode() - '0';
        // Tested before multiplying, since signed overflow is undefined. Saturating at the maximum
        // also keeps the negation below in range.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10) {
            value = std::numeric_limits<qint64>::max();
            break;
        }
        value = value * 10 + digit;
    }
    result.value = negative ? -value : value;
    return result;
}

QString BatesStartText(qint64 value, int digits)
{
    QString text = QString::number(value);
    if (text.size() < digits)
        text.prepend(QString(digits - text.size(), QChar('0')));
    return text;
}

QString MakeBatesToken(const QString& prefix, const QString& startText, const QString& suffix)
{
    const BatesStart start = ParseBatesStart(startText);
    // Prefix and suffix go in through one arg call, so a "%4" typed in the prefix is not replaced
    // by the suffix.
    QString token =
        QStringLiteral("<<Bates Number#%1#%2#%3#%4>>").arg(start.digits).arg(start.value).arg(prefix, suffix);
    int end = int(token.size());
    // With both texts empty, "<<Bates Number#4#1##>>" is cut back to "<<Bates Number#4#1" and then
    // closed again.
    while (end > 0 && (token[end - 1] == '#' || token[end - 1] == '>'))
        --end;
    token.truncate(end);
    return token + QStringLiteral(">>");
}

bool ParseBatesToken(const QString& text, QString* digits, QString* start, QString* prefix, QString* suffix)
{
    const int at = int(text.indexOf(kMarker));
    if (text.isEmpty() || at < 0)
        return false;
    QString rest = text.mid(at + kMarker.size());
    const int hash = int(rest.indexOf(QChar('#')));
    // The digit count must be followed by '#'; without it the outputs are left untouched.
    if (hash < 0)
        return false;
    *digits = rest.left(hash);
    rest = rest.mid(hash + 1);
    bool last = false;
    *start = NextField(&rest, &last);
    // The token ended after the start number: "<<Bates Number#4#1>>" yields 4, 1 and two empty
    // texts.
    if (last) {
        prefix->clear();
        suffix->clear();
        return true;
    }
    *prefix = NextField(&rest, &last);
    if (last) {
        suffix->clear();
        return true;
    }
    const int close = int(rest.indexOf(QChar('>')));
    *suffix = close >= 0 ? rest.left(close) : rest;
    return true;
}

} // namespace pagedesign
