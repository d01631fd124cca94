#include "annot/TextMarkupTool.h"

#include "annot/AnnotCursors.h"
#include "annot/AnnotNewDefaults.h"
#include "annot/AnnotSelection.h"
#include "app/AppServices.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "docview/PDFViewSite.h"
#include "docview/TextMarkupQuads.h"
#include "docview/selecttext/SelectTextTool.h"
#include "engine/PdfAnnot.h"
#include "engine/PdfDocument.h"
#include "engine/PdfTextPage.h"
#include "resources/ResourceIds.h"

#include <cstdlib>

int CTextMarkupTool::Activate(int)
{
    ClearToolSelection(m_host);
    m_pane.Attach(m_host);
    return 1;
}

void CTextMarkupTool::Deactivate(IPDFTool* next)
{
    m_pressed = false;
    m_pressPage = nullptr;
    // A drag still waiting for its page's text in the select-text tool was this tool's: left, it
    // marks nothing, and selects nothing under the tool chosen now (even the select-text tool).
    if (IPDFTool* select = m_host ? m_host->FindToolByName("SelectText") : nullptr)
        select->Deactivate(next);
    ClearToolSelection(m_host);
    // The button lets go of the pane before the pane goes.
    m_pane.Destroy(m_host);
}

IViewEventSink* CTextMarkupTool::GetEventSink()
{
    // Presses on existing annotations and objects still reach their handlers.
    return m_host ? m_host->FindViewEventSink("Base") : nullptr;
}

template <class Call> int CTextMarkupTool::Forward(Call call)
{
    IPDFTool* select = m_host ? m_host->FindToolByName("SelectText") : nullptr;
    if (!select)
        return -1;
    select->SetCursorOption(0);
    const int result = call(select);
    select->SetCursorOption(1);
    return result;
}

int CTextMarkupTool::OnLButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    IDocServices* doc = page ? page->GetDocServices() : nullptr;
    if (!doc || !CanAnnotate(doc))
        return 0;
    m_pressed = true;
    m_pressPage = page;
    m_press = pt;
    const int result = Forward([&](IPDFTool* t) { return t->OnLButtonDown(page, flags, pt); });
    return result < 0 ? 1 : result;
}

int CTextMarkupTool::OnMouseMove(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    SetAnnotCursor(page, IDC_CURSOR_MARKUP);
    if (!m_pressed)
        return 1;
    const int result = Forward([&](IPDFTool* t) { return t->OnMouseMove(page, flags, pt); });
    return result < 0 ? 1 : result;
}

int CTextMarkupTool::OnLButtonUp(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    if (!m_pressed)
        return 0;
    m_pressed = false;
    CBrxEdtPage* pressPage = m_pressPage;
    m_pressPage = nullptr;
    // A click (under 4 pixels both ways) marks nothing and leaves the text selection alone.
    if (std::abs(pt.x - m_press.x) < kDragThreshold && std::abs(pt.y - m_press.y) < kDragThreshold)
        return 1;
    const int result = Forward([&](IPDFTool* t) { return t->OnLButtonUp(page, flags, pt); });
    if (result < 0 || !pressPage)
        return 1;
    // The selection lives on the page where the drag started; a drag begun before that page's
    // text was read selects once it is, and is marked then.
    auto* select = dynamic_cast<CSelectTextTool*>(m_host->FindToolByName("SelectText"));
    if (select && select->AfterGesture([this, pressPage] { MarkSelection(pressPage); }))
        return result;
    MarkSelection(pressPage);
    return result;
}

int CTextMarkupTool::OnSelectionCommand(CBrxEdtPage* page, UINT commandId)
{
    IDocServices* doc = page ? page->GetDocServices() : nullptr;
    if (!doc || !CanAnnotate(doc))
        return 0;
    // The selection bar's button, a change: the page's recordings are called off before its reads.
    const RecordingsCalledOff off(doc->GetEngineDocument());
    IPdfEngineAnnot* made = MarkSelection(page);
    // The selection bar's note button: a highlight whose comment is typed at once.
    if (made && commandId == ID_SELECTION_NOTE)
        page->CreateNotePopup(made, 1);
    return made ? 1 : 0;
}

IPdfEngineAnnot* CTextMarkupTool::MarkSelection(CBrxEdtPage* page)
{
    IPdfEngineAnnot* made = CreateMarkup(page);
    if (made)
        CompleteNewAnnot(page, made);
    page->SetTextSelection(-1, -1, 0);
    if (IPDFViewSite* site = GetViewSite(page))
        site->Invalidate();
    return made;
}

IPdfEngineAnnot* CTextMarkupTool::CreateMarkup(CBrxEdtPage* page)
{
    // Without a selection the page's text is not read.
    int first = -1, last = -1;
    page->GetTextSelection(&first, &last);
    IPdfEngineTextPage* text = first >= 0 && last >= 0 ? page->GetTextPage() : nullptr;
    if (!text)
        return nullptr;
    if (!text->IsPrepared())
        text->Prepare();
    // A range that covers no glyph box makes no markup: an annotation without quads marks nothing.
    const std::vector<PdfRectF> lines = BuildTextMarkupQuads(text, first, last);
    if (lines.empty())
        return nullptr;
    std::vector<PdfPointF> points;
    if (m_type == kPdfAnnotCaret) {
        // A caret has no quads: it marks the insertion point after the selection's last line.
        const PdfRectF& end = lines.back();
        const float half = end.Height() / 4;
        points = {{end.right - half, end.bottom}, {end.right + half, end.top}};
    } else {
        points = TextMarkupQuadPoints(lines);
    }
    IPdfEngineAnnotList* list = page->GetAnnotList();
    IPdfEngineAnnot* annot = list ? list->Create(m_type) : nullptr;
    if (!annot)
        return nullptr;
    StampNewAnnot(m_host, annot, NewAnnotStamp{false, true});
    if (!annot->SetPoints(points.data(), static_cast<int>(points.size()), 0)) {
        list->Remove(annot);
        return nullptr;
    }
    return annot;
}
