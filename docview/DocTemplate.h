#pragma once
// The document template: opening a file makes the document, a child frame with its host view and a tab in the
// main window; documents made in memory come the same way. It owns the open documents.

#include "app/AppFactories.h"

#include <QPointer>

#include <memory>
#include <vector>

class CVorelPDFDoc;
class CVorelPDFView;
class CMainFrame;
class CBrxEdt_ShowView;
class CBrxEdt_PDFView;
class CWnd;
class IDocPrompts;

class CVorelPDFDocTemplate : public IDocumentTemplate {
public:
    CVorelPDFDocTemplate();
    ~CVorelPDFDocTemplate() override;

    IDocServices* GetActiveDocument() override;
    IDocServices* OpenDocumentFile(const QString& path) override;
    IDocServices* OpenEngineDocument(IPdfEngineDocument* doc, const QString& title, bool markModified) override;
    IDocServices* NewDocument() override;
    bool IsFileOpen(const QString& path) const override;

    // Who answers the prompts of documents opened from now on (the scripted driver); null: the dialogs.
    using PromptsFactory = std::function<std::unique_ptr<IDocPrompts>()>;
    void SetPromptsFactory(PromptsFactory factory) { m_promptsFactory = std::move(factory); }
    // The navigation panel and the page organiser of every window opened from now on (the panels
    // subsystem provides them); without them a window has neither.
    using NavPanelFactory = std::function<CWnd*(CBrxEdt_ShowView*, CBrxEdt_PDFView*)>;
    using OrganizerFactory = std::function<CWnd*(CVorelPDFView*)>;
    void SetWindowPaneFactories(NavPanelFactory navPanel, OrganizerFactory organizer)
    {
        m_navPanelFactory = std::move(navPanel);
        m_organizerFactory = std::move(organizer);
    }

    // Run on every new document window, so feature subsystems add their commands to it.
    using ViewExtension = std::function<void(CVorelPDFView& view)>;
    void AddViewExtension(ViewExtension extension) { m_viewExtensions.push_back(std::move(extension)); }

    int GetDocumentCount() const { return int(m_docs.size()); }
    CVorelPDFDoc* GetDocument(int index) const;
    CVorelPDFView* FindView(CVorelPDFDoc* doc) const;

private:
    struct Entry;
    IDocServices* Show(std::unique_ptr<CVorelPDFDoc> doc);
    void OnViewDestroyed(CVorelPDFDoc* doc);
    void LinkRecentFilesToFrame(CMainFrame* frame);

    std::vector<std::unique_ptr<Entry>> m_docs;
    PromptsFactory m_promptsFactory;
    NavPanelFactory m_navPanelFactory;
    OrganizerFactory m_organizerFactory;
    std::vector<ViewExtension> m_viewExtensions;
    bool m_recentLinked = false;
};
