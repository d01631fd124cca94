#include "ui/controls/TextStatic.h"

#include "ui/controls/SkinIcons.h"
#include "ui/controls/SkinPaint.h"

#include <QFontMetrics>
#include <QPainter>

CBrxEdtTextStatic::CBrxEdtTextStatic(QWidget* parent) : CSkinButton(parent) {}

void CBrxEdtTextStatic::SetColors(COLORREF background, COLORREF normal, COLORREF hover, COLORREF selected,
                                  COLORREF fifth)
{
    m_crBack = background;
    m_crTile = normal;
    m_crHover = hover;
    m_crSelected = selected;
    m_crFifth = fifth;
    Invalidate();
}

void CBrxEdtTextStatic::SetTexts(const QString& title, const QString& description)
{
    m_strTitle = title;
    m_strDescription = description;
    Invalidate();
}

void CBrxEdtTextStatic::SetFonts(const QFont* title, const QFont* description)
{
    m_pTitleFont = title;
    m_pDescriptionFont = description;
    Invalidate();
}

void CBrxEdtTextStatic::SetIcon(const QString& path) { SetIconImage(RenderSkinIcon(path, 0, 24, 24)); }

void CBrxEdtTextStatic::SetIconImage(const QImage& icon)
{
    m_icon = icon;
    Invalidate();
}

void CBrxEdtTextStatic::SetSelected(int selected)
{
    if (m_bSelected == selected)
        return;
    m_bSelected = selected;
    Invalidate();
}

void CBrxEdtTextStatic::OnMouseMove(UINT flags, CPoint pt)
{
    CSkinButton::OnMouseMove(flags, pt);
    if (!m_bHover) {
        m_bHover = 1;
        Invalidate();
    }
}

void CBrxEdtTextStatic::OnMouseLeave()
{
    CSkinButton::OnMouseLeave();
    m_bHover = 0;
    Invalidate();
}

int CBrxEdtTextStatic::TextLeft() const { return m_icon.isNull() ? 12 : 12 + PictureSize(m_icon).width() + 2; }

QString CBrxEdtTextStatic::Title() const { return m_strTitle.isEmpty() ? GetWindowText() : m_strTitle; }

bool CBrxEdtTextStatic::TitleFits() const
{
    const QFontMetrics fm(m_pTitleFont ? *m_pTitleFont : font());
    return fm.horizontalAdvance(Title()) <= width() - 8 - TextLeft();
}

void CBrxEdtTextStatic::DrawControl(QPainter& g, const CRect& rc)
{
    g.fillRect(rc.ToQt(), ToQColor(m_crBack));
    const COLORREF tile = m_bSelected ? m_crSelected : m_bHover ? m_crHover : m_crTile;
    FillRoundRegion(g, rc, 6, tile);
    const int x = TextLeft();
    if (!m_icon.isNull()) {
        const QSize s = PictureSize(m_icon);
        g.drawImage(QRect(QPoint(12, rc.top + (rc.Height() - s.height()) / 2), s), m_icon);
    }
    const QFont titleFont = m_pTitleFont ? *m_pTitleFont : font();
    g.setFont(titleFont);
    g.setPen(ToQColor(RGB(96, 96, 96)));
    const int titleBottom = m_strDescription.isEmpty() ? rc.bottom - 8 : rc.bottom;
    // A title too long for the tile ends in an ellipsis rather than a cut letter.
    const QRect titleBox(x, rc.top, rc.right - 8 - x, titleBottom - rc.top);
    g.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetrics(titleFont).elidedText(Title(), Qt::ElideRight, titleBox.width()));
    if (!m_strDescription.isEmpty()) {
        g.setFont(m_pDescriptionFont ? *m_pDescriptionFont : font());
        g.setPen(ToQColor(RGB(168, 168, 168)));
        g.drawText(QRect(x, rc.top + rc.Height() / 2, rc.right - 8 - x, rc.Height() / 2),
                   Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, m_strDescription);
    }
}
