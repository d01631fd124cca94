/*
 * Lays out and paints a tile whose background follows its selected and hover state. Arrange places
 * title and description for a given rectangle, and both DrawControl and DescriptionFits use it, so
 * the fit check measures the layout that is painted. The icon's width sets where the text starts,
 * through TextLeft. Setters store their value and ask for a repaint.
 */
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

// Keeps the pointers, not copies, so both fonts must live as long as the tile uses them. Null
// selects the widget's own font.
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
    // Setting the same state again costs no repaint.
    if (m_bSelected == selected)
        return;
    m_bSelected = selected;
    Invalidate();
}

void CBrxEdtTextStatic::OnMouseMove(UINT flags, CPoint pt)
{
    CSkinButton::OnMouseMove(flags, pt);
    // Moves come in a stream; only the first one after entering needs a repaint.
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

// Text starts 12 pixels in, or 2 pixels after the icon: a picture 24 wide gives 12 + 24 + 2 = 38.
// DrawControl puts the icon at the same 12.
int CBrxEdtTextStatic::TextLeft() const { return m_icon.isNull() ? 12 : 12 + PictureSize(m_icon).width() + 2; }

// With no title set, the window text stands in.
QString CBrxEdtTextStatic::Title() const { return m_strTitle.isEmpty() ? GetWindowText() : m_strTitle; }

QFont CBrxEdtTextStatic::TitleFont() const { return m_pTitleFont ? *m_pTitleFont : font(); }

QFont CBrxEdtTextStatic::DescriptionFont() const { return m_pDescriptionFont ? *m_pDescriptionFont : font(); }

bool CBrxEdtTextStatic::TitleFits() const
{
    const QFontMetrics fm(TitleFont());
    // The same width Arrange gives the title: a tile 200 wide with a 24-pixel icon leaves 200 - 8
    // - 38 = 154.
    return fm.horizontalAdvance(Title()) <= width() - 8 - TextLeft();
}

CBrxEdtTextStatic::Layout CBrxEdtTextStatic::Arrange(const CRect& rc) const
{
    const int x = TextLeft(), w = rc.right - 8 - x;
    Layout layout;
    if (m_strDescription.isEmpty()) {
        // The box stops 8 pixels above the bottom, so a title on its own is centred 4 pixels above
        // the middle of the tile.
        layout.title = QRect(x, rc.top, w, rc.bottom - 8 - rc.top);
        return layout;
    }
    // A description that takes one line sits at the foot of the tile under the centred title; a
    // longer one wraps, and title and description are then centred together.
    const QFontMetrics fm(DescriptionFont());
    // The height of 10000 is just room to wrap in; the result tells how tall the text becomes at
    // width w.
    const QRect wrapped = fm.boundingRect(QRect(0, 0, w, 10000), Qt::AlignLeft | Qt::TextWordWrap, m_strDescription);
    if (wrapped.height() <= fm.height()) {
        layout.title = QRect(x, rc.top, w, rc.Height());
        layout.description = QRect(x, rc.top + rc.Height() / 2, w, rc.Height() / 2);
        layout.descriptionFlags = Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine;
        return layout;
    }
    const int titleHeight = QFontMetrics(TitleFont()).height();
    // In a tile 100 high, a title of 20 and a description of 40 start at 20, with the description
    // from 40 to 80. Text taller than the tile makes top fall above rc.top, which DescriptionFits
    // reports as not fitting.
    const int top = rc.top + (rc.Height() - titleHeight - wrapped.height()) / 2;
    layout.title = QRect(x, top, w, titleHeight);
    layout.description = QRect(x, top + titleHeight, w, wrapped.height());
    layout.descriptionFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    return layout;
}

bool CBrxEdtTextStatic::DescriptionFits() const
{
    if (m_strDescription.isEmpty())
        return true;
    const CRect rc(0, 0, width(), height());
    const Layout layout = Arrange(rc);
    const QRect needed =
        QFontMetrics(DescriptionFont()).boundingRect(layout.description, layout.descriptionFlags, m_strDescription);
    // The title is checked too, because centring a tall block pushes it out at the top. Testing
    // against the description's own box also catches a single word wider than the text column.
    return layout.title.top() >= rc.top && rc.ToQt().contains(needed) && layout.description.contains(needed);
}

void CBrxEdtTextStatic::DrawControl(QPainter& g, const CRect& rc)
{
    // Fills the square first so that the background colour shows outside the rounded corners.
    g.fillRect(rc.ToQt(), ToQColor(m_crBack));
    // Selection takes precedence over hover, so a selected tile does not change under the pointer.
    const COLORREF tile = m_bSelected ? m_crSelected : m_bHover ? m_crHover : m_crTile;
    FillRoundRegion(g, rc, 6, tile);
    if (!m_icon.isNull()) {
        const QSize s = PictureSize(m_icon);
        g.drawImage(QRect(QPoint(12, rc.top + (rc.Height() - s.height()) / 2), s), m_icon);
    }
    const Layout layout = Arrange(rc);
    const QFont titleFont = TitleFont();
    g.setFont(titleFont);
    g.setPen(ToQColor(RGB(96, 96, 96)));
    // A title too long for the tile ends in an ellipsis rather than a cut letter.
    g.drawText(layout.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetrics(titleFont).elidedText(Title(), Qt::ElideRight, layout.title.width()));
    if (!m_strDescription.isEmpty()) {
        g.setFont(DescriptionFont());
        g.setPen(ToQColor(RGB(168, 168, 168)));
        g.drawText(layout.description, layout.descriptionFlags, m_strDescription);
    }
}

#include "moc_TextStatic.cpp"
