/*
 * Draws the window text as a link, shortening it at each paint, so a new width or text needs no
 * stored short form. DrawControl hands ElidePath the font it draws with, so the measured and drawn
 * widths agree.
 */
#include "ui/controls/FilePathStatic.h"

#include <QFontMetrics>
#include <QPainter>

CFilePathStatic::CFilePathStatic(QWidget* parent) : CSkinButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

QString CFilePathStatic::ElidePath(const QString& path, const QFont& font, int width)
{
    const QFontMetrics fm(font);
    if (fm.horizontalAdvance(path) <= width)
        return path;
    // Keep the file name whole when it fits, and as much of the start as there is room for.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    // The name keeps its leading slash: "C:\dir\a.txt" gives "\a.txt".
    const QString name = slash >= 0 ? path.mid(slash) : QString();
    const QString ellipsis = QStringLiteral("…");
    const int nameWidth = fm.horizontalAdvance(ellipsis + name);
    // With no folder part, or a name too wide by itself, Qt's own middle elision takes over.
    if (slash <= 0 || nameWidth >= width)
        return fm.elidedText(path, Qt::ElideMiddle, width);
    QString head = path.left(slash);
    // An emptied head still leaves a result that fits, since nameWidth is below width here.
    while (!head.isEmpty() && fm.horizontalAdvance(head) + nameWidth > width)
        head.chop(1);
    return head + ellipsis + name;
}

void CFilePathStatic::DrawControl(QPainter& g, const CRect& rc)
{
    g.fillRect(rc.ToQt(), ToQColor(m_crBack));
    const QString text = GetWindowText();
    if (text.isEmpty())
        return;
    QFont f = font();
    f.setUnderline(IsHovered());
    g.setFont(f);
    g.setPen(ToQColor(RGB(0, 0, 250)));
    g.drawText(rc.ToQt(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ElidePath(text, f, rc.Width()));
}

#include "moc_FilePathStatic.cpp"
