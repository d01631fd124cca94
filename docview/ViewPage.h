#pragma once
// The page object the page view keeps for each of its pages: loads the page's engine objects when first
// needed, converts between view pixels and page points, and keeps the page's text selection and search
// highlight.

#include "app/interfaces/BrxEdtPage.h"
#include "docview/ReadAside.h"
#include "docview/TextReadAside.h"
#include "engine/EngineHandles.h"
#include "engine/PdfParagraph.h"
#include "engine/PdfTextPage.h"

#include <QRegion>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CBrxEdt_PDFView;
class CDC;

class CBrxEdtViewPage final : public CBrxEdtPage {
public:
    explicit CBrxEdtViewPage(IDocServices* doc) : m_doc(doc) {}
    ~CBrxEdtViewPage() override;
    CBrxEdtViewPage(const CBrxEdtViewPage&) = delete;
    CBrxEdtViewPage& operator=(const CBrxEdtViewPage&) = delete;

    int CreateNotePopup(IPdfEngineAnnot* annot, int show) override;
    void SaveNotePopups() override;
    void RefreshNotePopupColor(IPdfEngineAnnot* annot) override;

    int IsLoaded() const override { return m_loaded; }
    void SetLoaded(int loaded) { m_loaded = loaded; }
    int GetFlags() const override { return m_flags; }
    void SetFlags(int flags) override { m_flags = flags; }
    // Position in the view's page list; -1 without a view.
    int GetPageIndex() const override;
    IPdfEnginePage* GetEnginePage() override;
    // Page points to view pixels, for the page's rectangle in the view and the view's rotation.
    void GetDisplayMatrix(IPdfEngineMatrix* matrix) override;
    IDocServices* GetDocServices() const override { return m_doc; }
    void GetSize(float* width, float* height) override;
    void GetDeviceRect(CRect* rect, int layoutRect = 0) override;

    PdfRectF DeviceToPage(const CRect& rect) override;
    PdfPointF DeviceToPage(const CPoint& point) override;
    CRect PageToDevice(const PdfRectF& rect) override;
    CPoint PageToDevice(const PdfPointF& point) override;

    IPdfEngineTextPage* GetTextPage() override;
    // Never reads the text itself: not read yet, it is read aside (ReadTextPageAside) and null comes
    // back until it is.
    IPdfEngineTextPage* GetTextPageIfReady() override;
    // Whether the page's text was read (GetTextPage then reads nothing).
    bool IsTextPageRead() const { return m_textRead; }
    // Reads the page's text on a worker unless it is read already; `read` runs on the window thread
    // once it is (at once when it was, or when the page has no text to read), or once the text was let go meanwhile
    // (the page changed: the caller asks again).
    void ReadTextPageAside(std::function<void()> read);
    // A selection counts characters of the text read: letting that text go (ReloadTextPage after a
    // change, ReleaseEngineObjects) drops it, so a command on it never reads the page's text again.
    void SetTextSelection(int start, int end, int reserved = 0) override;
    void GetTextSelection(int* start, int* end) const override;
    void ReleaseEngineObjects() override;
    int ReloadTextPage() override;
    // Regions (view pixels) of the previous and current text selections; 0 when there is nothing to show.
    int GetSelectionRegions(QRegion* previous, QRegion* current) override;
    // Empty while the text is not read.
    void GetSelectedText(QString* out) override;
    // The page's paragraphs as read aside (ReadParagraphsAside); never reads them here (hundreds of
    // milliseconds on a heavy page): null while they are not read, or when the page cannot be read.
    IPdfEngineStructAnalyser* GetStructAnalyser() override { return m_analyser.get(); }
    // Whether the page's paragraphs were read since its text last changed.
    bool IsParagraphsRead() const { return m_analyser || m_paragraphsRead; }
    // Reads the page's paragraphs on a worker unless they are read already; `read` runs on the
    // window thread as ReadTextPageAside's does (a change letting them go meanwhile included).
    void ReadParagraphsAside(std::function<void()> read);

    int GetDragPart() const override { return m_dragPart; }
    void SetDragPart(int part) override { m_dragPart = part; }
    int GetEditFlags() const override { return m_editFlags; }
    void SetEditFlags(int flags) override { m_editFlags = flags; }
    void* GetHotPageObject() const override { return m_hotObject; }
    void SetHotPageObject(void* object) override { m_hotObject = object; }
    int ContainsObject(void* object) override;
    IPdfEngineAnnotList* GetAnnotList() override;
    // Paints the page's annotations in list order (the last on top) over the page contents, those
    // that reach into `clip` (view pixels): types with a handler through it, the rest itself.
    void DrawAnnots(CDC* dc, const CRect& clip);

    const PdfRectF& GetHighlightRect() const { return m_highlight; }
    void SetHighlightRect(const PdfRectF& rect) { m_highlight = rect; }

    void SetView(CBrxEdt_PDFView* view) { m_view = view; }
    CBrxEdt_PDFView* GetView() const { return m_view; }
    CWnd* GetViewWnd() const override;

private:
    int m_loaded = 0;
    IDocServices* m_doc;
    CBrxEdt_PDFView* m_view = nullptr;
    EngineRef<IPdfEnginePage> m_enginePage;
    EngineRef<IPdfEngineTextPage> m_textPage;
    bool m_textRead = false; // m_textPage was prepared (or found unreadable)
    // m_textPage made and prepared (with the document already held, or its recordings called off).
    void ReadTextPage();
    // The text read on a worker, and who waits for it.
    std::unique_ptr<CTextReadAside> m_aside;
    std::vector<std::function<void()>> m_asideWaiting;
    void TakeTextReadAside(EngineRef<IPdfEngineTextPage> text);
    void DropTextReadAside();
    // Expires with the page: a call posted to the window thread checks it before using the page.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>();
    void InvalidatePage(); // the page's whole area in its view
    void DropTextSelection();
    EngineRef<IPdfEngineStructAnalyser> m_analyser;
    bool m_paragraphsRead = false; // read aside, m_analyser null when the page could not be read
    // The paragraphs read on a worker, and who waits for them.
    struct ParagraphsAside {
        EngineRef<IPdfEngineStructAnalyser> analyser;
        std::optional<CReadAside> read; // declared last: stopped and waited for first
    };
    std::unique_ptr<ParagraphsAside> m_paraAside;
    std::vector<std::function<void()>> m_paraWaiting;
    void TakeParagraphsReadAside(bool read);
    void DropParagraphsReadAside();
    int m_selStart = -1, m_selEnd = -1;
    int m_prevStart = -1, m_prevEnd = -1;
    int m_flags = 0;
    int m_dragPart = 0;
    int m_editFlags = 0;
    void* m_hotObject = nullptr;
    PdfRectF m_highlight;
};
