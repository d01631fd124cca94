/*
 * Opens a PDF through the engine, keeps its passwords and file identity, and passes selection,
 * undo and permission requests between the views and the application. Opening or attaching fills
 * m_engine, which page counts, permission checks and selection input then use. Page objects come
 * from the first view that has a page window, not from the engine. The selection owns clones of
 * the items given to it, oldest first, and drags and keys go through it from the newest back.
 */
#include "document/VorelPDFDoc.h"

#include "app/interfaces/SelItem.h"
#include "document/DocAppLink.h"
#include "document/NewDocumentName.h"
#include "document/NoUserPrompts.h"
#include "document/SafeFileReplace.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPermissions.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Counts questions, not loads: the first Load runs before any question, so three wrong answers
// make four loads in all.
constexpr int kMaxOpenPasswordTries = 3;
constexpr int kMaxPermissionPasswordTries = 4;

QString ObjectOwner(const ISelItem* item)
{
    QString name;
    item->GetOwnerName(name);
    return name;
}

// Offers a key to the selected objects, newest first; the first that claims it answers.
int DispatchSelectionKey(IDocServices* doc, const std::vector<std::unique_ptr<ISelItem>>& selection, UINT key,
                         UINT flags, bool down)
{
    // The return value of SelectionKey says whether the item claims the key, and handled carries
    // its answer. A claimed key with handled still 0 ends the search and returns 0, just as when
    // no item claims it.
    for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
        int handled = 0;
        if (docapp::SelectionKey(doc, it->get(), key, flags, down, &handled))
            return handled;
    }
    return 0;
}

} // namespace

CVorelPDFDoc::CVorelPDFDoc() : m_prompts(std::make_unique<CNoUserPrompts>()) {}

CVorelPDFDoc::~CVorelPDFDoc()
{
    if (m_engine)
        m_engine->SetPageTreeMendNotice({}); // before the receiver goes
    m_mendReceiver.reset();
    // The cached item, undo data and selection go while the engine still exists, so nothing their
    // destructors do can meet a deleted engine document.
    m_cached.reset();
    m_undo.reset();
    m_selection.clear();
    m_engine.reset();
    WipeSecret(m_password);
    WipeSecret(m_ownerPassword);
    m_pendingSecurity.Clear();
}

void CVorelPDFDoc::SetTitle(const QString& title)
{
    m_title = title;
    NotifyTitleChanged();
}

// An unreadable file is turned down before m_engine is touched. Each later failure leaves m_engine
// empty, so an engine document held before the call is gone by then.
BOOL CVorelPDFDoc::OnOpenDocument(const QString& path)
{
    // A file that cannot be read at all never reaches the engine.
    {
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly)) {
            if (m_prompts)
                m_prompts->ShowFileUnreadable(path);
            return FALSE;
        }
    }
    // What a save of this file that was killed left beside it goes now.
    RemoveStaleWrites(path);

    m_engine.reset(PDSDK_NewDocument());
    if (!m_engine) {
        if (m_prompts)
            m_prompts->ShowOpenError(path);
        return FALSE;
    }
    m_engine->SetStaysOpen();
    int status = m_engine->Load(path, 0);
    const QString displayName = QFileInfo(path).fileName();

    for (int tries = 0; status == kPdfLoadPassword && tries < kMaxOpenPasswordTries; ++tries) {
        QString entered;
        const bool asked = m_prompts && (tries > 0 ? m_prompts->AskOpenPasswordAgain(displayName, &entered)
                                                   : m_prompts->AskOpenPassword(displayName, &entered));
        if (!asked) {
            WipeSecret(entered);
            m_engine.reset();
            return FALSE; // cancelled: no message
        }
        QByteArray utf8 = entered.toUtf8();
        m_engine->SetPassword(utf8);
        WipeSecret(utf8);
        status = m_engine->Load(path, 0);
        if (status == kPdfLoadOk) {
            m_password = entered;
            // A password that gives owner access is kept as the permission password, another one
            // as the open password; m_password holds it in both cases.
            if (m_engine->IsOwnerAccess()) {
                m_pendingSecurity.PermPassword = entered;
                m_ownerPassword = entered;
            } else
                m_pendingSecurity.OpenPassword = entered;
        }
        // entered shares its buffer with the members set above. WipeSecret detaches it first, so
        // only this copy is zeroed and the members keep their text.
        WipeSecret(entered);
    }

    // A file that loads but has no pages counts as not opened and gets the general open error.
    if (status == kPdfLoadOk && m_engine->GetPageCount() > 0) {
        m_ownerAccess = m_engine->IsOwnerAccess() ? 1 : 0;
        // The stamp is taken from this name and the digest needs both, so these three steps must
        // keep their order.
        m_pathName = AbsoluteNameAsReached(path);
        m_fileStamp = FileStamp::Of(m_pathName);
        m_fileDigest.Start(m_pathName, m_fileStamp);
        m_title = QFileInfo(path).completeBaseName();
        AddToRecentFiles(m_pathName);
        docapp::NotifyDocumentOpened(m_pathName);
        WatchPageTreeMends();
        // The damage is told once, the pages it cost first.
        if (const int unreadable = m_engine->GetUnreadablePageCount(); unreadable > 0 && m_prompts)
            m_prompts->ShowPagesUnreadable(path, unreadable);
        else if (m_engine->WasRepaired() && m_prompts)
            m_prompts->ShowRepaired(path);
        return TRUE;
    }

    m_engine.reset();
    WipeSecret(m_password);
    m_pendingSecurity.ClearPasswords();
    if (m_prompts) {
        if (status == kPdfLoadPassword)
            m_prompts->ShowWrongPassword(path);
        else
            m_prompts->ShowOpenError(path);
    }
    return FALSE;
}

void CVorelPDFDoc::OnCloseDocument() { docapp::NotifyDocumentClosing(this); }

// Takes ownership of doc in place of any engine document held before; a null doc changes nothing
// and returns 0.
int CVorelPDFDoc::AttachEngineDocument(IPdfEngineDocument* doc, const QString& title)
{
    if (!doc)
        return 0;
    m_engine.reset(doc);
    m_engine->SetStaysOpen();
    m_title = title;
    m_createdInMemory = true;
    m_ownerAccess = doc->IsOwnerAccess() ? 1 : 0;
    // Pages of a protected file keep its protection, so the new file opens with its password.
    QByteArray password = doc->GetProtectionPassword();
    m_password = QString::fromUtf8(password);
    WipeSecret(password);
    return 1;
}

QString CVorelPDFDoc::MakeNewDocumentPath()
{
    return MakeUntitledName(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                            docapp::UntitledBaseName());
}

// Views are held as plain pointers and not deleted here, so a view must be removed before it is
// destroyed. Null and repeated views are ignored, which keeps title notices to one per view.
void CVorelPDFDoc::AddView(IDocumentView* view)
{
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void CVorelPDFDoc::RemoveView(IDocumentView* view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

// Views are tried in the order they were added. When none has a page window the result is null,
// and the page lookups below return null too.
IDocumentView* CVorelPDFDoc::GetPageViewHost() const
{
    for (IDocumentView* view : m_views)
        if (view->GetPageViewWnd())
            return view;
    return nullptr;
}

CWnd* CVorelPDFDoc::GetPageViewWnd() const
{
    IDocumentView* host = GetPageViewHost();
    return host ? host->GetPageViewWnd() : nullptr;
}

int CVorelPDFDoc::GetPageCount() { return m_engine ? m_engine->GetPageCount() : 0; }

CBrxEdtPage* CVorelPDFDoc::GetPage(int index)
{
    IDocumentView* view = GetPageViewHost();
    if (!view || index < 0 || index >= view->GetViewPageCount())
        return nullptr;
    return view->GetViewPage(index);
}

CBrxEdtPage* CVorelPDFDoc::FindPageByEnginePage(PdfPageHandle handle)
{
    IDocumentView* view = GetPageViewHost();
    return view ? view->FindViewPage(handle) : nullptr;
}

// index may be null, and it is left unwritten when there is no page view or its current page is
// negative.
CBrxEdtPage* CVorelPDFDoc::GetCurrentPage(int* index)
{
    IDocumentView* view = GetPageViewHost();
    const int current = view ? view->GetViewCurrentPage() : -1;
    if (current < 0)
        return nullptr;
    if (index)
        *index = current;
    return view->GetViewPage(current);
}

void CVorelPDFDoc::SetModified(int modified)
{
    // Reduced to 0 or 1 first, so that 5 after 1 is no change and the views are not told again.
    modified = modified ? 1 : 0;
    if (modified == m_modified)
        return;
    m_modified = modified;
    NotifyTitleChanged();
}

void CVorelPDFDoc::NotifyTitleChanged()
{
    for (IDocumentView* view : m_views)
        view->OnDocumentTitleChanged();
}

void CVorelPDFDoc::AddToRecentFiles(const QString& path) { docapp::AddRecentFile(path); }

// ---- selection ----

void CVorelPDFDoc::SetCachedObject(const ISelItem* item)
{
    if (!item) {
        m_cached.reset();
        return;
    }
    if (m_cached && m_cached->GetObject() == item->GetObject())
        return;
    m_cached.reset(item->Clone());
}

int CVorelPDFDoc::IsSelected(void* object)
{
    for (auto it = m_selection.rbegin(); it != m_selection.rend(); ++it)
        if ((*it)->GetObject() == object)
            return 1;
    return 0;
}

int CVorelPDFDoc::AddToSelection(const ISelItem* item)
{
    if (!item)
        return -1;
    // An object already selected keeps its place, and its index is returned. With three items, a
    // match on the newest has rend - it = 3 and gives 2; a match on the oldest has 1 and gives 0.
    for (auto it = m_selection.rbegin(); it != m_selection.rend(); ++it)
        if ((*it)->GetObject() == item->GetObject())
            return int(m_selection.rend() - it) - 1;
    m_selection.emplace_back(item->Clone());
    return int(m_selection.size()) - 1;
}

void CVorelPDFDoc::RemoveFromSelection(const ISelItem* item)
{
    if (!item)
        return;
    for (auto it = m_selection.rbegin(); it != m_selection.rend(); ++it) {
        if ((*it)->GetObject() == item->GetObject()) {
            // The base() of a reverse iterator points one past its element, so the next iterator's
            // base() is the element itself. The erase invalidates it, hence the immediate return.
            m_selection.erase(std::next(it).base());
            return;
        }
    }
}

ISelItem* CVorelPDFDoc::GetSelectionItem(int index)
{
    if (index < 0 || index >= int(m_selection.size()))
        return nullptr;
    return m_selection[index].get();
}

// Reaches only selected items whose owner name is "Annot", in any letter case; the others are
// passed over.
void CVorelPDFDoc::DispatchUpdateDrag(CBrxEdtPage* page, int part, CPoint press, CPoint last, CPoint now, int first)
{
    // A drag moves or reshapes the selected annotations: the recordings are called off first.
    const RecordingsCalledOff off(m_engine.get());
    for (auto it = m_selection.rbegin(); it != m_selection.rend(); ++it)
        if (ObjectOwner(it->get()).compare(QLatin1String("Annot"), Qt::CaseInsensitive) == 0)
            docapp::AnnotUpdateDrag(it->get(), page, part, press, last, now, first);
}

void CVorelPDFDoc::DispatchApplyDrag(CBrxEdtPage* page, int part, CPoint press, CPoint now)
{
    const RecordingsCalledOff off(m_engine.get());
    for (auto it = m_selection.rbegin(); it != m_selection.rend(); ++it)
        if (ObjectOwner(it->get()).compare(QLatin1String("Annot"), Qt::CaseInsensitive) == 0)
            docapp::AnnotApplyDrag(it->get(), page, part, press, now);
    m_cached.reset();
}

int CVorelPDFDoc::DispatchKeyDown(CBrxEdtPage*, UINT key, UINT, UINT flags)
{
    // A key on a selection may move or delete it: the recordings are called off first.
    const RecordingsCalledOff off(m_engine.get());
    return DispatchSelectionKey(this, m_selection, key, flags, true);
}

int CVorelPDFDoc::DispatchKeyUp(CBrxEdtPage*, UINT key, UINT, UINT flags)
{
    const RecordingsCalledOff off(m_engine.get());
    return DispatchSelectionKey(this, m_selection, key, flags, false);
}

// ---- undo, permissions ----

CUndoManager* CVorelPDFDoc::GetUndoManager()
{
    // Made on the first request and then kept; ResolveUndoItems works only on one that already
    // exists.
    if (!m_undo)
        m_undo = docapp::NewUndoManager(this);
    return m_undo.get();
}

void CVorelPDFDoc::ResolveUndoItems()
{
    if (m_undo)
        docapp::ResolveUndoItems(m_undo.get());
}

// Each output may be null when the caller does not need it. Without an engine the permission word
// is 0, and the flags are worked out from that and m_ownerAccess.
void CVorelPDFDoc::GetPermissions(int* modify, int* assemble, int* annotate, int* fillForms, int* copy, int* extract,
                                  int* modifyAnnotate)
{
    const int word = m_engine ? m_engine->GetPermissions() : 0;
    const PdfPermissionFlags f = PdfComputePermissionFlags(word, m_ownerAccess);
    if (modify)
        *modify = f.modify;
    if (assemble)
        *assemble = f.assemble;
    if (annotate)
        *annotate = f.annotate;
    if (fillForms)
        *fillForms = f.fillForms;
    if (copy)
        *copy = f.copy;
    if (extract)
        *extract = f.accessibility;
    if (modifyAnnotate)
        *modifyAnnotate = f.modifyAndAnnotate;
}

// Returns the owner access held at the end, without asking when it is already there or when the
// engine or the prompts are missing. A cancelled question ends the loop at once, and so does the
// fourth refusal.
int CVorelPDFDoc::PromptPermissionPassword()
{
    if (!m_engine || !m_prompts)
        return m_ownerAccess;
    if (m_ownerAccess)
        return 1;
    int accepted = 0;
    for (int refused = 0; refused < kMaxPermissionPasswordTries;) {
        QString entered;
        if (!m_prompts->AskPermissionPassword(&entered))
            break;
        QByteArray utf8 = entered.toUtf8();
        {
            // The inner block ends this object before the next question, so it spans the check and
            // not the time a prompt is open.
            const RecordingsCalledOff off(m_engine.get()); // the user's answer, checked at once
            accepted = m_engine->Authenticate(utf8.constData(), int(utf8.size()), 1) ? 1 : 0;
        }
        WipeSecret(utf8);
        if (accepted)
            m_ownerPassword = entered;
        WipeSecret(entered);
        if (accepted)
            break;
        ++refused;
    }
    if (accepted)
        m_ownerAccess = 1;
    return m_ownerAccess;
}
