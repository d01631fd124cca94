/*
 * Shows a turning picture with a text in the middle. The setters only store paths and text;
 * painting renders the pictures when they are missing or have the wrong size. A timer advances the
 * angle and invalidates the control, and each paint turns the same rendered picture by that angle.
 */
#include "ui/controls/CircleProgress.h"

#include "ui/controls/SkinIcons.h"
#include "ui/controls/SkinPaint.h"

#include <QPainter>

CCircleProgressStatic::CCircleProgressStatic(QWidget* parent) : CSkinControl(parent) {}

CCircleProgressStatic::~CCircleProgressStatic() { StopAnimation(); }

void CCircleProgressStatic::SetIcon(const QString& path)
{
    m_strIconPath = path;
    // Dropping the rendered picture makes the next paint render the new path.
    m_spinner = QImage();
}

void CCircleProgressStatic::SetBackgroundIcon(const QString& path)
{
    m_strBackgroundPath = path;
    m_background = QImage();
}

void CCircleProgressStatic::RenderPictures(int side)
{
    const QSize size(side, side);
    // A picture is rendered again only when its size differs from the control's. With an empty
    // path, one given through SetIconImage is kept at its own size.
    if (!m_strIconPath.isEmpty() && PictureSize(m_spinner) != size)
        m_spinner = RenderSkinIcon(m_strIconPath, 0, side, side);
    if (!m_strBackgroundPath.isEmpty() && PictureSize(m_background) != size)
        m_background = RenderSkinIcon(m_strBackgroundPath, 0, side, side);
}

void CCircleProgressStatic::SetText(const QString& text)
{
    // No repaint is requested here; the text appears with the next paint, such as the one a timer
    // tick causes.
    if (m_strText != text)
        m_strText = text;
}

void CCircleProgressStatic::StartAnimation()
{
    // A second start leaves the running timer alone.
    if (!HasTimer(kTimerId))
        SetTimer(kTimerId, kFrameMs);
}

void CCircleProgressStatic::StopAnimation() { KillTimer(kTimerId); }

bool CCircleProgressStatic::IsAnimating() const { return HasTimer(kTimerId); }

void CCircleProgressStatic::OnTimer(UINT_PTR)
{
    // 5 degrees every 30 ms makes a full turn in 72 ticks, about 2.2 seconds.
    m_nAngle = (m_nAngle + 5) % 360;
    Invalidate();
}

void CCircleProgressStatic::DrawControl(QPainter& g, const CRect& rc)
{
    g.fillRect(rc.ToQt(), ToQColor(RGB(240, 240, 240)));
    // The shorter side sets the picture size, and at least 1 keeps a collapsed control from asking
    // for an empty picture.
    RenderPictures(std::max(1, std::min(rc.Width(), rc.Height())));
    const QPointF centre = rc.ToQtF().center();
    if (!m_background.isNull()) {
        const QSize s = PictureSize(m_background);
        g.drawImage(QRectF(centre.x() - s.width() / 2.0, centre.y() - s.height() / 2.0, s.width(), s.height()),
                    m_background);
    }
    if (!m_spinner.isNull()) {
        const QSize s = PictureSize(m_spinner);
        g.save();
        g.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // With the origin moved to the centre, the picture turns about its own middle. The save
        // and restore around this keep the rotation and the multiply mode away from the text.
        g.translate(centre);
        g.rotate(m_nAngle);
        // The picture is rendered on white: multiplying drops the white square as it turns.
        g.setCompositionMode(QPainter::CompositionMode_Multiply);
        g.drawImage(QRectF(-s.width() / 2.0, -s.height() / 2.0, s.width(), s.height()), m_spinner);
        g.restore();
    }
    if (!m_strText.isEmpty()) {
        // Without a font of its own the control uses its window's: the text never vanishes.
        g.setFont(m_pFont ? *m_pFont : font());
        g.setPen(ToQColor(m_crText));
        g.drawText(rc.ToQt(), Qt::AlignCenter | Qt::TextSingleLine, m_strText);
    }
}

#include "moc_CircleProgress.cpp"
