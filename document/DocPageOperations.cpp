// Page operations of a document: each tells the observers before and after and records its undo item.
#include "document/VorelPDFDoc.h"

#include "app/Language.h"
#include "document/DocAppLink.h"
#include "document/DocNotify.h"
#include "document/PageUndoItems.h"
#include "resources/ResourceIds.h"

#include <QFileInfo>

#include <set>

namespace {

// Every index names a page of a document of pageCount pages (each once when unique).
bool PagesExist(const PageList& pages, int pageCount, bool unique)
{
    std::set<int> seen;
    for (int i : pages)
        if (i < 0 || i >= pageCount || (unique && !seen.insert(i).second))
            return false;
    return !pages.empty();
}

} // namespace

// ---- page operations ----
// An operation on pages that do not exist is refused before anyone is told of it; one the engine
// refuses after the before-notice ends with the refusal notice in place of the after-notice, so
// that every before-notice has its pair.

int CVorelPDFDoc::Refused()
{
    docnotify::PageOperationRefused(this);
    // The engine refused on pages it could not read: the user hears why nothing happened.
    if (m_prompts)
        m_prompts->ShowPagesNotChanged();
    return 0;
}

bool CVorelPDFDoc::KeepsProtectionOf(IPdfEngineDocument* source, bool stamped)
{
    if (!source || !source->IsProtected())
        return true; // nothing to keep
    const QString sourceName =
        source->GetPath().isEmpty() ? LoadLangString(IDS_UNTITLED) : QFileInfo(source->GetPath()).fileName();
    if (m_createdInMemory) {
        // A document made here takes the protection of the first protected file its pages come
        // from, as extracted pages do.
        const int taken = m_engine->TakeSecurityOf(source);
        if (taken == kSecurityTaken) {
            if (m_password.isEmpty()) {
                QByteArray password = m_engine->GetProtectionPassword();
                m_password = QString::fromUtf8(password);
                WipeSecret(password);
            }
            return true;
        }
        if (m_prompts)
            m_prompts->ShowProtectionNotKept(sourceName, taken == kSecurityConflict);
        return false;
    }
    // The document's file stays as the user made it: the pages go in with what protects it when
    // that keeps them as safe as their own file did, and less safe only when asked (once per
    // source file: a command may take its pages in several steps). A removal waiting for the save
    // leaves them in the clear.
    const PdfProtection written = ProtectionAfterSave(m_pendingSecurity, m_engine->GetProtection());
    if (ProtectionCovers(written, source->GetProtection()))
        return true;
    const QString sourcePath = source->GetPath();
    if (!sourcePath.isEmpty() && m_clearPagesAgreed.contains(sourcePath))
        return true;
    const bool weaker = written.algorithm != kPdfSecurityNone;
    if (!m_prompts || !m_prompts->AskInsertProtectedPages(sourceName, m_title, weaker, stamped))
        return false;
    m_clearPagesAgreed << sourcePath;
    return true;
}

int CVorelPDFDoc::DeletePages(int index, int count)
{
    RecordingsCalledOff off(m_engine.get()); // the views record again after the change
    if (!m_engine || count <= 0)
        return 0;
    const int pageCount = m_engine->GetPageCount();
    if (index < 0 || count >= pageCount || index > pageCount - count)
        return 0; // outside the document, or every page: a document keeps at least one
    EngineRef<IPdfEnginePageOrganizer> organizer(m_engine->GetPageOrganizer());
    if (!organizer)
        return 0;
    auto item = std::make_unique<CDeletePagesUndo>(this, index, count);
    item->Begin();
    docnotify::BeforeDeletePages(this, index, count);
    const int ok = organizer->DeletePages(index, count);
    organizer.reset();
    if (!ok)
        return Refused(); // nothing changed, so nothing to undo
    item->End();
    docnotify::AfterDeletePages(this, index, count);
    docapp::AddUndoItem(GetUndoManager(), item.release());
    return 1;
}

int CVorelPDFDoc::InsertPages(int index, IPdfEngineDocument* source, const PageList& pages, int, int, const QString&)
{
    RecordingsCalledOff off(m_engine.get()); // the views record again after the change
    if (!m_engine || !source || index < 0 || index > m_engine->GetPageCount() ||
        !PagesExist(pages, source->GetPageCount(), false) || !KeepsProtectionOf(source))
        return 0;
    EngineRef<IPdfEnginePageOrganizer> organizer(m_engine->GetPageOrganizer());
    if (!organizer)
        return 0;
    const int count = int(pages.size());
    auto item = std::make_unique<CInsertPagesUndo>(this, index, count);
    item->Begin();
    docnotify::BeforeInsertPages(this, index, count);
    const int ok = organizer->InsertPages(index, source, pages.data(), count);
    organizer.reset();
    if (!ok)
        return Refused(); // nothing changed, so nothing to undo
    docnotify::AfterInsertPages(this, index, count);
    item->End();
    docapp::AddUndoItem(GetUndoManager(), item.release());
    return 1;
}

int CVorelPDFDoc::ReplacePages(int index, IPdfEngineDocument* source, const PageList& pages)
{
    RecordingsCalledOff off(m_engine.get()); // the views record again after the change
    if (!m_engine || !source || !PagesExist(pages, source->GetPageCount(), false))
        return 0;
    const int count = int(pages.size());
    if (index < 0 || index > m_engine->GetPageCount() - count || !KeepsProtectionOf(source))
        return 0;
    EngineRef<IPdfEnginePageOrganizer> organizer(m_engine->GetPageOrganizer());
    if (!organizer)
        return 0;
    auto item = std::make_unique<CReplacePagesUndo>(this, index, count);
    item->Begin();
    docnotify::BeforeReplacePages(this, index, source, pages);
    const int ok = organizer->ReplacePages(index, count, source, pages.data(), count);
    organizer.reset();
    if (!ok)
        return Refused(); // nothing changed, so nothing to undo
    docnotify::AfterReplacePages(this, index, source, pages);
    item->End();
    docapp::AddUndoItem(GetUndoManager(), item.release());
    return 1;
}

int CVorelPDFDoc::MovePages(int destination, const PageList& pages)
{
    RecordingsCalledOff off(m_engine.get()); // the views record again after the change
    if (!m_engine)
        return 0;
    const int pageCount = m_engine->GetPageCount();
    if (destination < 0 || destination > pageCount || !PagesExist(pages, pageCount, true))
        return 0;
    EngineRef<IPdfEnginePageOrganizer> organizer(m_engine->GetPageOrganizer());
    if (!organizer)
        return 0;
    docnotify::BeforeMovePages(this, destination, pages);
    // The listed pages move as a list: repeating a move of "the first listed index" would move the wrong pages
    // for scattered lists and backward moves.
    const int ok = organizer->MovePages(destination, pages.data(), int(pages.size()));
    organizer.reset();
    if (!ok)
        return Refused(); // nothing changed, so nothing to undo
    docnotify::AfterMovePages(this, destination, pages);
    docapp::AddUndoItem(GetUndoManager(), new CMovePagesUndo(this, destination, pages));
    return 1;
}

int CVorelPDFDoc::ExtractPages(const PageList& pages, IPdfEngineDocument* target)
{
    RecordingsCalledOff off(m_engine.get()); // the views record again after the change
    if (!m_engine)
        return 0;
    EngineRef<IPdfEnginePageOrganizer> organizer(m_engine->GetPageOrganizer());
    if (!organizer)
        return 0;
    if (pages.empty())
        return 1;
    // The new document keeps this one's protection: its pages are never written in the clear.
    if (const int taken = target->TakeSecurityOf(m_engine.get()); taken != kSecurityTaken) {
        if (m_prompts)
            m_prompts->ShowProtectionNotKept(m_title, taken == kSecurityConflict);
        return 0;
    }
    docnotify::BeforeExtractPages(this, pages, target);
    const int ok = organizer->ExtractPages(pages.data(), int(pages.size()), target);
    organizer.reset();
    if (!ok)
        return Refused();
    docnotify::AfterExtractPages(this, pages, target);
    return 1;
}

int CVorelPDFDoc::RotatePage(int page, int rotation)
{
    RecordingsCalledOff off(m_engine.get()); // the views record again after the change
    if (!m_engine || page < 0 || page >= m_engine->GetPageCount())
        return 0;
    EngineRef<IPdfEnginePageOrganizer> organizer(m_engine->GetPageOrganizer());
    if (!organizer)
        return 0;
    auto item = std::make_unique<CPagePropertyUndo>(this, page, rotation);
    // Read from the engine page itself: a document without a page view must rotate too.
    EngineRef<IPdfEnginePage> enginePage(m_engine->GetPage(page));
    item->SetOldRotation(enginePage ? enginePage->GetRotation() : 0);
    enginePage.reset();
    docnotify::BeforeRotatePage(this, page, rotation);
    const int ok = organizer->SetRotation(page, rotation);
    organizer.reset();
    if (!ok)
        return Refused(); // nothing changed, so nothing to undo
    docnotify::AfterRotatePage(this, page, rotation);
    docapp::AddUndoItem(GetUndoManager(), item.release());
    return 1;
}
