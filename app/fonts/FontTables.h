#pragma once
// Fixed tables of the font manager: the 14 standard PDF fonts and their aliases, the names CJK
// PDF producers use for the faces they embed, family substitutes, and the default faces per
// character set and code page.

#include <QString>
#include <QStringList>

namespace FontTables {

constexpr int kStandardFontCount = 14;

// "Courier" ... "ZapfDingbats" for 0..13; empty otherwise.
QString StandardFontName(int number);

// The standard font number of a PDF font name in the alias table (ignoring case); -1 when the
// table has no row for it.
int LookupStandardAlias(const QString& pdfName);
// Every alias name, in table order.
const QStringList& StandardAliasNames();

// Installed face for a CJK PDF font name (ignoring case); empty when the table has no row.
QString LookupCjkFace(const QString& pdfName);

// Substitute family for a family name (when it equals or contains a known key); empty if none.
QString FamilySubstitute(const QString& family);

// True for the character sets of Chinese, Japanese and Korean.
bool IsCjkCharset(int charset);

// The character set a code page prefers (0 when it has no particular one).
int CharsetForCodePage(int codePage);

// The face a character set or code page asks for, and installable stand-ins for it in order of
// preference (open fonts Debian packages carry).
QString DefaultFaceForCharset(int charset);
QString DefaultFaceForCodePage(int codePage);
QStringList FallbackFacesForCharset(int charset);

} // namespace FontTables
