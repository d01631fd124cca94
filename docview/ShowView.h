#pragma once
// The container of one document window in page-view mode: the navigation panel on the left (when one is
// plugged in) and the page view on the right.

#include "platform/Wnd.h"

#include <functional>

class CVorelPDFDoc;
class CBrxEdt_PDFView;
class IPdfEngineAnnot;

// What the show view needs of the navigation panel the panels subsystem plugs in.
class INavigationPanel {
public:
    virtual void SetExpanded(BOOL expand) = 0;
    virtual BOOL IsExpanded() const = 0;
    // The width the panel wants; the show view gives it that much of its width as it can.
    virtual int GetPanelWidth() const = 0;
    // The document was read again.
    virtual void ReloadPanes() = 0;
    // The comments list follows the annotations of the page (0-based) of the panel's document.
    virtual void NotifyAnnotAdded(int page, IPdfEngineAnnot* annot) = 0;
    virtual void NotifyAnnotRemoved(int page, IPdfEngineAnnot* annot) = 0;
    virtual void NotifyAnnotChanged(int page, IPdfEngineAnnot* annot) = 0;
    // A new top-level bookmark at the end going to the place (page points); 1 when made.
    virtual int AddBookmark(int page, const QString& title, float left, float top, float zoom) = 0;

protected:
    virtual ~INavigationPanel() = default;
};

class CBrxEdt_ShowView : public CWnd {
    Q_OBJECT
public:
    // Makes the navigation panel beside a page view; the panels subsystem provides it.
    using NavPanelFactory = std::function<CWnd*(CBrxEdt_ShowView* host, CBrxEdt_PDFView* pageView)>;

    explicit CBrxEdt_ShowView(CVorelPDFDoc* doc, QWidget* parent = nullptr,
                              const NavPanelFactory& navPanelFactory = {});

    CBrxEdt_PDFView* GetPDFView() const { return m_pageView; }
    CVorelPDFDoc* GetDocumentServices() const { return m_doc; }
    CWnd* GetNavPanel() const { return m_navPanel; }
    INavigationPanel* GetNavigationPanel() const;
    // Expands (1) or collapses (0) the navigation panel; nothing without one.
    void ShowNavPanel(BOOL expand);
    BOOL IsNavPanelExpanded() const;
    // After a save replaced the document's file: the page view and the panel read it again.
    void Reload();
    void OnInitialUpdate();

protected:
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;

private:
    CVorelPDFDoc* m_doc;
    CBrxEdt_PDFView* m_pageView = nullptr;
    CWnd* m_navPanel = nullptr;
};
