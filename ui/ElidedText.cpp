#include "ui/ElidedText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

bool DrawWrappedElidedText(QPainter& p, const QRect& box, const QFont& font, const QString& text)
{
    if (box.width() <= 0 || box.height() <= 0 || text.isEmpty())
        return text.isEmpty();
    const QFontMetrics fm(font);
    const int lineHeight = fm.lineSpacing();
    const int maxLines = std::max(1, box.height() / lineHeight);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    bool complete = true;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        if (int(lines.size()) == maxLines - 1) {
            // The last line that fits takes the rest of the text, cut with an ellipsis.
            const QString rest = text.mid(line.textStart());
            const QString shown = fm.elidedText(rest, Qt::ElideRight, box.width());
            complete = shown == rest;
            lines << shown;
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    p.save();
    p.setFont(font);
    p.setClipRect(box);
    for (int i = 0; i < int(lines.size()); ++i)
        p.drawText(QRect(box.left(), box.top() + i * lineHeight, box.width(), lineHeight),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, lines[i]);
    p.restore();
    return complete;
}

QString FitNameInMessage(const QString& format, const QString& name, const QFont& font, int width, int height,
                         int* needed)
{
    const QFontMetrics fm(font);
    const auto with = [&](int nameWidth) {
        QString text = format;
        if (const int at = text.indexOf(QLatin1String("%s")); at >= 0)
            text.replace(at, 2,
                         nameWidth >= fm.horizontalAdvance(name) ? name
                                                                 : fm.elidedText(name, Qt::ElideMiddle, nameWidth));
        return text;
    };
    const auto heightOf = [&](const QString& text) {
        return fm.boundingRect(QRect(0, 0, std::max(width, 1), 100000), Qt::TextWordWrap, text).height();
    };
    // A name wider than the box would break anywhere: it is never given more than a line.
    const int full = std::min(fm.horizontalAdvance(name), std::max(width, 1));
    const int shortest = std::min(full, std::max(width / 3, fm.horizontalAdvance(QStringLiteral("\u2026")) * 4));
    // When even the shortest name leaves the message too high, the box will grow to what that
    // takes, and the name may then have all of that room.
    int room = std::max(height, heightOf(with(shortest)));
    // The widest name that leaves the message within the room.
    int low = shortest, high = full;
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (heightOf(with(mid)) <= room)
            low = mid;
        else
            high = mid - 1;
    }
    const QString text = with(low);
    if (needed)
        *needed = heightOf(text);
    return text;
}
