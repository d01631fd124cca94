#include "docview/selecttext/SelectTextTool.h"

#include "app/AppServices.h"
#include "app/Language.h"
#include "app/interfaces/IDocServices.h"
#include "docview/Clipboard.h"
#include "docview/HostViewCommands.h"
#include "docview/PDFViewSite.h"
#include "docview/PdfView.h"
#include "docview/ViewPage.h"
#include "docview/selecttext/SelTextPane.h"
#include "docview/selecttext/TextSelectionText.h"
#include "engine/PdfDocument.h"
#include "engine/PdfParagraph.h"
#include "engine/PdfTextPage.h"
#include "platform/Menu.h"
#include "platform/MenuStates.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "resources/ResourceIds.h"

#include <QRegion>

#include <algorithm>
#include <map>

namespace {

// Tolerances (points) of the character hit tests.
constexpr float kPressTolerance = 4.0f;
constexpr float kDragTolerance = 1.0f;
constexpr float kHoverTolerance = 10.0f;
constexpr float kWordTolerance = 12.0f;
// Back from a paragraph's character to the text page's; a sentence stays on its character's line.
constexpr float kParagraphTolerance = 8.0f;
constexpr float kSentenceToleranceY = 0.0f;

// The page's text as read. This tool never reads it on the window thread (seconds on a heavy page):
// a gesture waits for it read aside (Wait), and a selection is dropped with the text it counts, so a
// command on one finds it read.
IPdfEngineTextPage* TextOf(CBrxEdtPage* page) { return page ? page->GetTextPageIfReady() : nullptr; }

int CharAt(CBrxEdtPage* page, CPoint pt, float tolerance)
{
    IPdfEngineTextPage* text = TextOf(page);
    if (!text)
        return -1;
    return text->GetCharIndexAtPos(page->DeviceToPage(pt), tolerance, tolerance);
}

// The text-page character drawn where a paragraph's character is: hit-tested at the middle of the
// character's box, which lies on that glyph alone (its left edge touches the character before).
int TextIndexOfParagraphChar(CBrxEdtPage* page, IPdfEngineParagraph* para, int index, float toleranceX,
                             float toleranceY)
{
    PdfPointF box[4];
    if (!para->GetRangeQuad(index, index + 1, 0, box))
        return -1;
    const PdfPointF middle{(box[0].x + box[2].x) / 2, (box[0].y + box[2].y) / 2};
    IPdfEngineTextPage* text = TextOf(page);
    return text ? text->GetCharIndexAtPos(middle, toleranceX, toleranceY) : -1;
}

// The paragraph character the point lies on. The paragraph answers with a caret position, the
// character after the point when it lies on the right half of a character, up to the end of the
// paragraph; the character it lies on is then the one before.
int ParagraphCharAt(IPdfEngineParagraph* para, const PdfPointF& p)
{
    const int caret = para->GetCharIndexAt(p.x, p.y);
    const int count = para->GetCharCount();
    if (caret < 0 || count <= 0)
        return -1;
    PdfPointF box[4];
    if (caret > 0 && para->GetRangeQuad(caret - 1, caret, 0, box)) {
        // Inside the (convex) box when on the same side of its four edges.
        int sides = 0;
        for (int i = 0; i < 4; ++i) {
            const PdfPointF& a = box[i];
            const PdfPointF& b = box[(i + 1) % 4];
            const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
            sides += cross > 0 ? 1 : (cross < 0 ? -1 : 0);
        }
        if (sides == 4 || sides == -4)
            return caret - 1;
    }
    return std::min(caret, count - 1);
}

// A double click with Ctrl or Shift selects a sentence or a paragraph, from the page's paragraphs.
bool NeedsParagraphs(bool doubleClick, UINT flags) { return doubleClick && (flags & (MK_CONTROL | MK_SHIFT)); }

bool HasRange(CBrxEdtPage* page, int* start = nullptr, int* end = nullptr)
{
    int s = -1, e = -1;
    page->GetTextSelection(&s, &e);
    if (start)
        *start = s;
    if (end)
        *end = e;
    return s >= 0 && e >= 0;
}

} // namespace

const char* MarkupToolOfCommand(UINT commandId)
{
    switch (commandId) {
    case ID_SELECTION_HIGHLIGHT:
    case ID_SELECTION_NOTE: // a highlight with its comment
        return "Highlight";
    case ID_SELECTION_UNDERLINE:
        return "Underline";
    case ID_SELECTION_STRIKEOUT:
        return "StrikeOut";
    case ID_SELECTION_SQUIGGLY:
        return "Squiggly";
    case ID_SELECTION_LINK:
        return "RectLink";
    default:
        return nullptr;
    }
}

bool IsSelectionCommandAvailable(UINT commandId, IAppServices* host)
{
    switch (commandId) {
    case ID_EDIT_CLEAR_ALL:
    case ID_EDIT_COPY:
    case ID_EDIT_SELECT_ALL:
    case ID_SELECTION_BOOKMARK: // through the navigation panel's bookmarks
        return true;
    default: {
        const char* markup = MarkupToolOfCommand(commandId);
        return markup && host && host->FindToolByName(markup);
    }
    }
}

CSelectTextTool::~CSelectTextTool() { CloseSelectionBar(); }

void CSelectTextTool::Release()
{
    CloseSelectionBar();
    delete this;
}

int CSelectTextTool::Activate(int flag)
{
    SetTextCursor(nullptr, Qt::ArrowCursor);
    return 1;
}

void CSelectTextTool::Deactivate(IPDFTool* next)
{
    CloseSelectionBar();
    DropWaiting();
    if (IDocServices* doc = m_host ? m_host->GetActiveDocument() : nullptr) {
        const int count = doc->GetPageCount();
        for (int i = 0; i < count; ++i)
            if (CBrxEdtPage* page = doc->GetPage(i); page && HasRange(page))
                page->SetTextSelection(-1, -1, 1);
    }
    m_anchor = m_committedEnd = m_dragEnd = -1;
    m_dragging = false;
    m_dragStartPage = m_lastPage = nullptr;
}

void CSelectTextTool::CloseSelectionBar()
{
    // The bar may be closing from inside one of its own button clicks: it goes once that returns.
    if (m_bar) {
        m_bar->hide();
        m_bar->deleteLater();
    }
    m_bar = nullptr;
}

bool CSelectTextTool::HasSelection() const
{
    if (m_anchor < 0 || m_committedEnd < 0)
        return false;
    return std::min(m_anchor, m_committedEnd) < std::max(m_anchor, m_committedEnd);
}

void CSelectTextTool::SetTextCursor(CBrxEdtPage* page, Qt::CursorShape shape)
{
    if (page && page->GetViewWnd())
        m_cursorView = page->GetViewWnd();
    if (m_cursorView)
        m_cursorView->setCursor(shape);
}

void CSelectTextTool::ClearOtherSelections(CBrxEdtPage* page)
{
    IDocServices* doc = page->GetDocServices();
    if (!doc)
        return;
    // Selections are contiguous in page order: the first page without one after a selected page
    // ends the walk.
    bool found = false;
    const int count = doc->GetPageCount();
    for (int i = 0; i < count; ++i) {
        CBrxEdtPage* p = doc->GetPage(i);
        if (p && HasRange(p)) {
            p->SetTextSelection(-1, -1, 1);
            found = true;
        } else if (found) {
            break;
        }
    }
}

bool CSelectTextTool::Wait(WaitingEvent::Kind kind, CBrxEdtPage* page, UINT flags, CPoint pt)
{
    // A page the engine cannot give has no text to wait for.
    auto* viewPage = dynamic_cast<CBrxEdtViewPage*>(page);
    const bool paragraphs = NeedsParagraphs(kind == WaitingEvent::Kind::DoubleClick, flags);
    if (m_waiting.empty() && (!viewPage || !viewPage->GetEnginePage() ||
                              (viewPage->IsTextPageRead() && (!paragraphs || viewPage->IsParagraphsRead()))))
        return false;
    IPDFViewSite* site = GetViewSite(page);
    CBrxEdt_PDFView* view = site ? site->GetView() : nullptr;
    if (!view || (m_waitingView && m_waitingView != view))
        return true; // a page of no view, or of another view than the gesture's: nothing to take up
    m_waitingView = view;
    // Every place of a drag counts: one past the text's end keeps the last character reached.
    m_waiting.push_back(WaitingEvent{kind, page, site->GetPageIndex(page), flags, pt});
    if (m_waiting.size() == 1)
        WaitFor(page, false);
    return true;
}

void CSelectTextTool::WaitFor(CBrxEdtPage* page, bool paragraphs)
{
    auto* viewPage = dynamic_cast<CBrxEdtViewPage*>(page);
    if (!viewPage)
        return;
    auto read = [this, alive = std::weak_ptr<int>(m_lifetime), gesture = m_gesture, viewPage, paragraphs] {
        if (!alive.expired() && gesture == m_gesture)
            TakeUpWaiting(viewPage, paragraphs);
    };
    if (paragraphs)
        viewPage->ReadParagraphsAside(std::move(read));
    else
        viewPage->ReadTextPageAside(std::move(read));
}

void CSelectTextTool::TakeUpWaiting(CBrxEdtPage* read, bool paragraphs)
{
    CBrxEdtViewPage* taken = nullptr; // the page of the last event taken up
    while (!m_waiting.empty()) {
        const WaitingEvent event = m_waiting.front();
        // The view's pages may have been made anew meanwhile (a change to the pages): the
        // gesture's places mean nothing there any more.
        CBrxEdtViewPage* page = m_waitingView ? m_waitingView->GetPage(event.index) : nullptr;
        if (!page || page != event.page) {
            DropWaiting();
            return;
        }
        if (!page->IsTextPageRead()) {
            // The page just read has no text to select (or a change let it go): the gesture ends.
            if (page == read)
                DropWaiting();
            else
                WaitFor(page, false);
            return;
        }
        if (NeedsParagraphs(event.kind == WaitingEvent::Kind::DoubleClick, event.flags) && !page->IsParagraphsRead()) {
            // A change let the paragraphs go while they were read: the gesture ends.
            if (page == read && paragraphs)
                DropWaiting();
            else
                WaitFor(page, true);
            return;
        }
        m_waiting.erase(m_waiting.begin());
        taken = page;
        // A click taken up is the user's action as it was when it came: what it still reads on the
        // spot reads with the recordings called off.
        IDocServices* doc = page->GetDocServices();
        const RecordingsCalledOff off(event.kind != WaitingEvent::Kind::Drag && doc ? doc->GetEngineDocument()
                                                                                    : nullptr);
        switch (event.kind) {
        case WaitingEvent::Kind::Press:
            PressAt(page, event.pt);
            break;
        case WaitingEvent::Kind::Drag:
            DragTo(page, event.pt);
            break;
        case WaitingEvent::Kind::Release:
            ReleaseAt(page, event.pt);
            break;
        case WaitingEvent::Kind::DoubleClick:
            DoubleClickAt(page, event.flags, event.pt);
            break;
        case WaitingEvent::Kind::SelectAll:
            OnSelectionCommand(page, ID_EDIT_SELECT_ALL);
            break;
        }
    }
    m_waitingView = nullptr;
    auto done = std::exchange(m_afterGesture, {});
    if (done.empty())
        return;
    // What waited for the gesture (a markup of its selection) is a change made for the release.
    IDocServices* doc = taken ? taken->GetDocServices() : nullptr;
    const RecordingsCalledOff off(doc ? doc->GetEngineDocument() : nullptr);
    for (auto& step : done)
        step();
}

void CSelectTextTool::DropWaiting()
{
    // A gesture that waited ends here: the tool captures nothing any more.
    if (!m_waiting.empty())
        m_dragging = false;
    ++m_gesture;
    m_waiting.clear();
    m_waitingView = nullptr;
    m_afterGesture.clear();
}

bool CSelectTextTool::AfterGesture(std::function<void()> done)
{
    if (m_waiting.empty())
        return false;
    m_afterGesture.push_back(std::move(done));
    return true;
}

int CSelectTextTool::OnLButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    CloseSelectionBar();
    if (!page)
        return 0;
    // A press in another view ends a gesture still waiting in the first; in the same view it
    // waits behind it (a click, then a double click, both before the text came).
    IPDFViewSite* site = GetViewSite(page);
    if (!m_waiting.empty() && (!site || site->GetView() != m_waitingView))
        DropWaiting();
    if (Wait(WaitingEvent::Kind::Press, page, flags, pt)) {
        // Capturing already: the drag's steps come here, to wait behind the press.
        m_dragging = true;
        return 1;
    }
    return PressAt(page, pt);
}

int CSelectTextTool::PressAt(CBrxEdtPage* page, CPoint pt)
{
    if (!TextOf(page))
        return 0;
    ClearOtherSelections(page);
    m_dragStartPage = m_lastPage = page;
    m_dragging = true;
    m_anchor = m_dragEnd = -1;
    const int index = CharAt(page, pt, kPressTolerance);
    if (index < 0)
        return 1; // the drag is on; the first character it reaches becomes the anchor
    m_anchor = m_dragEnd = index;
    if (m_textCursor)
        SetTextCursor(page, Qt::IBeamCursor);
    return 1;
}

int CSelectTextTool::OnMouseMove(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    if (m_dragging && page && Wait(WaitingEvent::Kind::Drag, page, flags, pt))
        return 1;
    return DragTo(page, pt);
}

int CSelectTextTool::DragTo(CBrxEdtPage* page, CPoint pt)
{
    if (!m_dragging) {
        // A hover: the text as far as it is at hand without waiting for a worker.
        if (m_textCursor && page && page->GetTextPageIfReady())
            SetTextCursor(page, CharAt(page, pt, kHoverTolerance) >= 0 ? Qt::IBeamCursor : Qt::ArrowCursor);
        return 1;
    }
    if (!page || !TextOf(page) || !m_dragStartPage || !m_lastPage)
        return 0;
    int rangeStart = m_anchor;
    if (page != m_dragStartPage || page != m_lastPage) {
        if (m_lastPage != m_dragStartPage) {
            IPDFViewSite* site = GetViewSite(page);
            const int startIndex = site ? site->GetPageIndex(m_dragStartPage) : -1;
            const int lastIndex = site ? site->GetPageIndex(m_lastPage) : -1;
            const int hereIndex = site ? site->GetPageIndex(page) : -1;
            IPdfEngineTextPage* lastText = m_lastPage->GetTextPageIfReady();
            if (lastIndex < startIndex || hereIndex < lastIndex || !lastText || lastText->GetCharCount() <= 0)
                m_lastPage->SetTextSelection(-1, -1);
            else
                m_lastPage->SetTextSelection(0, lastText->GetCharCount() - 1);
        }
        rangeStart = 0;
    }
    const int index = CharAt(page, pt, kDragTolerance);
    if (index >= 0) {
        if (m_anchor == -1)
            m_anchor = rangeStart = index;
        page->SetTextSelection(rangeStart, index);
        m_dragEnd = index;
        if (m_textCursor)
            SetTextCursor(page, Qt::IBeamCursor);
    }
    m_lastPage = page;
    return 1;
}

int CSelectTextTool::OnLButtonUp(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    if (m_dragging && page && Wait(WaitingEvent::Kind::Release, page, flags, pt))
        return 1;
    return ReleaseAt(page, pt);
}

int CSelectTextTool::ReleaseAt(CBrxEdtPage* page, CPoint pt)
{
    if (!m_dragging || !page || !TextOf(page))
        return 0;
    if (page != m_lastPage && page != m_dragStartPage) {
        const int index = CharAt(page, pt, kDragTolerance);
        if (index >= 0)
            page->SetTextSelection(0, index);
    }
    ShowSelectionBar(page);
    m_dragging = false;
    m_dragStartPage = m_lastPage = nullptr;
    m_committedEnd = m_dragEnd;
    TranslateInTranslationMode(page);
    return 1;
}

void CSelectTextTool::TranslateInTranslationMode(CBrxEdtPage* page)
{
    // In translation mode every finished selection of this tool is translated.
    IPDFTool* current = m_host ? m_host->GetCurrentTool() : nullptr;
    if (!current || current != this || !(m_host->GetModeFlags() & 1))
        return;
    int s = -1, e = -1;
    page->GetTextSelection(&s, &e);
    IPDFViewSite* site = GetViewSite(page);
    if (site && s >= 0 && e >= 0 && s != e)
        site->TranslateSelection(page);
}

int CSelectTextTool::OnLButtonDblClk(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    CloseSelectionBar();
    if (page && Wait(WaitingEvent::Kind::DoubleClick, page, flags, pt))
        return 1;
    return DoubleClickAt(page, flags, pt);
}

int CSelectTextTool::DoubleClickAt(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    IPdfEngineTextPage* text = TextOf(page);
    if (!text)
        return 0;
    if (flags & MK_CONTROL) // Ctrl wins over Shift
        return SelectRangeOfChar(page, pt);
    if (flags & MK_SHIFT)
        return SelectEnclosingRange(page, pt);
    const int index = CharAt(page, pt, kWordTolerance);
    if (index < 0)
        return 1;
    const int start = text->GetWordBoundary(index, -1);
    const int end = text->GetWordBoundary(index, 1) - 1;
    if (start >= 0 && end >= start) {
        page->SetTextSelection(start, end);
        TranslateInTranslationMode(page);
    }
    return 1;
}

int CSelectTextTool::SelectEnclosingRange(CBrxEdtPage* page, CPoint pt)
{
    return SelectUnitOfParagraph(page, pt, TextUnit::Paragraph);
}

int CSelectTextTool::SelectRangeOfChar(CBrxEdtPage* page, CPoint pt)
{
    return SelectUnitOfParagraph(page, pt, TextUnit::Sentence);
}

int CSelectTextTool::SelectUnitOfParagraph(CBrxEdtPage* page, CPoint pt, TextUnit unit)
{
    // Never read here: the double click waited for the paragraphs read aside (Wait).
    IPdfEngineStructAnalyser* analyser = page->GetStructAnalyser();
    const PdfPointF p = page->DeviceToPage(pt);
    IPdfEngineParagraph* para = analyser ? analyser->GetParagraphAt(p.x, p.y) : nullptr;
    const int index = para ? ParagraphCharAt(para, p) : -1;
    if (index < 0)
        return 0;
    int start = 0, end = para->GetCharCount() - 1;
    if (unit == TextUnit::Sentence) {
        if (!para->GetSentenceOfChar(index, &start, &end) || start == end)
            return 0;
    } else if (!para->GetEnclosingRange(index, &start, &end)) {
        return 0;
    }
    const float toleranceY = unit == TextUnit::Sentence ? kSentenceToleranceY : kParagraphTolerance;
    const int first = TextIndexOfParagraphChar(page, para, start, kParagraphTolerance, toleranceY);
    const int last = TextIndexOfParagraphChar(page, para, end, kParagraphTolerance, toleranceY);
    if (first >= 0 && last >= 0) {
        page->SetTextSelection(first, last);
        TranslateInTranslationMode(page);
    }
    return 1;
}

int CSelectTextTool::OnRButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    CloseSelectionBar();
    if (!page)
        return 0;
    QRegion previous, current;
    page->GetSelectionRegions(&previous, &current);
    if (!current.contains(QPoint(pt.x, pt.y)))
        page->SetTextSelection(-1, -1);
    return 1;
}

int CSelectTextTool::OnRButtonUp(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    if (!page)
        return 0;
    QRegion previous, current;
    page->GetSelectionRegions(&previous, &current);
    if (!current.contains(QPoint(pt.x, pt.y)))
        return 1;
    if (!GetViewSite(page))
        return 0;
    return ShowContextMenu(page, pt);
}

int CSelectTextTool::ShowContextMenu(CBrxEdtPage* page, CPoint pt)
{
    IPDFViewSite* site = GetViewSite(page);
    CPoint screen = pt;
    site->ClientToScreen(&screen);
    CMenu menu;
    if (!menu.LoadMenu(IDR_SELECT_TEXT))
        return -1;
    TranslateMenu("VorelPDF", &menu, IDR_SELECT_TEXT);
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return -1;
    int modify = 1, assemble = 1, annotate = 1, forms = 1, copy = 1, extract = 1, modAnnot = 1;
    if (IDocServices* doc = page->GetDocServices())
        doc->GetPermissions(&modify, &assemble, &annotate, &forms, &copy, &extract, &modAnnot);
    // What the user sees selected on this page (a word from a double-click included).
    int s = -1, e = -1;
    page->GetTextSelection(&s, &e);
    const bool selected = s >= 0 && e >= 0 && s != e;
    CMenuStates states(site->GetView());
    states.enabled[ID_EDIT_COPY] = copy && selected;
    states.enabled[ID_EDIT_SELECT_ALL] = true;
    states.enabled[ID_EDIT_CLEAR_ALL] = true;
    for (UINT id : {ID_SELECTION_HIGHLIGHT, ID_SELECTION_UNDERLINE, ID_SELECTION_STRIKEOUT})
        states.enabled[id] = annotate && selected && IsSelectionCommandAvailable(id, m_host);
    states.enabled[ID_SELECTION_BOOKMARK] = selected;
    const UINT chosen = popup->TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, &states);
    if (chosen)
        OnSelectionCommand(page, chosen);
    return -1;
}

int CSelectTextTool::OnMouseWheel(CBrxEdtPage* page, UINT flags, short delta, CPoint pt)
{
    CloseSelectionBar();
    return 0;
}

int CSelectTextTool::Copy(CBrxEdtPage* page)
{
    IDocServices* doc = page ? page->GetDocServices() : nullptr;
    if (!doc)
        return 0;
    // Every page of the selection, in page order: a drag over three pages copies all three parts.
    // With no text selected there is nothing of this tool's to copy: the caller then asks the
    // selection's own handlers (an annotation chosen with the hand tool).
    const QString text = SelectedDocumentText(doc, page);
    if (text.isEmpty())
        return 0;
    if (CheckDocPermission(doc, DocPermission::Copy, page->GetViewWnd()))
        CopyTextToClipboard(text);
    return 1;
}

CRect CSelectTextTool::SelectionBox(CBrxEdtPage* page)
{
    int s = -1, e = -1;
    IPdfEngineTextPage* text = HasRange(page, &s, &e) ? TextOf(page) : nullptr;
    if (!text)
        return CRect();
    QRegion region;
    const int count = text->GetRangeRectCount(std::min(s, e), std::max(s, e));
    for (int i = 0; i < count; ++i) {
        PdfRectF r;
        if (!text->GetRangeRect(i, &r))
            continue;
        CRect d = page->PageToDevice(r);
        d.NormalizeRect();
        region += QRect(d.left, d.top, d.Width(), d.Height());
    }
    const QRect b = region.boundingRect();
    return CRect(b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
}

int CSelectTextTool::OnSelectionCommand(CBrxEdtPage* page, UINT commandId)
{
    CloseSelectionBar();
    if (commandId == ID_EDIT_SELECT_ALL && page && Wait(WaitingEvent::Kind::SelectAll, page, 0, CPoint()))
        return 1;
    IPDFViewSite* site = page ? GetViewSite(page) : nullptr;
    int s = -1, e = -1;
    if (page)
        page->GetTextSelection(&s, &e);
    // Select All works from any state; the other commands need a selection of two characters or
    // more, and without one the page's text is not read for them.
    const bool selected = s >= 0 && e >= 0 && s != e;
    IPdfEngineTextPage* text = page && (selected || commandId == ID_EDIT_SELECT_ALL) ? TextOf(page) : nullptr;
    if (!site || !text)
        return 0;
    if (commandId == ID_EDIT_SELECT_ALL) {
        const int count = text->GetCharCount();
        if (count <= 0)
            return 1;
        ClearOtherSelections(page);
        m_anchor = 0;
        m_committedEnd = count - 1;
        page->SetTextSelection(0, count - 1);
        return 1;
    }
    switch (commandId) {
    case ID_EDIT_CLEAR_ALL:
        m_anchor = m_committedEnd = -1;
        page->SetTextSelection(-1, -1);
        return 0;
    case ID_EDIT_COPY:
        if (CBrxEdt_PDFView* view = site->GetView())
            SendCommand(view, ID_EDIT_COPY);
        return 0;
    case ID_SELECTION_TRANSLATE:
        site->TranslateSelection(page);
        return 1;
    case ID_SELECTION_BOOKMARK:
        return AddBookmarkFromSelection(page, site, std::min(s, e), std::max(s, e));
    default:
        // A markup is made by its tool from this selection; notes, links and translation are not
        // offered for a text selection (disabled).
        if (const char* markup = MarkupToolOfCommand(commandId)) {
            IPDFTool* tool = m_host ? m_host->FindToolByName(markup) : nullptr;
            if (!tool)
                return 0;
            CloseSelectionBar();
            const int made = tool->OnSelectionCommand(page, commandId);
            m_anchor = m_committedEnd = -1;
            return made;
        }
        return 0;
    }
}

int CSelectTextTool::AddBookmarkFromSelection(CBrxEdtPage* page, IPDFViewSite* site, int first, int last)
{
    IPdfEngineTextPage* text = TextOf(page);
    if (!text)
        return 0;
    // The title is the selected text on one line; the place is the selection's top left.
    const QString title = text->GetText(first, last).simplified().left(1022);
    PdfRectF place;
    if (title.isEmpty() || text->GetRangeRectCount(first, last) < 1 || !text->GetRangeRect(0, &place))
        return 0;
    const int index = site->GetPageIndex(page);
    if (index < 0)
        return 0;
    const int made = site->AddBookmark(index, title, place.left, place.top, 0);
    if (made) {
        m_anchor = m_committedEnd = -1;
        page->SetTextSelection(-1, -1);
    }
    return made;
}

void CSelectTextTool::ShowSelectionBar(CBrxEdtPage* page)
{
    CloseSelectionBar();
    IPDFTool* current = m_host ? m_host->GetCurrentTool() : nullptr;
    if (!current || QString::fromLatin1(current->GetName()).compare(QLatin1String("Hand"), Qt::CaseInsensitive) != 0)
        return;
    IPDFViewSite* site = GetViewSite(page);
    int s = -1, e = -1;
    page->GetTextSelection(&s, &e);
    if (!site || !site->GetView() || s < 0 || e < 0 || s == e || !TextOf(page))
        return;
    auto* bar = new CSelTextPane(site->GetView());
    bar->SetTarget(this, page, m_host);
    if (!bar->Create()) {
        delete bar;
        return;
    }
    m_bar = bar;
    const CRect box = SelectionBox(page);
    CRect client;
    site->GetView()->GetClientRect(&client);
    const int w = bar->width(), h = bar->height();
    CRect rc;
    rc.left = box.left + box.Width() / 2 - w / 2;
    rc.bottom = box.top - 12;
    rc.top = rc.bottom - h;
    if (rc.top < 0) {
        rc.top = box.bottom + 12;
        rc.bottom = rc.top + h;
    }
    rc.right = rc.left + w;
    if (rc.bottom > client.bottom)
        rc.OffsetRect(0, client.bottom - rc.bottom);
    if (rc.left < 0)
        rc.OffsetRect(-rc.left, 0);
    if (rc.right > client.right)
        rc.OffsetRect(client.right - rc.right, 0);
    bar->MoveWindow(rc);
    // By index: the page objects may be rebuilt while the bar is up.
    QPointer<CBrxEdt_PDFView> view = site->GetView();
    const int index = site->GetPageIndex(page);
    bar->FollowSelection(box, [this, view, index] {
        CBrxEdtPage* p = view ? view->GetPage(index) : nullptr;
        return p ? SelectionBox(p) : CRect();
    });
    bar->show();
    bar->raise();
}
