/*
 * Turns a file's path, byte count and time into the short strings an entry draws, and shortens or
 * measures a line of text in a given font.
 */
#include "home/FileItemText.h"

#include <QFontMetrics>
#include <QWidget>

namespace fileitem {

QString DisplayName(const QString& path)
{
    const int cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return cut > 0 ? path.mid(cut + 1) : path;
}

QString SizeText(qint64 bytes)
{
    if (bytes >= 1048576)
        return QString::asprintf("%.2f MB", double(float(bytes) / 1048576.0f));
    // Rounding stays within the chosen unit, so 1048575 bytes read "1024.00 KB", not "1.00 MB".
    if (bytes >= 1024)
        return QString::asprintf("%.2f KB", double(float(bytes) / 1024.0f));
    return QStringLiteral("1 KB");
}

QString DateText(const QDateTime& modified)
{
    const QDate d = modified.toLocalTime().date();
    return QString::asprintf("%.2d/%.2d", d.month(), d.day());
}

} // namespace fileitem

void TruncateWithEllipsis(QString& text, int maxWidth, const QFontMetrics& metrics)
{
    // Starts one character short of the full text, which is never measured here, so call this only
    // for a text that is too wide. With n = 10 the result is 7 characters and "...".
    for (int n = int(text.size()) - 1; n >= 1; --n) {
        const QString prefix = text.left(n);
        if (metrics.horizontalAdvance(prefix) <= maxWidth) {
            text = n > 3 ? prefix.left(n - 3) + QStringLiteral("...") : prefix;
            return;
        }
    }
}

void MeasureTextInWindow(const QString& text, const QFont& font, const QWidget* window, int* width, int* height)
{
    *width = *height = 0;
    if (text.isEmpty() || !window)
        return;
    const QRect r =
        QFontMetrics(font, const_cast<QWidget*>(window)).boundingRect(QRect(0, 0, 0, 0), Qt::TextSingleLine, text);
    *width = r.width();
    *height = r.height();
}
