/*
 * Carries Win32-style drawing calls over to a QPainter, which a plain CDC borrows and which
 * CPaintDC and CMemoryDC own. Those two create the painter first and then call Attach, which
 * pushes pen, brush and font into it; text and background colours stay in the DC until DrawText
 * uses them. Without an active painter the drawing calls do nothing, while measuring text still
 * works.
 */
#include "platform/DC.h"

#include "platform/Wnd.h"

#include <QFontMetrics>

void CDC::ApplyState()
{
    if (!IsValid())
        return;
    m_painter->setPen(m_pen);
    m_painter->setBrush(m_brush);
    m_painter->setFont(m_font);
}

void CDC::FillSolidRect(const CRect& rc, COLORREF color)
{
    if (IsValid())
        m_painter->fillRect(rc.ToQt(), ToQColor(color));
}

void CDC::FrameRect(const CRect& rc, COLORREF color, int width)
{
    if (!IsValid() || rc.IsRectEmpty())
        return;
    const QColor c = ToQColor(color);
    m_painter->fillRect(QRect(rc.left, rc.top, rc.Width(), width), c);
    // The strips lie inside rc, whose right and bottom are exclusive: with a bottom of 10 and a
    // width of 1 this one fills row 9.
    m_painter->fillRect(QRect(rc.left, rc.bottom - width, rc.Width(), width), c);
    m_painter->fillRect(QRect(rc.left, rc.top, width, rc.Height()), c);
    m_painter->fillRect(QRect(rc.right - width, rc.top, width, rc.Height()), c);
}

void CDC::Rectangle(const CRect& rc)
{
    // A pen line is centred on its path, so the half-pixel shift puts a 1-pixel outline on whole
    // pixels: 0 to 10 is drawn from 0.5 to 9.5 and covers pixels 0 to 9.
    if (IsValid())
        m_painter->drawRect(QRectF(rc.left + 0.5, rc.top + 0.5, rc.Width() - 1, rc.Height() - 1));
}

void CDC::Ellipse(const CRect& rc)
{
    if (IsValid())
        m_painter->drawEllipse(QRectF(rc.left + 0.5, rc.top + 0.5, rc.Width() - 1, rc.Height() - 1));
}

COLORREF CDC::SetTextColor(COLORREF c)
{
    const COLORREF old = m_textColor;
    m_textColor = c;
    return old;
}

COLORREF CDC::SetBkColor(COLORREF c)
{
    const COLORREF old = m_bkColor;
    m_bkColor = c;
    return old;
}

int CDC::DrawText(const QString& text, CRect* rc, UINT format)
{
    if (!rc)
        return 0;
    const QFontMetrics fm(m_font);
    int flags = 0;
    flags |= (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    // Vertical alignment counts for single-line text only; other text starts at the top.
    if (format & DT_SINGLELINE)
        flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    else
        flags |= Qt::AlignTop;
    if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (!(format & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;

    QString shown = text;
    // Shortened before measuring, so DT_CALCRECT returns the size of the text as it will be drawn.
    if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS))
        shown = fm.elidedText(text, (format & DT_PATH_ELLIPSIS) ? Qt::ElideMiddle : Qt::ElideRight, rc->Width());

    // Comes before the painter check because measuring needs only the font.
    if (format & DT_CALCRECT) {
        const QRect bound =
            (format & DT_SINGLELINE)
                ? fm.boundingRect(shown)
                : fm.boundingRect(QRect(rc->left, rc->top, std::max(1, rc->Width()), 100000), flags, shown);
        rc->right = rc->left + bound.width();
        rc->bottom = rc->top + ((format & DT_SINGLELINE) ? fm.height() : bound.height());
        return rc->Height();
    }
    if (!IsValid())
        return 0;
    QRect bound;
    if (m_bkMode == OPAQUE)
        m_painter->fillRect(rc->ToQt(), ToQColor(m_bkColor));
    // Keeps the font, pen and clip set here from leaking into later drawing.
    m_painter->save();
    m_painter->setFont(m_font);
    m_painter->setPen(ToQColor(m_textColor));
    if (format & DT_NOCLIP)
        m_painter->drawText(rc->ToQt(), flags | Qt::TextDontClip, shown, &bound);
    else {
        // Narrows the clip already in force instead of replacing it.
        m_painter->setClipRect(rc->ToQt(), Qt::IntersectClip);
        m_painter->drawText(rc->ToQt(), flags, shown, &bound);
    }
    m_painter->restore();
    return bound.height();
}

void CDC::DrawImage(const CRect& dest, const QImage& image)
{
    if (IsValid() && !image.isNull())
        m_painter->drawImage(dest.ToQt(), image);
}

void CDC::DrawImage(int x, int y, const QImage& image)
{
    if (IsValid() && !image.isNull())
        m_painter->drawImage(QPoint(x, y), image);
}

CPaintDC::CPaintDC(CWnd* wnd) : m_own(std::make_unique<QPainter>(wnd))
{
    // Must precede Attach, which hands m_font to the painter.
    m_font = wnd->font();
    Attach(m_own.get());
}

CPaintDC::~CPaintDC() = default;

// Sizes are raised to 1 because an empty QImage cannot be painted on.
CMemoryDC::CMemoryDC(int cx, int cy, QImage::Format format) : m_image(std::max(1, cx), std::max(1, cy), format)
{
    m_image.fill(Qt::white);
    m_own = std::make_unique<QPainter>(&m_image);
    Attach(m_own.get());
}

CMemoryDC::~CMemoryDC() { End(); }

void CMemoryDC::End()
{
    // The test lets the destructor call this again after an explicit End.
    if (m_own && m_own->isActive())
        m_own->end();
}
