#pragma once
// The live preview of the page-design dialogs: one page of the document with the design of one
// kind stamped on a scratch copy of it (the document is never touched), kept in its proportions,
// with dotted margin guides. The copy is made on the window thread and drawn on a worker (a page
// of many paths takes seconds): the last picture stays until the new one is there.

#include "engine/EngineTypes.h"
#include "platform/Wnd.h"

#include <QImage>
#include <memory>

class IPdfEnginePageDesigner;

class CDynamicPreviewWnd : public CWnd {
    Q_OBJECT
public:
    CDynamicPreviewWnd(IPdfEnginePageDesigner* designer, int kind, QWidget* parent = nullptr);
    ~CDynamicPreviewWnd() override;

    void SetPage(int index);
    int GetPage() const { return m_nPage; }
    // The page as the preview draws it (null before its first drawing or when it failed).
    const QImage& GetPicture() const { return m_picture; }
    // Whether a newer picture is being drawn.
    bool IsDrawing() const { return m_drawing != nullptr; }
    // 1 when the shown page is in the kind's page range and odd/even choice.
    int IsPageInRange() const;
    // restamp 0 repaints; 1 stamps the current design again (pages outside the range keep what
    // they show).
    void Refresh(int restamp);
    // Whether the design replaces the kind's marks already on the page (an update) or goes over them.
    void SetReplacesMarks(bool replaces) { m_replaces = replaces; }
    void SetHeaderMarginBox(float left, float right, float top);
    void SetFooterMarginBox(float left, float right, float bottom);

    int m_bApplied = 0;

protected:
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    // The largest picture of the page, in device-independent pixels.
    virtual QSize PictureBounds() const { return QSize(width() - 2, height() - 2); }
    // Where the picture stands: centred in the window.
    QRectF PicturePlace() const;
    // The shown page's visible size in points, read as the picture was drawn: a paint reads no
    // document, a page being recorded would keep it waiting.
    const PdfRectF& VisiblePageSize() const { return m_visible; }

private:
    struct Drawing;
    void Render();
    // Ends the drawing under way, if any, and waits for its worker (it stops at its next step).
    void StopDrawing();
    void Drawn(unsigned id, const QImage& picture);

    IPdfEnginePageDesigner* m_designer;
    int m_kind;
    int m_nPage = -1;
    bool m_stamped = false;
    bool m_replaces = false;
    QImage m_picture;
    std::unique_ptr<Drawing> m_drawing;
    unsigned m_drawings = 0;
    PdfRectF m_visible{};
    float m_headerLeft = 0, m_headerRight = 0, m_headerTop = 0;
    float m_footerLeft = 0, m_footerRight = 0, m_footerBottom = 0;
    bool m_hasHeaderBox = false, m_hasFooterBox = false;
};
