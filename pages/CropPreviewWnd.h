#pragma once
// The crop dialog's preview: one page fitted into the window with the proposed crop box over it.
// The box's corners, edge middles or the whole box are dragged with the mouse; on release the box
// goes back to the dialog as four margins in points.

#include "engine/EngineHandles.h"
#include "engine/EngineTypes.h"
#include "platform/Wnd.h"

#include <QImage>
#include <QTransform>

#include <functional>

class IPdfEnginePage;

class CCropPreviewWnd : public CWnd {
    Q_OBJECT
public:
    using MarginsHandler = std::function<void(float top, float bottom, float left, float right)>;

    explicit CCropPreviewWnd(CWnd* parent);
    ~CCropPreviewWnd() override;

    // The page shown (a reference is kept); null shows an empty frame.
    void SetPage(IPdfEnginePage* page);
    // Margins in points, inward from the media box in the page's own unrotated space.
    void SetMargins(float top, float bottom, float left, float right);
    void SetMarginsHandler(MarginsHandler handler) { m_onMargins = std::move(handler); }

    // For the dialog and tests: where the page and the box lie in client pixels.
    CRect PageRect() const { return m_pageRect; }
    CRect CropBoxRect() const { return m_crop; }
    // Handles in the order: top-left, top, top-right, right, bottom-right, bottom, bottom-left, left.
    void GetCropHandleRects(CRect rects[8]) const;

protected:
    void OnPaint() override;
    // Draws the page into m_bitmap unless a worker holds the document (then asks for a paint later).
    void DrawPageBitmap();
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;

private:
    void LayoutPageRect(int cx, int cy);
    void UpdateCropBox();
    int HitZone(CPoint pt) const;
    void SetZoneCursor(int zone);
    void DragTo(CPoint pt);
    void ReportMargins();

    EngineRef<IPdfEnginePage> m_page;
    PdfRectF m_media;
    int m_rotation = 0;
    QTransform m_toPixels; // page points to client pixels
    QImage m_bitmap;       // the page at the page rectangle's size; made on the first paint
    CRect m_pageRect;
    CRect m_crop;
    CRect m_pressCrop;
    CPoint m_press;
    bool m_dragging = false;
    int m_zone = -1;
    float m_top = 0, m_bottom = 0, m_left = 0, m_right = 0;
    MarginsHandler m_onMargins;
};
