/*
 * Undoes and redoes page changes by swapping in whole captured contents. RecordPageChange captures
 * the page, runs the change, captures again and gives both states to an undo item. Undo and Redo
 * share Apply, which looks the page up by its engine handle each time, since the page object may
 * have been replaced meanwhile.
 */
#include "edit/PageContentUndo.h"

#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "docview/PageRefresh.h"
#include "edit/PageObjUndo.h"
#include "edit/ParaEditSession.h"

CPageContentUndo::CPageContentUndo(IDocServices* doc, CBrxEdtPage* page, const QString& name,
                                   IPdfEngineContentState* before, IPdfEngineContentState* after,
                                   std::weak_ptr<CParaEditSession> session)
    : m_doc(doc), m_page(page && page->GetEnginePage() ? page->GetEnginePage()->GetHandle() : nullptr), m_name(name),
      m_before(before), m_after(after), m_session(std::move(session))
{
}

void CPageContentUndo::Apply(const IPdfEngineContentState* state)
{
    CBrxEdtPage* page = m_doc && m_page ? m_doc->FindPageByEnginePage(m_page) : nullptr;
    if (!page || !page->GetEnginePage() || !state)
        return;
    const std::shared_ptr<CParaEditSession> session = m_session.lock();
    // The session's run is ended before the content is replaced under it, and the session is
    // synchronized again only after the refresh.
    if (session)
        session->EndRun();
    if (!page->GetEnginePage()->RestoreContent(state))
        return;
    // The hot object was picked from the content just replaced, so it is dropped before the page
    // is redrawn.
    page->SetHotPageObject(nullptr);
    page->SetEditFlags(page->GetEditFlags() | 2);
    m_doc->SetModified(1);
    RefreshChangedPage(page);
    if (session)
        session->Resync();
}

bool RecordPageChange(CBrxEdtPage* page, const QString& name, const std::weak_ptr<CParaEditSession>& session,
                      const std::function<bool()>& change)
{
    IPdfEnginePage* engine = page ? page->GetEnginePage() : nullptr;
    IDocServices* doc = page ? page->GetDocServices() : nullptr;
    if (!engine || !doc)
        return false;
    // Must come before the change runs. If the change reports false, this reference lets the state
    // go and nothing is marked modified.
    EngineRef<IPdfEngineContentState> before(engine->CaptureContent());
    if (!before || !change())
        return false;
    page->SetEditFlags(page->GetEditFlags() | 2);
    doc->SetModified(1);
    RefreshChangedPage(page);
    EngineRef<IPdfEngineContentState> after(engine->CaptureContent());
    if (after)
        doc->GetUndoManager()->AddItem(
            new CPageContentUndo(doc, page, name, before.release(), after.release(), session));
    return true;
}
