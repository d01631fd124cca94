#pragma once
// The texts a drawn file entry shows: its name, its size and its date, and a name shortened to a
// width.

#include <QDateTime>
#include <QString>

class QFont;
class QFontMetrics;
class QWidget;

namespace fileitem {

// The part after the last backslash or slash (when that is not the first character), else the
// whole path.
QString DisplayName(const QString& path);
// "1 KB" below 1,024 bytes (an empty file too), "%.2f KB" below 1 MiB, then "%.2f MB".
QString SizeText(qint64 bytes);
// Month and day of the local modification time, "MM/DD".
QString DateText(const QDateTime& modified);

} // namespace fileitem

// Shortens text to the longest prefix (of at least one character) whose width fits maxWidth;
// a prefix of more than 3 characters ends in "..." in place of its last three. Nothing fits:
// the text stays as it is.
void TruncateWithEllipsis(QString& text, int maxWidth, const QFontMetrics& metrics);
// The size of one line of text in the font on the window; 0, 0 for an empty text or no window.
void MeasureTextInWindow(const QString& text, const QFont& font, const QWidget* window, int* width, int* height);
