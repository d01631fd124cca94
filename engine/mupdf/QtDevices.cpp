#include "engine/PdfDevices.h"

#include "engine/PdfBitmap.h"
#include "platform/DC.h"
#include <QPainter>
#include <QPainterPath>
#include <memory>

namespace {

QColor FromArgb(std::uint32_t argb)
{
    return QColor((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, (argb >> 24) & 0xFF);
}

QPainterPath PathOf(const PdfPathPoint* points, int count, bool close)
{
    QPainterPath path;
    bool open = false;
    for (int i = 0; i < count; ++i) {
        const PdfPathPoint& p = points[i];
        if (p.kind == kPdfPathMoveTo || !open) {
            if (open && close)
                path.closeSubpath();
            path.moveTo(p.x, p.y);
            open = true;
        } else {
            path.lineTo(p.x, p.y);
        }
    }
    if (open && close)
        path.closeSubpath();
    return path;
}

class QtWindowsDevice final : public IPdfEngineWindowsDevice {
public:
    void Release() override { delete this; }
    int Attach(CDC* dc, int x, int y, int mode) override
    {
        return AttachPainter(dc ? dc->GetPainter() : nullptr, x, y, mode);
    }
    int AttachPainter(QPainter* painter, int x, int y, int mode) override
    {
        m_painter = painter;
        m_origin = QPointF(x, y);
        m_smooth = mode != 0;
        return painter ? 1 : 0;
    }
    void DrawBitmap(const IPdfEngineBitmap* bitmap, int x, int y, int flags) override
    {
        if (!m_painter || !bitmap)
            return;
        if (flags & kPdfDrawMultiply) {
            m_painter->save();
            m_painter->setCompositionMode(QPainter::CompositionMode_Multiply);
        }
        m_painter->drawImage(m_origin + QPointF(x, y), bitmap->Image());
        if (flags & kPdfDrawMultiply)
            m_painter->restore();
    }
    void DrawLine(float x1, float y1, float x2, float y2, std::uint32_t argb, float width, int) override
    {
        if (!m_painter)
            return;
        m_painter->save();
        m_painter->setRenderHint(QPainter::Antialiasing, m_smooth);
        m_painter->setPen(QPen(FromArgb(argb), width > 0 ? width : 1.f, Qt::SolidLine, Qt::FlatCap));
        m_painter->drawLine(m_origin + QPointF(x1, y1), m_origin + QPointF(x2, y2));
        m_painter->restore();
    }
    void DrawShape(const PdfPathPoint* points, int count, float width, std::uint32_t stroke, std::uint32_t fill,
                   int closeFigures) override
    {
        if (!m_painter || !points || count <= 0)
            return;
        const QPainterPath path = PathOf(points, count, closeFigures != 0).translated(m_origin);
        m_painter->save();
        m_painter->setRenderHint(QPainter::Antialiasing, m_smooth);
        if (fill >> 24)
            m_painter->fillPath(path, FromArgb(fill));
        if (stroke >> 24)
            m_painter->strokePath(path, QPen(FromArgb(stroke), width > 0 ? width : 1.f));
        m_painter->restore();
    }

private:
    QPainter* m_painter = nullptr;
    QPointF m_origin;
    bool m_smooth = true;
};

class QtRasterDevice final : public IPdfEngineRasterDevice {
public:
    void Release() override { delete this; }
    int Attach(IPdfEngineBitmap* target) override
    {
        m_target = target;
        return target ? 1 : 0;
    }
    void DrawBitmap(const IPdfEngineBitmap* bitmap, int x, int y, int) override
    {
        if (!m_target || !bitmap)
            return;
        QPainter painter(&m_target->Image());
        painter.drawImage(QPoint(x, y), bitmap->Image());
    }
    void DrawLine(float x1, float y1, float x2, float y2, std::uint32_t argb, int, int) override
    {
        if (!m_target)
            return;
        QPainter painter(&m_target->Image());
        painter.setPen(QPen(FromArgb(argb), 1));
        painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    }

private:
    IPdfEngineBitmap* m_target = nullptr;
};

} // namespace

IPdfEngineWindowsDevice* PDSDK_CreateWindowsDevice() { return new QtWindowsDevice; }
IPdfEngineRasterDevice* PDSDK_CreateRasterDevice() { return new QtRasterDevice; }
