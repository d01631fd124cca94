/*
 * Turns a drag or a text selection into a link annotation. The press stores the page and start
 * point, moves update a device-space rectangle that Draw paints, and the release converts it to
 * page coordinates and passes it to MakeLink, which the selection command also ends in. MakeLink
 * shows the dialog first and creates nothing until it is confirmed; for a page view it then opens
 * the destination prompt. A non-null m_page means a drag is under way, so each way out of a drag
 * goes through Reset.
 */
#include "annot/link/RectLinkTool.h"

#include "annot/AnnotNames.h"
#include "annot/AnnotNewDefaults.h"
#include "annot/AnnotSelection.h"
#include "annot/AnnotSettings.h"
#include "annot/LineTool.h"
#include "annot/link/LinkDestination.h"
#include "annot/link/LinkSettingDlg.h"
#include "app/AppServices.h"
#include "app/UndoManager.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "docview/PDFViewSite.h"
#include "docview/SetDestinationDlg.h"
#include "docview/TextMarkupQuads.h"
#include "engine/PdfAnnot.h"
#include "engine/PdfTextPage.h"
#include "platform/DC.h"
#include "platform/Messages.h"

#include <algorithm>
#include <cstdlib>

// The prompt can outlive the drag that opened it, so it is taken down with the tool. The QPointer
// reads null if the prompt has already been destroyed.
CRectLinkTool::~CRectLinkTool()
{
    if (m_destinationPrompt)
        delete m_destinationPrompt.data();
}

// The tool deletes itself, so it must be created with new and not used after this call.
void CRectLinkTool::Release() { delete this; }

int CRectLinkTool::Activate(int)
{
    ClearToolSelection(m_host);
    return 1;
}

void CRectLinkTool::Deactivate(IPDFTool*)
{
    Reset();
    ClearToolSelection(m_host);
}

// Clearing m_page also ends capturing, since IsCapturing reads it. The destination prompt is left
// open on purpose of the link already made.
void CRectLinkTool::Reset()
{
    m_page = nullptr;
    m_press = CPoint(-1, -1);
    m_dragRect = CRect();
}

int CRectLinkTool::OnLButtonDown(CBrxEdtPage* page, UINT, CPoint pt)
{
    IDocServices* doc = page ? page->GetDocServices() : nullptr;
    // Done before the permission check, so a refused press leaves nothing of an earlier drag
    // behind.
    Reset();
    if (!doc || !CanAnnotate(doc))
        return 0;
    m_page = page;
    m_press = m_current = pt;
    if (CWnd* view = page->GetViewWnd())
        view->setCursor(Qt::CrossCursor);
    return 1;
}

int CRectLinkTool::OnMouseMove(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    if (CWnd* view = page ? page->GetViewWnd() : nullptr)
        view->setCursor(Qt::CrossCursor);
    if (!m_page)
        return 0;
    // Both distances must be under 4 for the move to be ignored: from (100,100), (103,103) is
    // ignored while (104,100) counts. Moving back near the start keeps the last rectangle on
    // screen.
    if (std::abs(pt.x - m_press.x) < kDragThreshold && std::abs(pt.y - m_press.y) < kDragThreshold)
        return 1;
    m_current = (flags & MK_SHIFT) ? CLineTool::Snap45(m_press, pt) : pt;
    CRect r(m_press.x, m_press.y, m_current.x, m_current.y);
    r.NormalizeRect();
    // Repaints only when the rectangle really differs, not on every mouse message.
    if (r != m_dragRect) {
        m_dragRect = r;
        if (IPDFViewSite* site = GetViewSite(m_page))
            site->Invalidate();
    }
    return 1;
}

void CRectLinkTool::Draw(CBrxEdtPage*, CDC* dc)
{
    QPainter* painter = dc ? dc->GetPainter() : nullptr;
    if (!painter || m_dragRect.IsRectEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(QColor(0x00, 0xFF, 0xFF, 0x78), 1));
    painter->setBrush(QColor(0x00, 0x00, 0xFF, 0x5A));
    painter->drawRect(QRect(m_dragRect.left, m_dragRect.top, m_dragRect.Width(), m_dragRect.Height()));
    painter->restore();
}

int CRectLinkTool::OnLButtonUp(CBrxEdtPage*, UINT flags, CPoint pt)
{
    CBrxEdtPage* page = m_page;
    if (!page)
        return 0;
    IPDFViewSite* site = GetViewSite(page);
    // A click makes no link.
    if (std::abs(pt.x - m_press.x) < kDragThreshold && std::abs(pt.y - m_press.y) < kDragThreshold) {
        Reset();
        if (site)
            site->Invalidate();
        return 0;
    }
    m_current = (flags & MK_SHIFT) ? CLineTool::Snap45(m_press, pt) : pt;
    const PdfPointF a = page->DeviceToPage(m_press), b = page->DeviceToPage(m_current);
    // The corners are sorted after conversion, because the drag may run in any direction and page
    // coordinates need not run the same way as device coordinates.
    const PdfRectF box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    // The rectangle stays drawn while the dialog is open.
    const bool made = MakeLink(page, box, LinkSettings{});
    Reset();
    if (site)
        site->Invalidate();
    if (!made)
        return 0; // cancelled: the tool stays current for another try
    if (m_host)
        m_host->SetCurrentTool("Hand", 1);
    return 1;
}

int CRectLinkTool::OnSelectionCommand(CBrxEdtPage* page, UINT)
{
    IDocServices* doc = page ? page->GetDocServices() : nullptr;
    // Without a selection the page's text is not read.
    int first = -1, last = -1;
    if (page)
        page->GetTextSelection(&first, &last);
    // Either index being negative means there is no selection; `page` is known to be non-null once
    // both are valid.
    IPdfEngineTextPage* text = first >= 0 && last >= 0 ? page->GetTextPage() : nullptr;
    if (!doc || !text || !CanAnnotate(doc))
        return 0;
    if (!text->IsPrepared())
        text->Prepare();
    const std::vector<PdfRectF> lines = BuildTextMarkupQuads(text, first, last);
    if (lines.empty())
        return 0;
    PdfRectF box = lines.front();
    for (const PdfRectF& r : lines) {
        // Both edges of a line are compared in each direction, so a line with swapped edges still
        // counts fully. Lines spanning 100 to 300 and 50 to 200 give one box from 50 to 300.
        box.left = std::min({box.left, r.left, r.right});
        box.right = std::max({box.right, r.left, r.right});
        box.bottom = std::min({box.bottom, r.bottom, r.top});
        box.top = std::max({box.top, r.bottom, r.top});
    }
    // A link over text is usually meant to be found by its text, not by a frame.
    LinkSettings settings;
    settings.visible = false;
    const bool made = MakeLink(page, box, settings);
    // The selection is dropped only after the dialog is confirmed, so a cancelled attempt can be
    // repeated on the same text.
    if (made)
        page->SetTextSelection(-1, -1, 0);
    if (IPDFViewSite* site = GetViewSite(page))
        site->Invalidate();
    return made ? 1 : 0;
}

bool CRectLinkTool::MakeLink(CBrxEdtPage* page, const PdfRectF& box, LinkSettings settings)
{
    CBrxEdt_LinkSettingDlg dlg;
    dlg.m_settings = settings;
    if (dlg.DoModal() != IDOK)
        return false;
    IDocServices* doc = page->GetDocServices();
    IPdfEngineAnnotList* list = page->GetAnnotList();
    IPdfEngineAnnot* link = list ? list->Create(kPdfAnnotLink) : nullptr;
    if (!doc || !link)
        return true; // confirmed, though nothing could be made
    // A prompt still open for an earlier link is answered as cancelled, so that link goes too.
    if (m_destinationPrompt)
        m_destinationPrompt->close();
    NewLinkRecord made;
    made.modifiedBefore = doc->IsModified() != 0;
    const AnnotSettingRecord* rec = CAnnotSettings::Instance()->GetRecord(kPdfAnnotLink);
    link->SetFlags(kPdfAnnotFlagPrint);
    link->SetAuthor(rec->author);
    link->SetSubject(rec->subject);
    link->SetName(NewAnnotName());
    const QByteArray now = FormatPdfDateNow();
    link->SetDate(now, kPdfAnnotCreationDate);
    link->SetDate(now, kPdfAnnotModDate);
    link->SetRect(box);
    // With no earlier settings to compare, everything but a page-view target is written.
    ApplyLinkSettings(link, nullptr, dlg.m_settings);
    // Recorded with the link's own page; a link has no pop-up and stays unselected.
    CompleteNewAnnot(page, link, false, false);
    if (dlg.m_settings.action == LinkAction::PageView) {
        const CUndoManager* undo = doc->GetUndoManager();
        // The position counts the steps done, so the step just recorded sits one below it: at
        // position 3 it is item 2. This has to follow CompleteNewAnnot, or an older step would be
        // taken for the link's making.
        made.creation = undo->GetPosition() > 0 ? undo->GetItem(undo->GetPosition() - 1) : nullptr;
        m_destinationPrompt = SetLinkDestinationLater(page, link, &made);
    }
    return true;
}
