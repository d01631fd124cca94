/*
 * Draws a small preview of one design source. Update copies the source's settings from the
 * designer and compares them with the last ones; a difference makes MakePicture load the picture
 * again, and a repaint follows either way. OnPaint works from the stored members and does not ask
 * the designer, so a change there shows after the next Update.
 */
#include "pagedesign/SourceThumbnail.h"

#include "engine/PdfPageDesigner.h"
#include "engine/PdfRender.h"

#include <QImageReader>
#include <QPainter>

#include <algorithm>

CSourceThumbnail::CSourceThumbnail(IPdfEnginePageDesigner* designer, int kind, QWidget* parent)
    : CWnd(parent), m_designer(designer), m_kind(kind)
{
}

CSourceThumbnail::~CSourceThumbnail() { m_password.fill('\0'); }

void CSourceThumbnail::Update()
{
    if (!m_designer)
        return;
    const int type = m_designer->GetSourceType(m_kind);
    const QString path = m_designer->GetFileName(m_kind);
    const QByteArray password = m_designer->GetSourcePassword(m_kind);
    const int page = m_designer->GetPageIndex(m_kind);
    float scale = 1, rotation = 0, opacity = 1;
    m_designer->GetAppearance(m_kind, &scale, &rotation, &opacity);
    // Colour and opacity stay out of the comparison below: OnPaint applies them, so a change needs
    // a repaint but no new decoding.
    m_color = m_designer->GetColor(m_kind);
    m_opacity = std::clamp(opacity, 0.0f, 1.0f);
    if (type != m_type || path != m_path || password != m_password || page != m_page || size() != m_size) {
        m_type = type;
        m_path = path;
        m_password.fill('\0');
        m_password = password;
        m_page = page;
        m_size = size();
        MakePicture();
    }
    update();
}

void CSourceThumbnail::MakePicture()
{
    // Cleared first, so an early return or a failed load leaves a blank thumbnail and not the
    // previous source.
    m_picture = QImage();
    const int w = width(), h = height();
    if (m_path.isEmpty() || w <= 0 || h <= 0)
        return;
    // The picture is made in device pixels to stay sharp: a width of 100 at ratio 1.5 asks for
    // 150.
    const qreal ratio = devicePixelRatioF();
    const int pw = int(w * ratio), ph = int(h * ratio);
    if (m_type == kDesignSourcePdf) {
        m_picture = RenderSourcePdfPage(m_path, m_page, m_password, 255, pw, ph);
    } else if (m_type == kDesignSourceImage) {
        // Decoded straight at the thumbnail's size; a damaged or huge file shows nothing.
        QImageReader reader(m_path);
        const QSize full = reader.size();
        // The product is taken in 64 bits, as 50000 x 50000 would overflow an int.
        if (!full.isValid() || qint64(full.width()) * full.height() > kMaxImagePixels)
            return;
        // 4000 x 10 fitted into 100 x 100 gives 100 x 0, which expandedTo raises to 100 x 1.
        reader.setScaledSize(full.scaled(pw, ph, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        m_picture = reader.read();
    }
    if (!m_picture.isNull())
        m_picture.setDevicePixelRatio(ratio);
}

void CSourceThumbnail::OnPaint()
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setOpacity(m_opacity);
    if (!m_picture.isNull()) {
        const QSizeF size = m_picture.deviceIndependentSize();
        painter.drawImage(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), m_picture);
    } else if (m_kind == kDesignBackground && m_type != kDesignSourceImage && m_type != kDesignSourcePdf &&
               m_color >= 0) {
        // A background without a file is its colour (the text colour of other kinds is not).
        painter.fillRect(rect(), QColor((m_color >> 16) & 255, (m_color >> 8) & 255, m_color & 255));
    }
    // The frame is not faded; the half-pixel inset puts its thin line on the centres of the edge
    // pixels.
    painter.setOpacity(1.0);
    painter.setPen(QColor(213, 213, 213));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

#include "moc_SourceThumbnail.cpp"
