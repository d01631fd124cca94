/*
 * Turns the Qt events of a page view into mouse, key and text calls for the current tool, the
 * event sinks and the document. The object filters the view's events; eventFilter converts them
 * and calls the handler methods. Presses, moves and releases go to a capturing tool alone;
 * otherwise what HitTest finds under the pointer comes first and the tool gets what stays
 * unhandled. Press, move and release share the press point, press page and last drag point, which
 * tie a drag to the page it began on. Input left over scrolls, zooms, opens a menu or switches
 * full screen.
 */
#include "docview/PageViewInput.h"

#include "app/AppServices.h"
#include "app/Language.h"
#include "document/DocAppLink.h"
#include "document/VorelPDFDoc.h"
#include "docview/Clipboard.h"
#include "docview/FindPane.h"
#include "docview/PageBar.h"
#include "docview/PageHitItem.h"
#include "docview/PdfView.h"
#include "docview/ShowView.h"
#include "docview/TextCaret.h"
#include "docview/ViewPage.h"
#include "engine/PdfDocument.h"
#include "frame/MainFrame.h"
#include "platform/Menu.h"
#include "platform/ScrollBarCodes.h"
#include "platform/VirtualKeys.h"
#include "platform/WinApp.h"
#include "resources/ResourceIds.h"

#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <utility>

namespace {

// Cuts the fraction off instead of rounding: 10.9 becomes 10, so the point stays in the pixel the
// pointer is in.
CPoint PointOf(const QPointF& p) { return CPoint(int(p.x()), int(p.y())); }

// The item must not be null. The comparison is case-sensitive; atStart asks for a prefix,
// otherwise the part may stand anywhere in the name.
bool NameContains(const ISelItem* item, const char* part, bool atStart)
{
    QString name;
    item->GetName(name);
    return atStart ? name.startsWith(QLatin1String(part)) : name.contains(QLatin1String(part));
}

// Removes, from the last to the first, the selection entries for which remove() holds; true when
// any went.
template <class Pred> bool RemoveSelection(IDocServices* doc, Pred remove)
{
    bool removed = false;
    // Backwards, because removing an entry moves the later ones down by one. Going forwards, the
    // entry after a removed one would be skipped.
    for (int i = doc->GetSelectionCount() - 1; i >= 0; --i) {
        ISelItem* item = doc->GetSelectionItem(i);
        if (item && remove(item)) {
            doc->RemoveFromSelection(item);
            removed = true;
        }
    }
    return removed;
}

} // namespace

// The view becomes the QObject parent: it owns this object, and Of finds it among the view's
// children.
CPageViewInput::CPageViewInput(CBrxEdt_PDFView* view) : QObject(view), m_view(view), m_site(view), m_panes(view)
{
    setObjectName(QStringLiteral("PageViewInput"));
    // The filter sees each event before the view's own handlers do, and can keep it from them by
    // returning true.
    view->installEventFilter(this);
    // Without this attribute Qt does not send the view the composed text of input methods.
    view->setAttribute(Qt::WA_InputMethodEnabled, true);
    // Without tracking Qt reports moves only while a button is held, and neither hovering nor the
    // page bar's return would work.
    view->setMouseTracking(true);
}

CPageViewInput::~CPageViewInput() = default;

// Looks by type among the view's direct children, where the constructor put the object. Null for a
// null view or one without input.
CPageViewInput* CPageViewInput::Of(const CBrxEdt_PDFView* view)
{
    return view ? view->findChild<CPageViewInput*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

INotePopups* NotePopupsOf(const CBrxEdt_PDFView* view)
{
    CPageViewInput* input = CPageViewInput::Of(view);
    return input ? input->NotePopups() : nullptr;
}

// Null for a null page, for a page shown in another kind of window and for a view without input.
// The site is a member of the input object, so the pointer must not outlive it.
IPDFViewSite* GetViewSite(const CBrxEdtPage* page)
{
    CPageViewInput* input =
        page ? CPageViewInput::Of(dynamic_cast<const CBrxEdt_PDFView*>(page->GetViewWnd())) : nullptr;
    return input ? &input->Site() : nullptr;
}

IAppServices* CPageViewInput::Host() const { return GetAppServices(); }

IPDFTool* CPageViewInput::CurrentTool() const
{
    IAppServices* host = Host();
    return host ? host->GetCurrentTool() : nullptr;
}

// True only with a current tool. Callers rely on this and use their tool pointer unchecked once it
// holds.
bool CPageViewInput::IsCapturing() const
{
    IPDFTool* tool = CurrentTool();
    return tool && tool->IsCapturing();
}

// A result that is not null proves that there is a host, so callers use Host() unchecked after a
// hit. The owner name is filled in by the sink and stays untouched without one.
void* CPageViewInput::HitTest(CBrxEdtPage* page, CPoint pt, QString* owner) const
{
    IAppServices* host = Host();
    IViewEventSink* sink = host ? host->GetCurrentToolEventSink() : nullptr;
    return sink ? sink->HitTest(page, pt, owner) : nullptr;
}

CBrxEdtPage* CPageViewInput::PageAt(CPoint pt) const
{
    CBrxEdtPage* page = m_view->PageAtPoint(pt.x, pt.y, 0);
    // A gesture in progress keeps its page when the pointer crosses the gap between pages.
    if (!page && IsCapturing())
        page = m_view->GetPage(m_view->GetCurrentPage());
    return page;
}

// A page the view does not hold has a negative index and leaves the current page alone.
void CPageViewInput::MakeCurrent(CBrxEdtPage* page)
{
    const int index = m_view->IndexOfPage(page);
    if (index >= 0)
        m_view->SetCurrentPageIndex(index);
}

// ---- mouse ----

void CPageViewInput::OnLButtonDown(UINT flags, CPoint pt)
{
    m_view->ClearHighlights();
    m_pressPoint = pt;
    // A new press starts a new click. The second press of a double click arrives as
    // OnLButtonDblClk and does not pass here, so the mark set there survives until its release.
    m_releaseEndsDoubleClick = false;
    CBrxEdtPage* page = PageAt(pt);
    // -1 marks a press outside the pages, from which DragPage lets no drag start.
    m_pressPage = page ? m_view->IndexOfPage(page) : -1;
    m_firstDragUpdate = 1;
    if (!page)
        return;
    MakeCurrent(page);
    IPDFTool* tool = CurrentTool();
    // A capturing tool gets the press before the hit test, so the selection stays as it is during
    // its gesture.
    if (IsCapturing()) {
        tool->OnLButtonDown(page, flags, pt);
        return;
    }
    IDocServices* doc = m_view->GetDocument();
    QString owner;
    void* hit = HitTest(page, pt, &owner);
    int handled = 0;
    if (hit) {
        // A press on an object drops the entries that are not annotations and leaves the
        // annotations for the handlers to deal with. It comes before the routing, so that an entry
        // a handler adds for this press is not removed again.
        const bool removed = doc && RemoveSelection(doc, [](ISelItem* i) { return !NameContains(i, "Annot_", false); });
        // Lives on the stack for this one call. A receiver that wants to keep the entry has to
        // Clone it.
        CPageViewHitItem item(hit, page, owner);
        if (IAppServices* host = Host())
            handled = host->RouteLButtonDown(page, &item, flags, pt);
        if (removed)
            m_view->Invalidate();
    } else if (doc) {
        // A press on empty page drops the annotation entries instead, ends the active edit and
        // clears the cached object, without which DragPage reports no drag.
        const bool removed = RemoveSelection(doc, [](ISelItem* i) { return NameContains(i, "Annot_", true); });
        doc->SetAuxValue(0);
        m_site.SetActiveEdit(nullptr);
        doc->SetCachedObject(nullptr);
        if (removed)
            m_view->Invalidate();
    }
    if (!handled && tool)
        tool->OnLButtonDown(page, flags, pt);
}

// The tool is asked before the object under the pointer here, the reverse of a single press.
void CPageViewInput::OnLButtonDblClk(UINT flags, CPoint pt)
{
    CBrxEdtPage* page = PageAt(pt);
    if (!page)
        return;
    MakeCurrent(page);
    // Set before anything is routed, because the release that follows must be recognised whoever
    // handles the double click.
    m_releaseEndsDoubleClick = true;
    int handled = 0;
    if (IPDFTool* tool = CurrentTool())
        handled = tool->OnLButtonDblClk(page, flags, pt);
    if (!handled) {
        QString owner;
        if (void* hit = HitTest(page, pt, &owner)) {
            CPageViewHitItem item(hit, page, owner);
            Host()->RouteLButtonDblClk(page, &item, flags, pt);
        }
    }
}

// The page on which a running object drag began, or null when there is none: no cached object in
// the document, a capturing tool, or a press outside the pages. The page is kept as an index and
// looked up anew at each call.
CBrxEdtPage* CPageViewInput::DragPage() const
{
    IDocServices* doc = m_view->GetDocument();
    if (!doc || !doc->GetCachedObject() || IsCapturing() || m_pressPage < 0)
        return nullptr;
    return m_view->GetPage(m_pressPage);
}

void CPageViewInput::OnLButtonUp(UINT flags, CPoint pt)
{
    // A drag ends on the page it started on, wherever the pointer is let go: over another page,
    // between pages or beyond the page's edges.
    CBrxEdtPage* page = DragPage();
    if (!page)
        page = PageAt(pt);
    IDocServices* doc = m_view->GetDocument();
    // Read and cleared in one step, also when the release falls on no page, so that the mark holds
    // for one release only.
    const bool endsDoubleClick = std::exchange(m_releaseEndsDoubleClick, false);
    if (page) {
        MakeCurrent(page);
        // Released on the very point of the press, it was a click and not a drag. Clearing the
        // cached object sends it on to the hit test below: press and release at (100, 80) is a
        // click, a release at (101, 80) applies a drag.
        if (pt == m_pressPoint && doc)
            doc->SetCachedObject(nullptr);
        IPDFTool* tool = CurrentTool();
        if (IsCapturing()) {
            tool->OnLButtonUp(page, flags, pt);
        } else if (doc && doc->GetCachedObject()) {
            doc->DispatchApplyDrag(page, page->GetDragPart(), m_pressPoint, pt);
        } else {
            int handled = 0;
            QString owner;
            // The release that ends a double click skips the hit test, so the object under the
            // pointer does not take it for another click. The tool still gets it.
            void* hit = endsDoubleClick ? nullptr : HitTest(page, pt, &owner);
            if (hit) {
                CPageViewHitItem item(hit, page, owner);
                handled = Host()->RouteLButtonUp(page, &item, flags, pt);
            }
            if (!handled && tool)
                tool->OnLButtonUp(page, flags, pt);
        }
    }
    // Reset only after the drag was applied, which needs the press point. From here on DragPage
    // finds no drag until the next press.
    m_pressPoint = CPoint();
    m_dragPoint = CPoint();
    m_pressPage = -1;
}

void CPageViewInput::OnMouseMove(UINT flags, CPoint pt)
{
    // Any move over the view brings the bar back for a while, so that the page number and the
    // zoom are always one glance away; unpinned, it hides again by itself.
    if (CViewNavBar* bar = m_panes.GetPageBar())
        bar->Reveal();
    // An exact comparison: with a modifier or a second button in the flags the move does not
    // update the drag.
    CBrxEdtPage* dragPage = flags == MK_LBUTTON ? DragPage() : nullptr;
    CBrxEdtPage* page = dragPage ? dragPage : PageAt(pt);
    if (!page)
        return;
    IPDFTool* tool = CurrentTool();
    if (IsCapturing()) {
        tool->OnMouseMove(page, flags, pt);
        return;
    }
    IDocServices* doc = m_view->GetDocument();
    int handled = 0;
    if (dragPage) {
        // The empty point means no update yet, so the first one counts from the press. Pressed at
        // (50, 50) and moved to (60, 50) and (75, 50), the drag gets (50, 50) and then (60, 50) as
        // its previous point, with the first-update mark 1 and then 0.
        if (m_dragPoint == CPoint())
            m_dragPoint = m_pressPoint;
        doc->DispatchUpdateDrag(page, page->GetDragPart(), m_pressPoint, m_dragPoint, pt, m_firstDragUpdate);
        m_dragPoint = pt;
        m_firstDragUpdate = 0;
        handled = 1;
    } else {
        QString owner;
        if (void* hit = HitTest(page, pt, &owner)) {
            m_hoverAnnot = hit;
            m_hoverPage = page;
            CPageViewHitItem item(hit, page, owner);
            handled = Host()->RouteMouseMove(page, &item, flags, pt);
        } else if (m_hoverAnnot) {
            // Forgotten as soon as a move hits nothing. The two fields are set and cleared
            // together.
            m_hoverAnnot = nullptr;
            m_hoverPage = nullptr;
        }
    }
    if (!handled && tool)
        tool->OnMouseMove(page, flags, pt);
}

BOOL CPageViewInput::OnMouseWheel(UINT flags, short delta, CPoint screenPt)
{
    CPoint pt = screenPt;
    // The wheel comes in screen coordinates, while pages and tools work in those of the view.
    m_view->ScreenToClient(&pt);
    const bool ctrl = flags & MK_CONTROL;
    int handled = 0;
    if (CBrxEdtPage* page = PageAt(pt)) {
        IPDFTool* tool = CurrentTool();
        if (IsCapturing()) {
            handled = tool->OnMouseWheel(page, flags, delta, pt);
        } else {
            QString owner;
            if (void* hit = HitTest(page, pt, &owner)) {
                CPageViewHitItem item(hit, page, owner);
                handled = Host()->RouteMouseWheel(page, &item, flags, delta, pt);
            }
            if (!handled && tool)
                handled = tool->OnMouseWheel(page, flags, delta, pt);
        }
    }
    // Zooming and scrolling are for wheel turns that neither tool nor object used.
    if (handled)
        return TRUE;
    IPdfEngineViewer* viewer = m_view->GetViewer();
    CBrxEdtPage* current = m_view->GetPage(m_view->GetCurrentPage());
    if (ctrl && current) {
        // Zoom around the pointer: the page point under it stays there.
        const PdfPointF anchor = current->DeviceToPage(pt);
        // Taken before the zoom changes, like the anchor above: afterwards neither the old factor
        // nor the old place could be read any more.
        const float zoom = m_view->GetZoom();
        const bool zoomIn = delta > 0;
        if (zoomIn)
            m_view->ZoomIn(0);
        else
            m_view->ZoomOut(1);
        // Tells from the old factor whether there was a step left to take. At either end of the
        // table the zoom stays as it is, and scrolling would only shift the page.
        const bool moved = zoomIn ? zoom < ZoomStepTable[18] - 1e-4 : zoom > ZoomStepTable[0] + 1e-4;
        if (moved) {
            // Where the anchor lies at the new zoom. If the pointer is at (300, 200) and the same
            // page point now falls on (330, 220), the site gets both points to bring them
            // together.
            const CPoint d = current->PageToDevice(anchor);
            m_site.ScrollRectIntoView(pt.x, pt.y, d.x, d.y);
        }
        return TRUE;
    }
    if (viewer) {
        // A turn away from the user is positive and has to move towards the start: one usual notch
        // of 120 scrolls by -120.
        viewer->ScrollBy(0, -delta, 0);
        AfterScroll();
    }
    return TRUE;
}

// The order matters: the current page is worked out from the new scroll position, and the notice
// reads it after that. Notifying earlier would report the page from before the scroll.
void CPageViewInput::AfterScroll()
{
    m_view->UpdateScrollBars();
    m_view->Invalidate();
    m_view->UpdateWindow();
    m_view->UpdateCurrentPage();
    docapp::NotifyCurrentPageChanged(m_view->GetCurrentPage());
}

void CPageViewInput::OnRButtonDown(UINT flags, CPoint pt)
{
    CBrxEdtPage* page = PageAt(pt);
    if (!page)
        return;
    MakeCurrent(page);
    // The open edit is given up before the capture test, so this happens for a capturing tool too.
    m_site.SetActiveEdit(nullptr);
    IPDFTool* tool = CurrentTool();
    if (IsCapturing()) {
        tool->OnRButtonDown(page, flags, pt);
        return;
    }
    int handled = 0;
    QString owner;
    if (void* hit = HitTest(page, pt, &owner)) {
        CPageViewHitItem item(hit, page, owner);
        handled = Host()->RouteRButtonDown(page, &item, flags, pt);
    }
    if (!handled && tool)
        tool->OnRButtonDown(page, flags, pt);
}

void CPageViewInput::OnRButtonUp(UINT flags, CPoint pt)
{
    CBrxEdtPage* page = PageAt(pt);
    if (!page)
        return;
    MakeCurrent(page);
    IPDFTool* tool = CurrentTool();
    int handled = 0;
    if (IsCapturing()) {
        // Unlike on the left button, the result counts here: anything but zero means that the tool
        // has dealt with the click, and no context menu opens.
        handled = tool->OnRButtonUp(page, flags, pt);
    } else {
        QString owner;
        if (void* hit = HitTest(page, pt, &owner)) {
            CPageViewHitItem item(hit, page, owner);
            handled = Host()->RouteRButtonUp(page, &item, flags, pt);
        }
        if (!handled && tool)
            handled = tool->OnRButtonUp(page, flags, pt);
    }
    if (!handled)
        ShowContextMenu(flags, pt.x, pt.y);
}

void CPageViewInput::ShowContextMenu(UINT flags, int x, int y)
{
    CPoint screen(x, y);
    // The menu is placed in screen coordinates, while the mouse handlers pass those of the view.
    m_view->ClientToScreen(&screen);
    CMenu menu;
    if (!menu.LoadMenu(IDR_VIEW_CONTEXT))
        return;
    TranslateMenu("VorelPDF", &menu, IDR_VIEW_CONTEXT);
    // The resource is a menu bar whose first entry is the popup to show. It belongs to the local
    // menu, which therefore has to stay in scope until TrackPopupMenu returns.
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    // The items run through the view's command table (its update handlers grey the history
    // steps the viewer cannot take).
    popup->TrackPopupMenu(TPM_LEFTALIGN, screen.x, screen.y, m_view);
}

// ---- keys ----

int CPageViewInput::RouteKey(UINT key, UINT repeat, UINT flags, bool down)
{
    IPDFTool* tool = CurrentTool();
    IDocServices* doc = m_view->GetDocument();
    // Uses the tool unchecked: call it only when a tool is capturing or was tested for null.
    const auto toTool = [&] { return down ? tool->OnKeyDown(key, flags) : tool->OnKeyUp(key, flags); };
    int handled = 0;
    if (IsCapturing()) {
        handled = toTool();
    } else if (doc) {
        // Keys have no position, so the document gets the current page and not the one under the
        // pointer.
        CBrxEdtPage* page = m_view->GetPage(m_view->GetCurrentPage());
        handled = down ? doc->DispatchKeyDown(page, key, repeat, flags) : doc->DispatchKeyUp(page, key, repeat, flags);
    }
    if (!handled && tool)
        handled = toTool();
    return handled;
}

// Tools and document come first, so a tool can use Escape to end its own work before it leaves
// full screen. True means that the key is used up and does not go on as text.
bool CPageViewInput::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (RouteKey(key, repeat, flags, true))
        return true;
    auto* frame = dynamic_cast<CMainFrame*>(m_view->window());
    // F11 only enters full screen and Escape leaves it. Pressed again in full screen, F11 changes
    // nothing but still counts as handled.
    if (key == VK_F11) {
        if (frame && !frame->IsFullScreen())
            frame->EnterFullScreen();
        return frame != nullptr;
    }
    if (key == VK_ESCAPE) {
        if (frame && frame->IsFullScreen()) {
            frame->ExitFullScreen();
            return true;
        }
        // Not handled outside full screen, so that others can still react to Escape.
        return false;
    }
    if (key == 'P' && IsKeyDown(VK_CONTROL)) {
        SendCommand(m_view, ID_FILE_PRINT);
        return true;
    }
    return ScrollByKey(key, flags);
}

bool CPageViewInput::ScrollByKey(UINT key, UINT flags)
{
    // Reading keys without Ctrl: those combinations belong to the accelerator table.
    if ((flags & MK_CONTROL) || !m_view->GetViewer())
        return false;
    const bool shift = (flags & MK_SHIFT) != 0;
    switch (key) {
    // VK_NEXT and VK_PRIOR are the Page Down and Page Up keys.
    case VK_NEXT:
        m_view->OnVScroll(SB_PAGEDOWN, 0);
        return true;
    case VK_PRIOR:
        m_view->OnVScroll(SB_PAGEUP, 0);
        return true;
    case VK_SPACE:
        m_view->OnVScroll(shift ? SB_PAGEUP : SB_PAGEDOWN, 0);
        return true;
    case VK_DOWN:
        m_view->OnVScroll(SB_LINEDOWN, 0);
        return true;
    case VK_UP:
        m_view->OnVScroll(SB_LINEUP, 0);
        return true;
    case VK_RIGHT:
        m_view->OnHScroll(SB_LINERIGHT, 0);
        return true;
    case VK_LEFT:
        m_view->OnHScroll(SB_LINELEFT, 0);
        return true;
    case VK_HOME:
        // The start of the document also in layouts that show one page at a time.
        m_view->GoToPage(0, 1);
        m_view->OnVScroll(SB_TOP, 0);
        m_view->OnHScroll(SB_LEFT, 0);
        return true;
    case VK_END:
        // The max covers a document without pages: 0 - 1 = -1 becomes 0.
        m_view->GoToPage(std::max(m_view->GetPageCount() - 1, 0), 1);
        m_view->OnVScroll(SB_BOTTOM, 0);
        return true;
    default:
        return false;
    }
}

// Releases have no default action: what neither document nor tool takes is reported as unhandled.
bool CPageViewInput::OnKeyUp(UINT key, UINT repeat, UINT flags) { return RouteKey(key, repeat, flags, false) != 0; }

bool CPageViewInput::OnText(const QString& text, UINT flags)
{
    // Code points, so a character beyond the BMP reaches the tool whole. A character newer than
    // the toolkit's own tables (not assigned there) reaches it too: the tool shows it or says why not.
    std::u32string typed;
    // Control characters drop out here, so a committed text of "a", a tab and "b" reaches the tool
    // as "ab". A surrogate pair counts as one character after the conversion.
    for (const char32_t c : text.toStdU32String())
        if (QChar::isPrint(c) || QChar::category(c) == QChar::Other_NotAssigned)
            typed.push_back(c);
    IPDFTool* tool = CurrentTool();
    // When nothing printable is left the tool is not called, and the text counts as unhandled.
    return !typed.empty() && tool && tool->OnText(typed, flags) != 0;
}

bool CPageViewInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* e = static_cast<QMouseEvent*>(event);
        const UINT flags = CWnd::MouseFlags(e->buttons(), e->modifiers());
        const CPoint pt = PointOf(e->position());
        // Keys go to the window with the focus, so a click on the page has to take it from
        // wherever it was, such as the find pane.
        if (event->type() == QEvent::MouseButtonPress)
            m_view->setFocus(Qt::MouseFocusReason);
        // A click is a user's action: what it hits and what it starts (a tool reading the page's
        // annotations or paragraphs) are read with the recordings called off, not waited for
        // (docs/ARCHITECTURE.md). The right button's release builds its context menu from what it
        // hits, so the recordings stay called off while that menu is open.
        IDocServices* doc = m_view->GetDocument();
        RecordingsCalledOff off(doc ? doc->GetEngineDocument() : nullptr);
        if (e->button() == Qt::LeftButton) {
            // A double click is a second press within the desktop's double-click time
            // (QStyleHints::mouseDoubleClickInterval), as the user set it for every window, not
            // a fixed 500 ms; it still comes as press, release, double click, release.
            if (event->type() == QEvent::MouseButtonPress)
                OnLButtonDown(flags, pt);
            else if (event->type() == QEvent::MouseButtonRelease)
                OnLButtonUp(flags, pt);
            else
                OnLButtonDblClk(flags, pt);
        } else if (e->button() == Qt::RightButton) {
            // A double click of the right button has no meaning of its own and is treated as
            // another press.
            if (event->type() == QEvent::MouseButtonRelease)
                OnRButtonUp(flags, pt);
            else
                OnRButtonDown(flags, pt);
        }
        // Consumed whatever the handlers did, and for the other buttons too, so the view's own
        // mouse handlers do not run.
        return true;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        OnMouseMove(CWnd::MouseFlags(e->buttons(), e->modifiers()), PointOf(e->position()));
        return true;
    }
    case QEvent::Wheel: {
        auto* e = static_cast<QWheelEvent*>(event);
        // Only vertical turns are handled; a purely horizontal one has 0 here and is left to the
        // view.
        const int delta = e->angleDelta().y();
        if (delta == 0)
            return false;
        OnMouseWheel(CWnd::MouseFlags(e->buttons(), e->modifiers()), short(delta), PointOf(e->globalPosition()));
        return true;
    }
    case QEvent::ShortcutOverride: {
        // A tool keeping input for later takes the shortcuts too, so they follow the keys before.
        IPDFTool* tool = CurrentTool();
        if (!tool || !tool->KeepsInput())
            return false;
        // Accepting this event makes Qt deliver the key as an ordinary key press instead of
        // triggering the shortcut.
        event->accept();
        return true;
    }
    case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(event);
        const UINT vk = VkFromQtKey(e->key());
        const UINT flags = CWnd::MouseFlags(Qt::NoButton, e->modifiers());
        // A key without a virtual key code gives 0 and skips OnKeyDown, but its text can still be
        // typed below.
        bool handled = vk && OnKeyDown(vk, e->isAutoRepeat() ? 1 : 0, flags);
        // Text comes second, so a key that OnKeyDown uses does not arrive as text. Space is such a
        // key while there is a viewer to scroll: a tool that wants it has to take it in OnKeyDown.
        if (!handled && !e->text().isEmpty() && e->text().at(0).isPrint())
            handled = OnText(e->text(), flags);
        return handled;
    }
    case QEvent::InputMethod: {
        // Composed text (CJK input methods, dead keys) arrives here, not as keys.
        auto* e = static_cast<QInputMethodEvent*>(event);
        // Only committed text is passed on. While the user is still composing, the commit string
        // is empty and the tool hears nothing.
        if (!e->commitString().isEmpty())
            OnText(e->commitString(), 0);
        return true;
    }
    case QEvent::KeyRelease: {
        auto* e = static_cast<QKeyEvent*>(event);
        const UINT vk = VkFromQtKey(e->key());
        return vk && OnKeyUp(vk, 1, CWnd::MouseFlags(Qt::NoButton, e->modifiers()));
    }
    case QEvent::ContextMenu: {
        auto* e = static_cast<QContextMenuEvent*>(event);
        // The menu key opens the edit menu at the place the event gives, which is already in
        // screen coordinates.
        if (e->reason() == QContextMenuEvent::Keyboard) {
            CMenu menu;
            if (menu.LoadMenu(IDR_EDIT_CONTEXT)) {
                TranslateMenu("VorelPDF", &menu, IDR_EDIT_CONTEXT);
                if (CMenu* popup = menu.GetSubMenu(0))
                    popup->TrackPopupMenu(TPM_LEFTALIGN, e->globalPos().x(), e->globalPos().y(), m_view);
            }
        }
        return true; // the mouse's right button has its own handling
    }
    case QEvent::Resize:
        // Only the bar is placed again; returning false lets the view handle its own resize as
        // well.
        LayoutPageBar();
        return false;
    default:
        return false;
    }
}

#include "moc_PageViewInput.cpp"
