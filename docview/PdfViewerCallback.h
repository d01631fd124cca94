/*
 * Adapts the engine viewer's callback interface to one page view, which answers the document,
 * page, overlay and render requests. OnLayoutChanged and OnRedraw both end in the view's
 * OnViewerLayoutChanged, told apart by its flag: false for a layout change, true for a redraw.
 */
#pragma once
// The page view's side of the engine viewer: documents and pages on request, render timers, frame lines.

#include "engine/PdfEngineViewer.h"

class CBrxEdt_PDFView;

class CPDFViewerCallback : public IPDFViewerCallback {
public:
    explicit CPDFViewerCallback(CBrxEdt_PDFView* view) : m_view(view) {}
    ~CPDFViewerCallback() override = default;

    IPdfEngineDocument* GetDocument() override;
    IPdfEnginePage* GetPage(int index) override;
    int LoadPage(int index) override;
    int GetSpareValue() override { return 0; }
    std::uint32_t GetTickCount() override;
    void OnSpareNoticeA(int) override {}
    void OnSpareNoticeB(int) override {}
    void FillBackground(IPdfEngineBitmap* bitmap) override;
    void DrawPageOverlay(IPdfEngineBitmap* target, int index) override;
    void OnPageLoaded(int index, int loaded) override;
    void OnSpareNoticeC(int) override {}
    void RequestRender() override;
    void CancelRender() override;
    void OnSpareNoticeD() override {}
    void OnLayoutChanged(int) override;
    void OnRedraw(int) override;

private:
    // Not owned; it must be non-null and outlive the calls made through this object.
    CBrxEdt_PDFView* m_view;
};
