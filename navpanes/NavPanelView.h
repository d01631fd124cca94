#pragma once
// The navigation panel at the left of a document window: a strip of six buttons and, while
// expanded, one pane at a time under its caption (thumbnails, bookmarks, comments, attachments,
// search, layers). Panes are built on first use and kept; the panel is widened or narrowed with
// the grip on its right edge and remembers its width, whether it is expanded and the chosen pane.

#include "docview/PdfView.h"
#include "docview/ShowView.h"
#include "platform/Wnd.h"
#include "ui/DrawButton.h"

#include <QFont>
#include <QPointer>

#include <memory>

class CVorelPDFDoc;
class CNavViewCaption;
class CBrxEdt_NavAnnotListView;
class QRubberBand;

// The strip: a vertical group that draws the checked and hovered buttons on rounded backgrounds.
class CNavStripButtonGroup : public CDrawButtonGroup {
public:
    using CDrawButtonGroup::CDrawButtonGroup;
    void SetStateColors(COLORREF checked, COLORREF hover)
    {
        m_checkedColor = checked;
        m_hoverColor = hover;
    }
    void Draw(CDC* dc) override;

private:
    COLORREF m_checkedColor = RGB(196, 198, 200), m_hoverColor = RGB(220, 222, 225);
};

class CNavStripButton : public CDrawButton {
public:
    void CalcSize(int* width, int* height, BOOL withText) override;
};

// Settings of the panel (section "NavPanel").
namespace navsettings {
constexpr const char* kSection = "NavPanel";
constexpr int kDefaultWidth = 320;
} // namespace navsettings

class CBrxEdt_NavPanelView : public CWnd, public INavigationPanel, public IDrawButtonSource {
    Q_OBJECT
public:
    static constexpr int kStripWidth = 72, kGripWidth = 12, kSlotCount = 6;

    CBrxEdt_NavPanelView(CVorelPDFDoc* doc, CBrxEdt_PDFView* pageView, CWnd* rightPanel, QWidget* parent);
    ~CBrxEdt_NavPanelView() override;

    // Builds the strip and the first pane (the window exists once constructed).
    void Create();

    CVorelPDFDoc* GetDocument() const { return m_doc; }
    CBrxEdt_PDFView* GetPageView() const { return m_pageView; }

    void SetExpanded(BOOL expand) override;
    BOOL IsExpanded() const override { return m_expanded; }
    int GetPanelWidth() const override { return m_width; }
    void SelectPaneByCommand(UINT command);
    // Called after the document was read again.
    void ReloadPanes() override;
    void NotifyAnnotAdded(int page, IPdfEngineAnnot* annot) override;
    void NotifyAnnotRemoved(int page, IPdfEngineAnnot* annot) override;
    void NotifyAnnotChanged(int page, IPdfEngineAnnot* annot) override;
    int AddBookmark(int page, const QString& title, float left, float top, float zoom) override;
    // The comments pane, null until it was first shown.
    CBrxEdt_NavAnnotListView* CommentsPane() const;
    // Changes the width by dx pixels; at 84 pixels or less the panel collapses to 80.
    void OnResizeBy(int dx);

    CWnd* GetPaneView(int row) const { return row >= 0 && row < kSlotCount ? m_views[row].data() : nullptr; }
    int GetCheckedCommand() const;
    // The shown strip or caption button of a command (the driver clicks it).
    bool FindShownButton(UINT command, CWnd** host, CRect* rect) const override;

protected:
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnMouseLeave() override;
    void OnDestroy() override;
    bool event(QEvent* e) override;

private:
    void ShowPane(UINT command);
    void SelectPane(CWnd* view);
    void OnPaneCommand(UINT command);
    void OnToggleExpand();
    void LayoutStrip();
    void LayoutPanes();
    CRect PaneArea() const;
    int StripGroupWidth() const;
    void MovePanelAndPageView(int right);
    void SaveSettings();

    CVorelPDFDoc* m_doc;
    QPointer<CBrxEdt_PDFView> m_pageView;
    QPointer<CWnd> m_rightPanel;
    std::unique_ptr<CNavStripButtonGroup> m_strip;
    CDrawButtonTracker m_tracker{[this](CPoint pt) { return m_strip ? m_strip->HitTest(pt) : nullptr; }};
    CDrawButton* m_checked = nullptr;
    CDrawButton* m_pressed = nullptr;
    QFont m_titleFont;
    QPointer<CNavViewCaption> m_captions[kSlotCount];
    QPointer<CWnd> m_views[kSlotCount];
    CRect m_stripRect, m_gripRect;
    BOOL m_expanded = TRUE;
    int m_width = navsettings::kDefaultWidth; // wanted; the window may be narrower
    bool m_dragging = false;
    CPoint m_pressPoint;
    QRubberBand* m_dragBar = nullptr;
    bool m_saved = false;
};
