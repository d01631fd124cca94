#pragma once
// The page object of one page in one page view, as tools, handlers and the selection see it: its
// engine page and text page, the conversion between view pixels and page points, its text
// selection and pointer state. The page view owns the pages (docview/ViewPage.h).

#include "engine/EngineTypes.h"
#include "platform/WinTypes.h"

class CWnd;
class IPdfEngineAnnot;
class IDocServices;

// Page-object state bits (GetFlags/SetFlags).
constexpr int kPageFlagCropped = 0x8; // the crop command set this page's crop box

class IPdfEngineAnnotList;
class IPdfEngineMatrix;
class IPdfEnginePage;
class IPdfEngineTextPage;
class IPdfEngineStructAnalyser;
class QRegion;
class QString;

class CBrxEdtPage {
public:
    virtual ~CBrxEdtPage() = default;

    virtual int IsLoaded() const = 0;
    virtual int GetFlags() const = 0;
    virtual void SetFlags(int flags) = 0;
    // Position in the view's page list; -1 without a view.
    virtual int GetPageIndex() const = 0;
    virtual IPdfEnginePage* GetEnginePage() = 0;
    // Page points to view pixels, for the page's rectangle in the view and the view's rotation.
    virtual void GetDisplayMatrix(IPdfEngineMatrix* matrix) = 0;
    virtual IDocServices* GetDocServices() const = 0;
    virtual void GetSize(float* width, float* height) = 0;
    virtual void GetDeviceRect(CRect* rect, int layoutRect = 0) = 0;
    // The window of the page view showing the page; null without a view.
    virtual CWnd* GetViewWnd() const = 0;

    virtual PdfRectF DeviceToPage(const CRect& rect) = 0;
    virtual PdfPointF DeviceToPage(const CPoint& point) = 0;
    virtual CRect PageToDevice(const PdfRectF& rect) = 0;
    virtual CPoint PageToDevice(const PdfPointF& point) = 0;

    // The page's text, read on first request for a user's action (a press, a drag, a key, a
    // command): the document's recordings are called off for that one read.
    virtual IPdfEngineTextPage* GetTextPage() = 0;
    // The page's text for a paint or the pointer's hover: null, at once, while it was not read yet
    // (it is then read on a worker, and found by the next hover or paint).
    virtual IPdfEngineTextPage* GetTextPageIfReady() = 0;
    virtual void SetTextSelection(int start, int end, int reserved = 0) = 0;
    virtual void GetTextSelection(int* start, int* end) const = 0;
    virtual void ReleaseEngineObjects() = 0;
    virtual int ReloadTextPage() = 0;
    // Regions (view pixels) of the previous and current text selections; 0 when there is nothing to show.
    virtual int GetSelectionRegions(QRegion* previous, QRegion* current) = 0;
    virtual void GetSelectedText(QString* out) = 0;
    // The page's paragraphs as the engine finds them, once read (the page view reads them on a
    // worker when asked to, and again after the page's text was reloaded); never read by this call.
    // Null until then, without an engine page, or when the page cannot be read.
    virtual IPdfEngineStructAnalyser* GetStructAnalyser() { return nullptr; }

    virtual int GetDragPart() const = 0;
    virtual void SetDragPart(int part) = 0;
    // Content edit flags: bit 1 text, bit 2 page objects changed on this page.
    virtual int GetEditFlags() const = 0;
    virtual void SetEditFlags(int flags) = 0;
    virtual void* GetHotPageObject() const = 0;
    virtual void SetHotPageObject(void* object) = 0;
    virtual int ContainsObject(void* object) = 0;
    // Non-zero when the engine object is in the document's selection.
    virtual int IsSelected(void* object) { return ContainsObject(object); }
    // The page's annotation list: one per engine page, kept by the page view, so that selection
    // entries, undo items and drawing see the same annotation objects, also after the page objects
    // were rebuilt or released. Null without a view or engine page.
    virtual IPdfEngineAnnotList* GetAnnotList() = 0;

    // The pop-up window of an annotation's comment in the page view: shown (show 1, made when
    // the annotation has a pop-up annotation) or hidden after its text was written; 0 when there
    // is none.
    virtual int CreateNotePopup(IPdfEngineAnnot* annot, int show) { return 0; }
    // Writes the text of the page view's pop-up windows into their annotations where it differs.
    virtual void SaveNotePopups() {}
    // The annotation's pop-up window takes the annotation's colour again (none: nothing).
    virtual void RefreshNotePopupColor(IPdfEngineAnnot* annot) {}
};
