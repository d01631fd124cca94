/*
 * Makes a sticky note from a press and a release. The press only remembers the page, and only when
 * its document may be annotated; the release creates the note, fills in its properties, leaves the
 * tool unless it is to be kept, and then completes the note and opens its pop-up. Without a
 * remembered page the release does nothing.
 */
#include "annot/NoteTool.h"

#include "annot/AnnotNames.h"
#include "annot/AnnotNewDefaults.h"
#include "annot/AnnotSelection.h"
#include "annot/AnnotSettings.h"
#include "app/AppServices.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "engine/PdfAnnot.h"

int CNoteTool::Activate(int keep)
{
    m_keep = keep;
    ClearToolSelection(m_host);
    m_pane.Attach(m_host);
    return 1;
}

void CNoteTool::Deactivate(IPDFTool*)
{
    m_page = nullptr;
    ClearToolSelection(m_host);
}

int CNoteTool::OnLButtonDown(CBrxEdtPage* page, UINT, CPoint)
{
    IDocServices* doc = page ? page->GetDocServices() : nullptr;
    m_page = doc && CanAnnotate(doc) ? page : nullptr;
    return m_page ? 1 : 0;
}

int CNoteTool::OnLButtonUp(CBrxEdtPage*, UINT, CPoint pt)
{
    // The note goes on the page of the press.
    CBrxEdtPage* page = m_page;
    m_page = nullptr;
    if (!page)
        return 0;
    IPdfEngineAnnotList* list = page->GetAnnotList();
    IPdfEngineAnnot* note = list ? list->Create(kPdfAnnotNote) : nullptr;
    if (note) {
        const AnnotSettingRecord* rec = CAnnotSettings::Instance()->GetRecord(kPdfAnnotNote);
        note->SetFlags(kPdfAnnotFlagPrint);
        note->SetBorderWidth(1);
        note->SetBorderStyle(kPdfBorderSolid);
        // A negative setting means no colour was chosen, and the stored one for notes is taken.
        const int chosen = m_host ? m_host->GetSetting(kPdfAnnotNote) : -1;
        const COLORREF colour = chosen >= 0 ? COLORREF(chosen) : AnnotToolColour(*rec, kPdfAnnotNote);
        note->SetColor(colour);
        note->SetAuthor(rec->author);
        note->SetOpacity(rec->opacity);
        note->SetIconName("Comment");
        note->SetName(NewAnnotName());
        const PdfPointF at = page->DeviceToPage(pt);
        // Page y grows upwards, so the click is the top-left corner: a click at (100, 700) gives x
        // 100 to 120 and y 680 to 700.
        note->SetRect(PdfRectF{at.x, at.y - kSide, at.x + kSide, at.y});
        // Read once, so that both dates are equal.
        const QByteArray now = FormatPdfDateNow();
        note->SetDate(now, kPdfAnnotCreationDate);
        note->SetDate(now, kPdfAnnotModDate);
    }
    // The switch back to "Hand" empties the selection, so the note is completed after it.
    if (!m_keep && m_host)
        m_host->SetCurrentTool("Hand", 1);
    if (note) {
        CompleteNewAnnot(page, note);
        page->CreateNotePopup(note, 1);
    }
    return 1;
}
