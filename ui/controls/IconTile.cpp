/*
 * Paints a flat tile with an icon at the left, an optional picture at the right, and a title above
 * a description between them. SetContent stores all four and asks for a repaint. DrawControl
 * places the pictures first, because their widths set the limits of the text.
 */
#include "ui/controls/IconTile.h"

#include "ui/controls/SkinFonts.h"
#include "ui/controls/SkinIcons.h"

#include <QFontMetrics>
#include <QPainter>

CBrxEdtIconTile::CBrxEdtIconTile(QWidget* parent)
    : CSkinButton(parent), m_titleFont(SkinFont(QStringLiteral("Segoe UI"), 28, 700)),
      m_descriptionFont(SkinFont(QStringLiteral("Segoe UI"), 22, 700))
{
    setFocusPolicy(Qt::NoFocus);
}

void CBrxEdtIconTile::SetContent(const QImage& icon, const QImage& rightPicture, const QString& title,
                                 const QString& description)
{
    m_icon = icon;
    m_right = rightPicture;
    m_strTitle = title;
    m_strDescription = description;
    Invalidate();
}

void CBrxEdtIconTile::DrawControl(QPainter& g, const CRect& rc)
{
    // The disabled colour wins over hover.
    g.fillRect(rc.ToQt(), ToQColor(!IsWindowEnabled() ? m_crDisabled : IsHovered() ? m_crHover : m_crNormal));
    int textLeft = rc.left + 10;
    if (!m_icon.isNull()) {
        const QSize s = PictureSize(m_icon);
        g.drawImage(QRect(QPoint(rc.left + 10, rc.top + (rc.Height() - s.height()) / 2), s), m_icon);
        // A 48-pixel icon in a tile starting at 0 puts the text at 70; without an icon it starts
        // at 10.
        textLeft = rc.left + 10 + s.width() + 12;
    }
    int textRight = rc.right - 8;
    if (m_bShowRight && !m_right.isNull()) {
        const QSize s = PictureSize(m_right);
        g.drawImage(QRect(QPoint(rc.right - 8 - s.width(), rc.top + (rc.Height() - s.height()) / 2), s), m_right);
        // In a 300-pixel tile a 24-pixel picture covers 268 to 292, and the text ends at 260.
        textRight -= s.width() + 8;
    }
    const int titleHeight = QFontMetrics(m_titleFont).height();
    const int descriptionHeight = QFontMetrics(m_descriptionFont).height();
    // Centres both lines as one block: heights of 30 and 24 with the gap of 6 make 60, so a
    // 100-pixel tile starts the title at 20.
    const int top = rc.top + (rc.Height() - (titleHeight + descriptionHeight + 6)) / 2;
    g.setFont(m_titleFont);
    g.setPen(ToQColor(RGB(51, 51, 51)));
    g.drawText(QRect(textLeft, top, textRight - textLeft, titleHeight),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_strTitle);
    g.setFont(m_descriptionFont);
    g.setPen(ToQColor(RGB(153, 153, 153)));
    g.drawText(QRect(textLeft, top + titleHeight + 6, textRight - textLeft, descriptionHeight),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_strDescription);
}

#include "moc_IconTile.cpp"
