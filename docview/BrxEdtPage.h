#pragma once
// The page object of one page in one page view: loads the page's engine objects when first needed, converts
// between view pixels and page points, and keeps the page's text selection and search highlight.

#include "docview/EngineHandles.h"
#include "engine/PdfAnnot.h"
#include "engine/PdfTextPage.h"
#include "platform/WinTypes.h"

#include <QRegion>

class IDocServices;
class IPdfEngineMatrix;
class CBrxEdt_PDFView;
class CDC;

class CBrxEdtPage {
public:
    explicit CBrxEdtPage(IDocServices* doc) : m_doc(doc) {}
    virtual ~CBrxEdtPage();
    CBrxEdtPage(const CBrxEdtPage&) = delete;
    CBrxEdtPage& operator=(const CBrxEdtPage&) = delete;

    virtual int IsLoaded() const { return m_loaded; }
    void SetLoaded(int loaded) { m_loaded = loaded; }
    virtual int GetFlags() const { return m_flags; }
    virtual void SetFlags(int flags) { m_flags = flags; }
    // Position in the view's page list; -1 without a view.
    virtual int GetPageIndex() const;
    virtual IPdfEnginePage* GetEnginePage();
    // Page points to view pixels, for the page's rectangle in the view and the view's rotation.
    virtual void GetDisplayMatrix(IPdfEngineMatrix* matrix);
    virtual IDocServices* GetDocServices() const { return m_doc; }
    virtual void GetSize(float* width, float* height);
    virtual void GetDeviceRect(CRect* rect, int layoutRect = 0);

    PdfRectF DeviceToPage(const CRect& rect);
    PdfPointF DeviceToPage(const CPoint& point);
    CRect PageToDevice(const PdfRectF& rect);
    CPoint PageToDevice(const PdfPointF& point);

    virtual IPdfEngineTextPage* GetTextPage();
    virtual void SetTextSelection(int start, int end, int reserved = 0);
    virtual void GetTextSelection(int* start, int* end) const;
    virtual void ReleaseEngineObjects();
    virtual int ReloadTextPage();
    // Regions (view pixels) of the previous and current text selections; 0 when there is nothing to show.
    virtual int GetSelectionRegions(QRegion* previous, QRegion* current);
    void GetSelectedText(QString* out);

    virtual int GetDragPart() const { return m_dragPart; }
    virtual void SetDragPart(int part) { m_dragPart = part; }
    virtual void* GetHotPageObject() const { return m_hotObject; }
    virtual void SetHotPageObject(void* object) { m_hotObject = object; }
    virtual int ContainsObject(void* object);
    virtual int IsAnnotSelected(void* annot) { return ContainsObject(annot); }
    // Non-zero when the engine object is in the document's selection.
    virtual int IsSelected(void* object) { return ContainsObject(object); }
    // The page's annotation list: one per engine page, kept by the page view, so that selection
    // entries, undo items and drawing see the same annotation objects, also after the page objects
    // were rebuilt or released. Null without a view or engine page.
    virtual IPdfEngineAnnotList* GetAnnotList();
    // Paints the page's annotations in list order (the last on top) over the page contents, those
    // that reach into `clip` (view pixels).
    void DrawAnnots(CDC* dc, const CRect& clip);

    const PdfRectF& GetHighlightRect() const { return m_highlight; }
    void SetHighlightRect(const PdfRectF& rect) { m_highlight = rect; }

    void SetView(CBrxEdt_PDFView* view) { m_view = view; }
    CBrxEdt_PDFView* GetView() const { return m_view; }

private:
    int m_loaded = 0;
    IDocServices* m_doc;
    CBrxEdt_PDFView* m_view = nullptr;
    EngineRef<IPdfEnginePage> m_enginePage;
    EngineRef<IPdfEngineTextPage> m_textPage;
    int m_selStart = -1, m_selEnd = -1;
    int m_prevStart = -1, m_prevEnd = -1;
    int m_flags = 0;
    int m_dragPart = 0;
    void* m_hotObject = nullptr;
    PdfRectF m_highlight;
};
