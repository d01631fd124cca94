#pragma once
// The engine viewer: lays the pages of a document out, zooms and scrolls them, and renders them
// progressively into a surface bitmap of the client's size. Rendering runs on worker threads from
// display lists; the viewer itself, and every callback it makes, stays on the user-interface
// thread. The application drives it: RequestRender asks for OnTimer calls until CancelRender.
//
// Client coordinates are pixels of the view's client area; document coordinates are client
// coordinates plus the scroll position. At zoom 1.0 a point is dpi / 72 pixels (the DPI given to
// Init, normally the screen's logical DPI).
//
// Int results: a count, index, size or code where the method's comment says so; Is/Has/Can
// queries answer nonzero for yes; every other call returns 1 when done and 0 when refused or
// failed. Objects a New/Create/Clone/Get...List call returns are the caller's to give back with
// Release; objects a plain Get returns stay their owner's unless the comment says otherwise.

#include "platform/WinTypes.h"
#include <cstdint>
#include <cstring>

class IPdfEngineDocument;
class IPdfEnginePage;
class IPdfEngineBitmap;
class QImage;
class QPoint;
class QRegion;

// Implemented by the application; called by the viewer on the user-interface thread only.
class IPDFViewerCallback {
public:
    // The document to show (the application keeps it).
    virtual IPdfEngineDocument* GetDocument() = 0;
    // The engine page of an index (the application keeps the reference).
    virtual IPdfEnginePage* GetPage(int index) = 0;
    // Called before a page is first shown; nonzero when the page is usable.
    virtual int LoadPage(int index) = 0;
    // The spare slots keep the interface's slot order; the viewer sends nothing through them and
    // hosts answer 0 or ignore them.
    virtual int GetSpareValue() = 0;
    virtual std::uint32_t GetTickCount() = 0;
    virtual void OnSpareNoticeA(int value) = 0;
    virtual void OnSpareNoticeB(int value) = 0;
    // Paints the colour around and between the pages into the surface.
    virtual void FillBackground(IPdfEngineBitmap* bitmap) = 0;
    // Draws over a page once its picture is in the surface (`target` is the surface).
    virtual void DrawPageOverlay(IPdfEngineBitmap* target, int index) = 0;
    // A page came into view (1) or left it (0).
    virtual void OnPageLoaded(int index, int loaded) = 0;
    virtual void OnSpareNoticeC(int value) = 0;
    // The viewer has work: call IPdfEngineViewer::OnTimer until CancelRender.
    virtual void RequestRender() = 0;
    virtual void CancelRender() = 0;
    virtual void OnSpareNoticeD() = 0;
    // The document extent or positions changed: update the scroll bars and repaint.
    virtual void OnLayoutChanged(int value) = 0;
    // Repaint now.
    virtual void OnRedraw(int value) = 0;

protected:
    virtual ~IPDFViewerCallback() = default;
};

// Thirteen values handed to Init. Values not listed are reserved and ignored.
//  [0] 1: render page contents only (the application draws annotations over the surface);
//      0: render annotations too.
//  [3] the starting zoom factor (float bits; 1.0 = 100 %).
//  [8] gap between pages in pixels at 96 dpi; [9] margin around the document. 0 takes the
//      default of the mode (8 and 8 for pages, 16 and 16 for thumbnails).
struct ViewerOptions {
    std::int32_t values[13] = {1, 1, 0, 0x3F800000, 0, 0, 0, 0, 8, 18, 0, 0, 0};

    static ViewerOptions ForZoom(float zoom)
    {
        ViewerOptions o;
        o.SetZoom(zoom);
        return o;
    }
    void SetZoom(float zoom) { std::memcpy(&values[3], &zoom, sizeof zoom); }
    float Zoom() const
    {
        float z;
        std::memcpy(&z, &values[3], sizeof z);
        return z;
    }
};

// Page layout modes (GetPageLayout / SetPageLayout).
enum ViewerLayoutMode : int {
    kViewerSinglePage = 0, // one page at a time
    kViewerContinuous = 1, // every page in one column
    kViewerColumns = 3     // pages side by side; the option is the column count (2 = facing)
};

// Zoom modes (SetZoom / GetFitZoom / GetZoomMode).
enum ViewerZoomMode : int {
    kViewerZoomCustom = 1,
    kViewerZoomActualSize = 2, // factor 1.0
    kViewerZoomFitPage = 3,
    kViewerZoomFitWidth = 4,
    kViewerZoomFitHeight = 5,
    kViewerZoomFitVisible = 7 // the page's drawn content fills the width
};

// RestorePosition kinds.
enum ViewerPositionKind : int {
    kViewerPositionPageTop = 0,  // the page shown as GotoPage shows it
    kViewerPositionPagePoint = 1 // the page point (x, y; origin bottom left) at the client's top left
};

class IPdfEngineViewer {
public:
    virtual void Release() = 0;

    // mode 1 lays the pages out as thumbnails: a grid filling the client width, with a band for
    // the page number below every page.
    virtual void SetCallback(IPDFViewerCallback* callback, int mode) = 0;
    virtual void SetClientSize(int width, int height) = 0;
    // Reads the document through the callback and lays it out; 1 on success.
    virtual int Init(int dpiX, int dpiY, const ViewerOptions& options) = 0;

    // The layout mode (ViewerLayoutMode), with its option in `option` when given.
    virtual int GetPageLayout(int* option) const = 0;
    virtual void SetPageLayout(int mode, int option) = 0;
    // Quarter turns clockwise, 0 .. 3, added to every page's own rotation.
    virtual void SetViewRotation(int rotation) = 0;
    virtual int GetViewRotation() const = 0;

    // Scrolls so the page's top is one page gap below the top of the client (the first page shows
    // the whole margin); thumbnails already in view stay put. flag 0 also scrolls fully left;
    // flag 1 keeps the horizontal position. Every go-to is a step for GoBack.
    virtual void GotoPage(int index, int flag) = 0;
    // Scrolls so the point (x, y) points right and down from the page's top-left corner, as
    // displayed, is at the client's top-left corner; (0, 0) shows the page as GotoPage does.
    virtual void GotoPagePoint(int index, int x, int y) = 0;
    // Restores a saved position (ViewerPositionKind). A zoom > 0 becomes the custom zoom first;
    // an `extra` of 2 .. 7 that names a zoom mode is applied instead.
    virtual void RestorePosition(int index, int kind, float x, float y, float zoom, int extra) = 0;
    virtual int CanGoBack() const = 0;
    virtual void GoBack() = 0;
    virtual int CanGoForward() const = 0;
    virtual void GoForward() = 0;

    // Sets the zoom (ViewerZoomMode; the factor counts for the custom mode only) keeping the page
    // point under the client point (x, y) in place; (-1, -1) keeps the top centre of the client.
    // flag 1 asks for a render.
    virtual void SetZoom(int mode, float factor, int x, int y, int flag) = 0;
    virtual float GetZoom() const = 0;
    virtual int GetZoomMode() const = 0;
    // The zoom factor that a fit mode (3, 4, 5, 7) gives now for the current page.
    virtual float GetFitZoom(int mode) const = 0;

    // Scroll positions are clamped to 0 .. extent - client size. The flag of ScrollBy is kept
    // for callers and has no effect.
    virtual void ScrollBy(int dx, int dy, int flag) = 0;
    virtual int GetScrollX() const = 0;
    virtual int GetScrollY() const = 0;
    virtual void SetScrollX(int x) = 0;
    virtual void SetScrollY(int y) = 0;
    virtual void GetDocExtent(int* width, int* height) const = 0;

    // The page's rectangle: flag 0 in client pixels, 1 in document pixels. 0 and an empty
    // rectangle when the page is not laid out.
    virtual int GetPageRect(int index, CRect* rect, int flag) const = 0;
    // The page's rectangle in client pixels while the page is in view; empty otherwise.
    virtual int GetPageDisplayRect(int index, CRect* rect) const = 0;
    // Thumbnails: the cell of a page (page plus the number band) in client pixels.
    virtual int GetPageRect17(int index, CRect* rect) const = 0;
    virtual int GetColumnCount() const = 0;

    // Repaint from what is rendered, and render what is missing.
    virtual void Refresh() = 0;
    // The document's pages changed (count, sizes or content): everything is read again.
    virtual void ResetPages() = 0;
    // The document was read again from a file that holds the same pages (a save under a new
    // name wrote them): everything is read again as by ResetPages, but while the page count and
    // a page's size are as before, its picture drawn since the page last changed stands in until
    // the page is drawn anew. A page changed since its picture was drawn shows no stand-in.
    virtual void ReloadSamePages() = 0;
    // One page changed (annotations, content, rotation): its picture is rendered again.
    virtual void InvalidatePage(int index) = 0;

    // 1: the view is not shown (its tab is behind another, its pane is closed). Its work on the
    // render threads stops and none starts; it lets go of its recorded pages and keeps only the
    // pictures in view, so a hidden tab takes neither the processors nor much memory from the
    // shown one. 0: it draws again what is missing.
    virtual void SetPaused(int paused) = 0;
    // Takes finished work from the render threads, starts the next and updates the surface.
    // Returns 1 while rendering is still under way.
    virtual int OnTimer() = 0;
    // The view stopped moving: render around the visible pages ahead of need and trim the cache.
    virtual void OnViewSettled() = 0;
    // The surface (client size, owned by the viewer); flag 1 brings it up to date first.
    virtual IPdfEngineBitmap* GetSurface(int flag) = 0;
    // Paints the view straight into a 32-bit picture (the window's buffer), with no surface in
    // between: the background and the page pictures (or their stand-ins) over `area` (client
    // device pixels), the client's top-left landing on `at`. Overlays are the caller's. Once
    // called, the viewer keeps no surface (GetSurface composes one again). 0 when there is nothing
    // to paint.
    virtual int DrawView(QImage& target, QPoint at, const QRegion& area) = 0;
    // 1 when every page in view is drawn at full resolution (or could not be drawn) and the
    // surface shows it. The render timer alone does not tell: it stops while the render threads
    // work and starts again when their results arrive.
    virtual int IsRenderComplete() const = 0;
    // 1 when the page could not be read to be drawn (it shows white until it changes).
    virtual int IsPageUnreadable(int index) const = 0;
    // The part of the client (client pixels) whose picture changed since the last call, so that
    // only that part is painted again; 0 and an empty rectangle when nothing changed.
    virtual int TakeChangedRect(CRect* rect) = 0;

protected:
    virtual ~IPdfEngineViewer() = default;
};

// A new viewer; the caller gives it back with Release.
IPdfEngineViewer* PDSDK_NewViewer();
