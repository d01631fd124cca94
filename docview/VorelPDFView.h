#pragma once
// The view of every document window: shows the show view (navigation panel and page view) or, in organiser
// mode, the page organiser full-window, and carries out the document's commands.

#include "document/DocumentView.h"
#include "docview/FrameDocumentLink.h"
#include "docview/TranslatePaneLink.h"
#include "frame/FrameDocView.h"
#include "platform/Wnd.h"

#include <functional>

class CVorelPDFDoc;
class CBrxEdt_ShowView;
class CBrxEdt_PDFView;

class CVorelPDFView : public CWnd, public IFrameDocView, public IDocumentView {
    Q_OBJECT
public:
    // Makes the full-window page organiser of a document (the page organising subsystem provides it).
    using OrganizerFactory = std::function<CWnd*(CVorelPDFView* host)>;

    explicit CVorelPDFView(CVorelPDFDoc* doc, QWidget* parent = nullptr,
                           const std::function<CWnd*(CBrxEdt_ShowView*, CBrxEdt_PDFView*)>& navPanelFactory = {});

    // ---- document commands, tool switches and permission checks (docview/HostViewCommands.cpp) ----
    // Fills the command table; run once by the constructor.
    void InstallCommands();
    // A command a feature subsystem adds to this window; it routes like the window's own. Without
    // `run` the id only has its update (a button that opens a menu).
    void AddCommand(UINT id, std::function<void()> run, UpdateHandler update);
    // Runs or updates a command of this window's own table alone, without routing on to the page
    // view: how the page view reaches what the subsystems added here.
    BOOL RunOwnCommand(UINT id, CCmdUI* ui) { return DispatchOwn(id, ui); }
    // The document window that holds a child window (none outside one).
    static CVorelPDFView* Holding(const QWidget* child);
    // ---- end of the commands block ----

    ~CVorelPDFView() override;

    CVorelPDFDoc* GetDocument() const { return m_doc; }
    CBrxEdt_ShowView* GetShowView() const { return m_pShowView; }
    CBrxEdt_PDFView* GetPDFView() const;
    CWnd* GetOrganizer() const { return m_pOrganizer; }

    void OnInitialUpdate();
    void SetOrganizerFactory(OrganizerFactory factory) { m_organizerFactory = std::move(factory); }
    // The translation pane of the page view (none: selections are not translated).
    void SetTranslatePaneFactory(TranslatePaneFactory factory) { m_translatePaneFactory = std::move(factory); }
    const TranslatePaneFactory& GetTranslatePaneFactory() const { return m_translatePaneFactory; }
    bool CanShowOrganizer() const { return bool(m_organizerFactory); }
    void CreateOrganizer();
    void ShowOrganizer();
    void ShowPageView();
    // The document reloaded its file: the show view reads it again.
    void Reload();
    // IDocumentView: the document's title or modified mark changed (the tab follows); it was saved under a
    // new name (the show view reads it again); its pages, through the page view.
    void OnDocumentTitleChanged() override;
    void OnDocumentReloaded() override;
    void OnDocumentReopened() override;
    void SaveNotePopups() override;
    void SaveAllNotePopupTexts() override { SaveNotePopups(); }
    int GetViewPageCount() override;
    CBrxEdtPage* GetViewPage(int index) override;
    CBrxEdtPage* FindViewPage(PdfPageHandle handle) override;
    int GetViewCurrentPage() override;
    // Where the title change goes (the frame's tab of this window).
    void SetTitleChangedHandler(std::function<void()> handler) { m_titleChanged = std::move(handler); }
    // Where the organiser-mode flag lives (the main frame's); without it page-view mode is kept.
    void SetOrganizerModeAccess(std::function<bool()> get, std::function<void(bool)> set)
    {
        m_getOrganizerMode = std::move(get);
        m_setOrganizerMode = std::move(set);
    }
    void OnActivateView(bool activate);

    // Commands go to this view first, then to its page view.
    BOOL OnCmdMsg(UINT id, CCmdUI* ui) override;

    // IFrameDocView
    CWnd* GetViewWnd() override { return this; }
    IFrameDocument* GetFrameDocument() override;
    CWnd* GetPageViewWnd() override;
    bool IsNavPanelVisible() const override;
    void NotifyDocumentActivation(bool active) override;
    void ResetTransientState() override;

protected:
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override {}

private:
    CVorelPDFDoc* m_doc;
    CFrameDocumentLink m_frameLink{m_doc};
    CBrxEdt_ShowView* m_pShowView = nullptr;
    CWnd* m_pOrganizer = nullptr;
    OrganizerFactory m_organizerFactory;
    TranslatePaneFactory m_translatePaneFactory;
    std::function<void()> m_titleChanged;
    std::function<bool()> m_getOrganizerMode;
    std::function<void(bool)> m_setOrganizerMode;
};
