#pragma once
// The tokens of header and footer texts: "<<" + pattern + ">>", expanded page by page when a
// design is stamped. Unknown patterns stay as they are typed.

#include <QString>
#include <QStringList>

#include <vector>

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

// The pages a design goes on: start..end (0-based, -1 = open, clamped to the document), and of
// those the odd or the even page numbers only when exactly one of the two is chosen.
std::vector<int> PagesOfRange(int pageCount, int start, int end, int odd, int even);

// The Bates number of the page at `place` (0-based) among the stamped pages: prefix, start +
// place padded with zeros to `digits` characters (a longer number stays whole), suffix. Empty
// when the number would leave the 64-bit range.
QString BatesNumberText(int digits, qint64 start, qint64 place, const QString& prefix, const QString& suffix);

} // namespace pagedesign
