/*
 * Turns a square skin icon about the centre of the control: the timer started in the constructor
 * advances the angle and asks for a repaint, and DrawControl draws the icon at that angle.
 */
#include "ui/controls/LoadingAnim.h"

#include "ui/controls/SkinIcons.h"

#include <QPainter>

CBrxEdtLoadingAnim::CBrxEdtLoadingAnim(int kind, QWidget* parent) : CSkinControl(parent), m_nKind(kind)
{
    m_strIconPath = SkinPath(kind == kLoading ? QStringLiteral("ProgressCtrl/Loading.pdf")
                                              : QStringLiteral("ProgressCtrl/Converting.pdf"));
    SetTimer(kTimerId, kTickMs);
}

void CBrxEdtLoadingAnim::OnTimer(UINT_PTR)
{
    // Wraps from 350 to 0, so a full turn takes 36 ticks.
    m_nAngle = (m_nAngle + 10) % 360;
    Invalidate();
}

void CBrxEdtLoadingAnim::DrawControl(QPainter& g, const CRect& rc)
{
    g.fillRect(rc.ToQt(), Qt::white);
    const int side = std::min(rc.Width(), rc.Height());
    if (side <= 0)
        return;
    // The rendered icon is kept between ticks and made again when the control's smaller side
    // changes.
    if (m_icon.isNull() || PictureSize(m_icon) != QSize(side, side))
        m_icon = RenderSkinIcon(m_strIconPath, 0, side, side);
    const QPointF centre = rc.ToQtF().center();
    g.save();
    g.setRenderHint(QPainter::SmoothPixmapTransform, true);
    g.translate(centre);
    g.rotate(m_nAngle);
    if (!m_icon.isNull()) {
        g.drawImage(QRectF(-side / 2.0, -side / 2.0, side, side), m_icon);
    } else {
        // Without the skin a ring of fading dots turns in place of the picture.
        const qreal r = side * 0.35, dot = std::max(2.0, side * 0.09);
        // Eight dots 45 degrees apart, their alpha rising from 60 to 60 + 7 * 24 = 228.
        for (int i = 0; i < 8; ++i) {
            g.setPen(Qt::NoPen);
            g.setBrush(QColor(148, 64, 255, 60 + i * 24));
            g.drawEllipse(QPointF(0, -r), dot, dot);
            g.rotate(45);
        }
    }
    g.restore();
}

#include "moc_LoadingAnim.cpp"
