// One paragraph removed with its undo record. It is the removal of a batch of one
// (RemoveParagraphs, the road the editor's Delete takes), so both are the same write; the record
// keeps the page's content before and after, so that undo puts the text back exactly where it was
// in the drawing order, under what covered it, and redo takes it away again.

#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuPage.h"
#include "engine/mupdf/para/MuParagraph.h"

int MuStructAnalyser::RemoveParagraph(IPdfEngineParagraph* paragraph, IPdfEngineParaUndo* undo)
{
    auto* p = dynamic_cast<MuParagraph*>(paragraph);
    if (!m_page || !p || p->m_owner != this || !p->Editable())
        return 0;
    DocChange change(m_page->DocMutex());
    auto* record = dynamic_cast<MuParaUndo*>(undo);
    // Captured whether recorded or not: a removal that fails half way gives the page back.
    EngineRef<IPdfEngineContentState> before(m_page->CaptureContent());
    if (!before)
        return 0;
    const unsigned id = p->m_id;
    if (p->m_sources.empty()) {
        // A box that never reached the page (made, nothing written in it yet) only leaves the list.
        p->m_gone = true;
        m_list.erase(std::remove(m_list.begin(), m_list.end(), p), m_list.end());
        m_framesAll = true;
        BoxMayMove(*p);
    } else if (RemoveParagraphs(&id, 1) != 1) {
        if (!m_page->IsContentAt(before.get()))
            RestorePage(before.get());
        return 0;
    }
    if (record) {
        EngineRef<IPdfEngineContentState> after(m_page->CaptureContent());
        if (!after)
            return 1; // removed; the record stays empty and undoes nothing
        record->RecordPage(std::move(before), std::move(after));
    }
    return 1;
}

IPdfEngineContentState* MuStructAnalyser::CapturePage() { return m_page ? m_page->CaptureContent() : nullptr; }

int MuStructAnalyser::RestorePage(const IPdfEngineContentState* state)
{
    if (!m_page || !state)
        return 0;
    DocChange change(m_page->DocMutex());
    if (!m_page->RestoreContent(state))
        return 0;
    // Fonts this editor added that the content put back shows nothing in go, as after every write:
    // a new box adds its font with the box, before its first text.
    m_fonts.Reset(m_page->Doc().Pdf(), m_page->PageObject());
    PruneFonts(nullptr);
    // The paragraphs are read again as the page shows now; a holder that reads them aside does so.
    if (m_undoReadAside || !Reanalyse())
        m_read.current = false;
    return 1;
}
