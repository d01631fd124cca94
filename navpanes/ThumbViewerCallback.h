/*
 * Forwards the engine viewer's calls to the thumbnails view, which supplies the document and
 * pages, draws overlays and handles render requests and layout changes. The spare notices are
 * ignored.
 */
#pragma once
// The thumbnails view's side of the engine viewer.

#include "engine/PdfEngineViewer.h"

class CBrxEdt_NavPageThumbnView;

class CThumbViewerCallback : public IPDFViewerCallback {
public:
    explicit CThumbViewerCallback(CBrxEdt_NavPageThumbnView* view) : m_view(view) {}
    ~CThumbViewerCallback() override = default;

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
    // Not owned, and used without a null check, so the view must exist for as long as the viewer
    // can call back.
    CBrxEdt_NavPageThumbnView* m_view;
};
