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
