#include "edit/ParaUndo.h"

#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "docview/PageRefresh.h"
#include "edit/PageObjUndo.h"
#include "edit/ParaEditSession.h"

CParaUndoItem::CParaUndoItem(IDocServices* doc, PdfPageHandle page, IPdfEngineParaUndo* record, const QString& name,
                             std::weak_ptr<CParaEditSession> session)
    : m_doc(doc), m_page(page), m_record(record), m_name(name), m_session(std::move(session))
{
}

void CParaUndoItem::Apply(bool undo)
{
    CBrxEdtPage* page = m_doc && m_page ? m_doc->FindPageByEnginePage(m_page) : nullptr;
    if (!page || !page->GetEnginePage() || !m_record)
        return;
    const std::shared_ptr<CParaEditSession> session = m_session.lock();
    if (session)
        session->EndRun();
    // The session's paragraphs when they are the page as it stands: the paragraph put back is read
    // again alone where it can be. Otherwise the page's objects are put back without reading its
    // paragraphs, and whoever needs them reads them aside (the session, the touch-up tool's frames).
    IPdfEngineStructAnalyser* analyser = session ? session->CurrentAnalyserFor(m_doc, m_page) : nullptr;
    const bool held = analyser != nullptr;
    EngineRef<IPdfEngineStructAnalyser> own;
    if (!analyser) {
        own.reset(PDSDK_CreateLogicalStructAnalyser());
        if (!own || !own->Attach(page->GetEnginePage()))
            return;
        // Its paragraphs go with it: a change put back as the page's content reads none of them.
        own->SetUndoReadAside(1);
        analyser = own.get();
    }
    if (!(undo ? m_record->Undo(analyser) : m_record->Redo(analyser)))
        return;
    page->SetEditFlags(page->GetEditFlags() | 2);
    m_doc->SetModified(1);
    // Before the page's refresh, which tells the session of the change: it knows by then whether
    // it reads the page again.
    if (session && (held || session->Page() == page))
        session->Resync(held);
    RefreshChangedPage(page);
}
