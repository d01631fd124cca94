#include "docview/ViewPage.h"

#include "docview/PageViewInput.h"

#include "app/AppServices.h"
#include "app/interfaces/IDocServices.h"
#include "docview/PdfView.h"
#include "engine/PdfDevices.h"
#include "engine/PdfDocument.h"
#include "engine/PdfMatrix.h"
#include "platform/Rounding.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cmath>
#include <utility>

namespace {

EngineRef<IPdfEngineMatrix> NewIdentity() { return EngineRef<IPdfEngineMatrix>(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0)); }

} // namespace

CBrxEdtViewPage::~CBrxEdtViewPage() { ReleaseEngineObjects(); }

int CBrxEdtViewPage::GetPageIndex() const { return m_view ? m_view->IndexOfPage(this) : -1; }

IPdfEnginePage* CBrxEdtViewPage::GetEnginePage()
{
    if (!m_enginePage) {
        const int index = GetPageIndex();
        IPdfEngineDocument* doc = m_doc ? m_doc->GetEngineDocument() : nullptr;
        if (doc && index >= 0)
            m_enginePage.reset(doc->GetPage(index));
    }
    return m_enginePage.get();
}

void CBrxEdtViewPage::GetDisplayMatrix(IPdfEngineMatrix* matrix)
{
    if (!matrix || !m_view)
        return;
    m_view->GetPageMatrix(GetPageIndex(), matrix, m_view->GetViewRotation());
}

void CBrxEdtViewPage::GetSize(float* width, float* height)
{
    IPdfEnginePage* page = GetEnginePage();
    *width = page ? page->GetWidth() : 0;
    *height = page ? page->GetHeight() : 0;
}

void CBrxEdtViewPage::GetDeviceRect(CRect* rect, int layoutRect)
{
    *rect = CRect();
    if (m_view)
        m_view->GetPageDeviceRect(this, rect, layoutRect);
}

PdfRectF CBrxEdtViewPage::DeviceToPage(const CRect& rect)
{
    auto display = NewIdentity();
    auto inverse = NewIdentity();
    GetDisplayMatrix(display.get());
    inverse->SetInverse(display.get());
    PdfRectF r{float(rect.left), float(rect.bottom), float(rect.right), float(rect.top)};
    inverse->TransformRect(&r);
    return r;
}

PdfPointF CBrxEdtViewPage::DeviceToPage(const CPoint& point)
{
    auto display = NewIdentity();
    auto inverse = NewIdentity();
    GetDisplayMatrix(display.get());
    inverse->SetInverse(display.get());
    PdfPointF p{float(point.x), float(point.y)};
    inverse->TransformPoint(&p.x, &p.y);
    return p;
}

CRect CBrxEdtViewPage::PageToDevice(const PdfRectF& rect)
{
    auto display = NewIdentity();
    GetDisplayMatrix(display.get());
    PdfRectF r = rect;
    display->TransformRect(&r);
    CRect out(RoundToInt(r.left), RoundToInt(r.top), RoundToInt(r.right), RoundToInt(r.bottom));
    // TransformRect gives bottom <= top in its own sense; in pixels y grows downwards.
    out.NormalizeRect();
    return out;
}

CPoint CBrxEdtViewPage::PageToDevice(const PdfPointF& point)
{
    auto display = NewIdentity();
    GetDisplayMatrix(display.get());
    float x = point.x, y = point.y;
    display->TransformPoint(&x, &y);
    return CPoint(RoundToInt(x), RoundToInt(y));
}

void CBrxEdtViewPage::ReadTextPage()
{
    if (!m_textPage)
        if (IPdfEnginePage* page = GetEnginePage())
            m_textPage.reset(page->GetTextPage());
    if (m_textPage)
        m_textPage->Prepare();
    m_textRead = m_textPage != nullptr;
}

IPdfEngineTextPage* CBrxEdtViewPage::GetTextPage()
{
    if (!m_textRead) {
        // Once per page until its text changes: a recording of the page gives the document back
        // for the read and starts again after it.
        IPdfEngineDocument* doc = m_doc ? m_doc->GetEngineDocument() : nullptr;
        const RecordingsCalledOff off(doc);
        ReadTextPage();
    }
    return m_textPage.get();
}

void CBrxEdtViewPage::ReadTextPageAside(std::function<void()> read)
{
    if (m_textRead || !GetEnginePage()) {
        read();
        return;
    }
    m_asideWaiting.push_back(std::move(read));
    if (!m_aside)
        m_aside = std::make_unique<CTextReadAside>(
            GetEnginePage(), [this](EngineRef<IPdfEngineTextPage> text) { TakeTextReadAside(std::move(text)); });
}

void CBrxEdtViewPage::TakeTextReadAside(EngineRef<IPdfEngineTextPage> text)
{
    m_aside.reset();
    if (!m_textRead) {
        m_textPage = std::move(text);
        m_textRead = m_textPage != nullptr;
    }
    for (auto& read : std::exchange(m_asideWaiting, {}))
        read();
}

void CBrxEdtViewPage::DropTextReadAside()
{
    m_aside.reset();
    // Whoever waited asks again, after the change that let the text go.
    for (auto& read : std::exchange(m_asideWaiting, {}))
        QMetaObject::invokeMethod(qApp, std::move(read), Qt::QueuedConnection);
}

IPdfEngineTextPage* CBrxEdtViewPage::GetTextPageIfReady()
{
    if (m_textRead)
        return m_textPage.get();
    // Not read here even when the document is free: a heavy page's text takes hundreds of
    // milliseconds, too long for a hover or a paint. It is read aside; the next hover finds it,
    // and a selection shown meanwhile without its text is painted again once it is there.
    if (!m_aside && GetEnginePage())
        ReadTextPageAside([this, alive = std::weak_ptr<int>(m_lifetime)] {
            if (!alive.expired() && m_textRead && (m_selStart != -1 || m_selEnd != -1))
                InvalidatePage();
        });
    return m_textRead ? m_textPage.get() : nullptr;
}

void CBrxEdtViewPage::DropTextSelection()
{
    const bool shown = m_selStart != -1 || m_selEnd != -1 || m_prevStart != -1 || m_prevEnd != -1;
    m_selStart = m_selEnd = m_prevStart = m_prevEnd = -1;
    if (shown && m_loaded)
        InvalidatePage();
}

int CBrxEdtViewPage::ReloadTextPage()
{
    // The page's text changed: its text and paragraphs are read again when next asked for, not
    // here, so that a change to a page of thousands of objects does not also wait for its text.
    // The selection counted characters of the text let go of: kept, it would show and copy other
    // characters once an edit before it moved them, so it goes with that text.
    DropTextSelection();
    DropTextReadAside();
    DropParagraphsReadAside();
    m_textPage.reset();
    m_textRead = false;
    m_analyser.reset();
    m_paragraphsRead = false;
    return GetEnginePage() ? 1 : 0;
}

void CBrxEdtViewPage::ReleaseEngineObjects()
{
    DropTextSelection();
    DropTextReadAside();
    DropParagraphsReadAside();
    m_analyser.reset();
    m_paragraphsRead = false;
    m_textPage.reset();
    m_textRead = false;
    m_enginePage.reset();
}

void CBrxEdtViewPage::ReadParagraphsAside(std::function<void()> read)
{
    IPdfEnginePage* page = GetEnginePage();
    if (IsParagraphsRead() || !page) {
        read();
        return;
    }
    m_paraWaiting.push_back(std::move(read));
    if (m_paraAside)
        return;
    auto aside = std::make_unique<ParagraphsAside>();
    aside->analyser.reset(PDSDK_CreateLogicalStructAnalyser());
    IPdfEngineStructAnalyser* analyser = aside->analyser.get();
    if (!analyser) {
        TakeParagraphsReadAside(false);
        return;
    }
    // The worker reads through the engine page this page holds: ReleaseEngineObjects stops it
    // before letting the page go.
    aside->read.emplace(
        [analyser, page](const std::atomic<int>* stop) { return analyser->AnalyseAside(page, stop) != 0; },
        [this](bool analysed) { TakeParagraphsReadAside(analysed); });
    m_paraAside = std::move(aside);
}

void CBrxEdtViewPage::TakeParagraphsReadAside(bool read)
{
    EngineRef<IPdfEngineStructAnalyser> analyser;
    if (m_paraAside) {
        m_paraAside->read.reset();
        analyser = std::move(m_paraAside->analyser);
        m_paraAside.reset();
    }
    if (!IsParagraphsRead()) {
        if (read)
            m_analyser = std::move(analyser);
        m_paragraphsRead = true;
    }
    for (auto& waiting : std::exchange(m_paraWaiting, {}))
        waiting();
}

void CBrxEdtViewPage::DropParagraphsReadAside()
{
    m_paraAside.reset();
    for (auto& waiting : std::exchange(m_paraWaiting, {}))
        QMetaObject::invokeMethod(qApp, std::move(waiting), Qt::QueuedConnection);
}

void CBrxEdtViewPage::InvalidatePage()
{
    if (!m_view)
        return;
    CRect area;
    GetDeviceRect(&area, 0);
    m_view->InvalidateRegion(QRegion(area.ToQt()));
}

void CBrxEdtViewPage::GetTextSelection(int* start, int* end) const
{
    *start = m_selStart;
    *end = m_selEnd;
}

void CBrxEdtViewPage::SetTextSelection(int start, int end, int)
{
    m_prevStart = m_selStart;
    m_prevEnd = m_selEnd;
    if (start == -1 && end == -1) {
        if (m_selStart == -1 && m_selEnd == -1)
            return;
        if (!m_loaded)
            m_prevStart = m_prevEnd = -1;
        m_selStart = m_selEnd = -1;
    } else {
        m_selStart = start;
        m_selEnd = end;
    }
    if (!m_loaded || !m_view)
        return;
    QRegion previous, current;
    if (!GetSelectionRegions(&previous, &current)) {
        // The page's text is not at hand without waiting: the whole page is painted again.
        if (!GetTextPageIfReady())
            InvalidatePage();
        return;
    }
    if (previous.isEmpty() && current.isEmpty())
        return;
    if (m_selStart == -1 && m_selEnd == -1) {
        m_prevStart = m_prevEnd = -1;
        m_view->InvalidateRegion(previous);
    } else {
        m_view->InvalidateRegion(previous.xored(current));
    }
}

int CBrxEdtViewPage::GetSelectionRegions(QRegion* previous, QRegion* current)
{
    if (m_prevStart == -1 && m_prevEnd == -1 && m_selStart == -1 && m_selEnd == -1)
        return 0; // nothing to show: the page's text is not needed
    // Asked by the paint: never waits for a worker that holds the document.
    IPdfEngineTextPage* text = GetTextPageIfReady();
    if (!text)
        return 0;
    auto build = [&](int s, int e, QRegion* out) {
        *out = QRegion();
        if (s < 0 || e < 0)
            return;
        const int count = text->GetRangeRectCount(std::min(s, e), std::max(s, e));
        for (int i = 0; i < count; ++i) {
            PdfRectF r;
            if (text->GetRangeRect(i, &r))
                *out += PageToDevice(r).ToQt();
        }
    };
    build(m_prevStart, m_prevEnd, previous);
    build(m_selStart, m_selEnd, current);
    return 1;
}

void CBrxEdtViewPage::GetSelectedText(QString* out)
{
    // Never read here: a selection is made on the text read, and goes when that text is let go.
    IPdfEngineTextPage* text = m_selStart >= 0 && m_selEnd >= 0 && m_textRead ? m_textPage.get() : nullptr;
    if (text)
        out->append(text->GetText(std::min(m_selStart, m_selEnd), std::max(m_selStart, m_selEnd)));
}

IPdfEngineAnnotList* CBrxEdtViewPage::GetAnnotList()
{
    return m_view ? m_view->AnnotListFor(GetEnginePage()) : nullptr;
}

void CBrxEdtViewPage::DrawAnnots(CDC* dc, const CRect& clip)
{
    // A worker recording or reading a heavy page holds the document, for seconds on a page of half
    // a million paths: the annotations, each read through the document, are painted again once it
    // is free, and the window does not wait for it. Held, it is read at once by every annotation
    // and handler drawn below (the page itself too, when the page directory does not know it), and
    // no recording takes it in between.
    const DocumentHeldIfFree held(m_doc ? m_doc->GetEngineDocument() : nullptr);
    if (!held) {
        CRect area;
        GetDeviceRect(&area, 0);
        if (m_view && area.IntersectRect(area, clip))
            m_view->RepaintAnnotsLater(area);
        return;
    }
    IPdfEngineAnnotList* list = GetAnnotList();
    IPdfEnginePage* page = GetEnginePage();
    if (!list || !page)
        return;
    const int count = list->GetCount();
    if (count == 0)
        return;
    auto matrix = NewIdentity();
    GetDisplayMatrix(matrix.get());
    EngineRef<IPdfEngineWindowsDevice> device(PDSDK_CreateWindowsDevice());
    if (!matrix || !device || !device->Attach(dc, 0, 0, 2))
        return;
    // Line ends, icons and thick borders may reach a little beyond the rectangle.
    constexpr int kSlack = 16;
    IAppServices* services = GetAppServices();
    const PdfRenderOptions options{0, 0xFFFFFF, 0, 1};
    for (int i = 0; i < count; ++i) {
        IPdfEngineAnnot* annot = list->GetAt(i);
        PdfRectF r;
        if (!annot || annot->GetType() == kPdfAnnotPopup || !annot->GetRect(&r))
            continue;
        CRect area = PageToDevice(r);
        area.InflateRect(kSlack, kSlack);
        CRect visible;
        if (!visible.IntersectRect(area, clip))
            continue;
        // Types with a handler are drawn by it, with their selection marks.
        if (CAnnotHandler* handler = services ? services->FindAnnotHandlerByType(annot->GetType()) : nullptr)
            handler->DrawSelection(annot, this, dc);
        else
            annot->DrawToDevice(page, device.get(), matrix.get(), 0, options);
    }
}

int CBrxEdtViewPage::ContainsObject(void* object) { return m_doc ? m_doc->ContainsObject(object) : 0; }
CWnd* CBrxEdtViewPage::GetViewWnd() const { return m_view; }

int CBrxEdtViewPage::CreateNotePopup(IPdfEngineAnnot* annot, int show)
{
    INotePopups* popups = NotePopupsOf(m_view);
    return popups ? popups->Show(this, annot, show) : 0;
}

void CBrxEdtViewPage::SaveNotePopups()
{
    if (INotePopups* popups = NotePopupsOf(m_view))
        popups->SaveAll();
}

void CBrxEdtViewPage::RefreshNotePopupColor(IPdfEngineAnnot* annot)
{
    if (INotePopups* popups = NotePopupsOf(m_view))
        popups->RefreshColour(annot);
}
