#pragma once
// The tokens of header and footer texts: "<<" + pattern + ">>", expanded page by page when a
// design is stamped. Unknown patterns stay as they are typed.

#include <QString>
#include <QStringList>

namespace pagedesign {

// The 21 date patterns, index 0 .. 20.
const QStringList& DateFormats();
// The page-number patterns, index 0 .. 5; index 5 is the Bates number's keyword.
const QStringList& PageNumberFormats();

struct TokenContext {
    int pageIndex = 0; // 0-based index of the stamped page
    int pageCount = 1; // pages of the document
    int startPage = 0; // added to the page number
    int year = 2000, month = 1, day = 1;
};

// A date pattern applied to a date ("m/d/yy" on 2026-03-07 gives "3/7/26").
QString FormatDate(const QString& pattern, int year, int month, int day);
// The text with every known token replaced.
QString ExpandTokens(const QString& text, const TokenContext& context);
// The token text the dialog inserts for a pattern index (clamped): "<<pattern>> ".
QString MakeToken(int index, bool isDate);

} // namespace pagedesign
