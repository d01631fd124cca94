/*
 * Turns files and engine documents into open documents with a window each, and keeps the list that
 * owns them. OpenDocumentFile and OpenEngineDocument prepare a document and pass it to Show, which
 * builds the view and adds an Entry to m_docs; NewDocument takes the same road through
 * OpenEngineDocument. The destruction of a view leads back to OnViewDestroyed, which closes the
 * document and removes its entry. Factories and extensions are read at opening time, so they have
 * to be set beforehand.
 */
#include "docview/DocTemplate.h"

#include "app/VorelPDFApp.h"
#include "document/VorelPDFDoc.h"
#include "docview/DialogPrompts.h"
#include "docview/VorelPDFView.h"
#include "engine/EngineHandles.h"
#include "frame/ChildFrame.h"
#include "frame/MainFrame.h"
#include "platform/WinApp.h"

#include <QDir>
#include <QFileInfo>

// Owns the document but only watches the widgets: a QPointer turns null when the window is deleted
// elsewhere.
struct CVorelPDFDocTemplate::Entry {
    std::unique_ptr<CVorelPDFDoc> doc;
    QPointer<CVorelPDFView> view;
    QPointer<CWnd> window; // the child frame, or the view itself without a main window
};

CVorelPDFDocTemplate::CVorelPDFDocTemplate() = default;

CVorelPDFDocTemplate::~CVorelPDFDocTemplate()
{
    // Windows first (they save their view and refer to their documents), then the documents.
    std::vector<std::unique_ptr<Entry>> docs = std::move(m_docs);
    // Deleting a window below raises its view's destroyed signal. OnViewDestroyed then finds an
    // empty m_docs, so it neither disturbs the list being walked nor closes the document a second
    // time.
    m_docs.clear();
    for (auto& entry : docs) {
        if (entry->window)
            delete entry->window.data();
        entry->doc->OnCloseDocument();
    }
}

CVorelPDFDoc* CVorelPDFDocTemplate::GetDocument(int index) const
{
    return index >= 0 && index < int(m_docs.size()) ? m_docs[size_t(index)]->doc.get() : nullptr;
}

CVorelPDFView* CVorelPDFDocTemplate::FindView(CVorelPDFDoc* doc) const
{
    // Gives null both for an unknown document and for one whose view is already gone.
    for (const auto& entry : m_docs)
        if (entry->doc.get() == doc)
            return entry->view;
    return nullptr;
}

IDocServices* CVorelPDFDocTemplate::GetActiveDocument()
{
    if (CMainFrame* frame = GetAppMainFrame()) {
        if (IFrameDocView* active = frame->GetActiveDocView())
            for (const auto& entry : m_docs)
                if (entry->view && static_cast<IFrameDocView*>(entry->view.data()) == active)
                    return entry->doc.get();
        return nullptr;
    }
    // Without a main window nothing tracks the active view, so the document opened last counts.
    // With one, there is no such fallback: an active view not in the list gives null.
    return m_docs.empty() ? nullptr : m_docs.back()->doc.get();
}

IDocServices* CVorelPDFDocTemplate::OpenDocumentFile(const QString& path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // A file already open is shown again, not opened twice.
    for (const auto& entry : m_docs) {
        // Documents made in memory are skipped because their path name is only a name to show.
        // Both sides are plain text, so a link to an open file does not match here, unlike in
        // IsFileOpen.
        if (entry->doc->GetPathName() == absolute && !entry->doc->IsCreatedInMemory()) {
            if (CMainFrame* frame = GetAppMainFrame())
                if (auto* child = qobject_cast<CChildFrame*>(entry->window.data()))
                    frame->MDIActivate(child);
            return entry->doc.get();
        }
    }
    auto doc = std::make_unique<CVorelPDFDoc>();
    // Set before opening, since opening may have to ask for a password.
    doc->SetPrompts(m_promptsFactory ? m_promptsFactory() : CreateDialogPrompts());
    if (!doc->OnOpenDocument(absolute))
        return nullptr;
    return Show(std::move(doc));
}

bool CVorelPDFDocTemplate::IsFileOpen(const QString& path) const
{
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    const QString absolute = QDir::cleanPath(file.absoluteFilePath());
    for (const auto& entry : m_docs) {
        if (entry->doc->IsCreatedInMemory())
            continue;
        const QString open = entry->doc->GetPathName();
        // The canonical path resolves links, so a link to an open file counts as open. It is empty
        // for a file that does not exist; without the check, two different missing files would
        // compare as equal.
        if (open == absolute || (!canonical.isEmpty() && QFileInfo(open).canonicalFilePath() == canonical))
            return true;
    }
    return false;
}

IDocServices* CVorelPDFDocTemplate::OpenEngineDocument(IPdfEngineDocument* engine, const QString& title,
                                                       bool markModified)
{
    // NewDocument gives up its engine only on a non-null result, so a null result has to leave the
    // engine with the caller.
    if (!engine)
        return nullptr;
    auto doc = std::make_unique<CVorelPDFDoc>();
    doc->SetPrompts(m_promptsFactory ? m_promptsFactory() : CreateDialogPrompts());
    QString name = title.isEmpty() ? CVorelPDFDoc::MakeNewDocumentPath() : title;
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    if (!doc->AttachEngineDocument(engine, name))
        return nullptr;
    doc->SetPathName(name); // a name to show, not a file: the first save asks for one
    // Done before Show, whose first tab title already reads the modified flag.
    if (markModified)
        doc->SetModified(1);
    return Show(std::move(doc));
}

IDocServices* CVorelPDFDocTemplate::NewDocument()
{
    // Holds the engine until a document has taken it over, so the failing paths below need no
    // cleanup of their own.
    EngineDocumentRef engine(PDSDK_NewDocument());
    if (!engine || !engine->CreateNew(595.0f, 842.0f, 1))
        return nullptr;
    IDocServices* doc = OpenEngineDocument(engine.get(), QString(), true);
    if (doc)
        (void)engine.release(); // the document owns it now
    return doc;
}

IDocServices* CVorelPDFDocTemplate::Show(std::unique_ptr<CVorelPDFDoc> doc)
{
    auto entry = std::make_unique<Entry>();
    CVorelPDFDoc* raw = doc.get();
    entry->doc = std::move(doc);
    CMainFrame* frame = GetAppMainFrame();
    CVorelPDFView* view = nullptr;
    if (frame) {
        LinkRecentFilesToFrame(frame);
        CChildFrame* child = frame->CreateChildFrame();
        view = new CVorelPDFView(raw, child, m_navPanelFactory);
        view->SetOrganizerFactory(m_organizerFactory);
        // Extensions run before OnInitialUpdate, so what they add is in place at the view's first
        // update.
        for (const ViewExtension& extend : m_viewExtensions)
            extend(*view);
        view->SetOrganizerModeAccess([frame] { return frame->IsOrganizerMode() != 0; },
                                     [frame](bool on) { frame->SetOrganizerMode(on); });
        // Names no tab, because the frame retitles the active one; the direct call below therefore
        // waits until MDIActivate. A document without an engine counts as not encrypted.
        const auto updateTitle = [frame, raw] {
            IPdfEngineDocument* engine = raw->GetEngineDocument();
            frame->UpdateActiveTabTitle(raw->GetTitle(), raw->IsModified(), engine && engine->IsEncrypted());
        };
        view->SetTitleChangedHandler(updateTitle);
        child->SetDocView(view);
        entry->window = child;
        entry->view = view;
        view->OnInitialUpdate();
        frame->AddDocumentTab(child);
        frame->MDIActivate(child);
        // The new tab's title says at once what the document is ("[Encrypted]"), not only after
        // its first change.
        updateTitle();
    } else {
        // With no parent the view is itself the top-level window, so the entry holds it as both
        // window and view.
        view = new CVorelPDFView(raw, nullptr, m_navPanelFactory);
        view->SetOrganizerFactory(m_organizerFactory);
        for (const ViewExtension& extend : m_viewExtensions)
            extend(*view);
        view->resize(900, 700);
        entry->window = view;
        entry->view = view;
        view->show();
        view->OnInitialUpdate();
    }
    // The document pointer is captured because the view is half destroyed when the signal comes
    // and can no longer be asked. The connection has no receiver object, so the template must
    // outlive its views, which its destructor ensures by deleting the windows first.
    QObject::connect(view, &QObject::destroyed, [this, raw] { OnViewDestroyed(raw); });
    m_docs.push_back(std::move(entry));
    return raw;
}

void CVorelPDFDocTemplate::OnViewDestroyed(CVorelPDFDoc* doc)
{
    for (auto it = m_docs.begin(); it != m_docs.end(); ++it) {
        if ((*it)->doc.get() == doc) {
            // Closed before the erase, which frees the document. The loop must stop there, as the
            // iterator is no longer valid.
            doc->OnCloseDocument();
            m_docs.erase(it);
            return;
        }
    }
}

void CVorelPDFDocTemplate::LinkRecentFilesToFrame(CMainFrame* frame)
{
    if (m_recentLinked)
        return;
    // Set before anything is checked, so the linking is tried once, even when there is no
    // application object.
    m_recentLinked = true;
    auto* app = GetVorelApp();
    // A copy: changes take effect only through SetLinks. A recent-files link already present is
    // left alone.
    CMainFrameLinks links = frame->GetLinks();
    if (app && !links.recentFiles) {
        links.recentFiles = [app] { return app->GetRecentFileList().Paths(); };
        links.removeRecentFile = [app](int index) { app->RemoveRecentFile(index); };
        frame->SetLinks(links);
    }
}
