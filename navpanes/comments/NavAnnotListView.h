#pragma once
// The comments pane: the annotations of the document (links and pop-ups aside), one group per page
// that has any, in page order. A group's header expands or collapses its rows; a row shows the
// type icon, the author and date, and the contents. Clicking a row selects its annotation in the
// document and brings it into view; the row's more menu deletes it. The list is built a page per
// timer tick, follows the annotation notices, and is dropped (built again when next shown) after
// page operations. Rows know their annotation by page and object number and look it up when used,
// so nothing they hold outlives the annotation.

#include "app/Listeners.h"
#include "navpanes/NavViewCaption.h"
#include "platform/Wnd.h"

#include <QFont>
#include <QImage>
#include <QPointer>

#include <memory>
#include <vector>

class CBrxEdt_PDFView;
class CBrxEdtPage;
class CVorelPDFDoc;
class IPdfEngineAnnot;
class QLineEdit;
class CBrxEdt_NavAnnotListView;

struct CAnnotListItem {
    int page = -1;
    int annotId = 0;
    int type = 0;
    QString header; // "author, date"
    QString contents;
    CRect rect; // list coordinates, before scrolling
    bool pressed = false, hovered = false, selected = false;
    bool moreVisible = false, moreHovered = false, morePressed = false;
};

struct CAnnotListGroup {
    int page = 0;
    bool expanded = true;
    CRect rect; // from the header's top to the last row's bottom
    bool toggleHovered = false, togglePressed = false;
    std::vector<std::unique_ptr<CAnnotListItem>> rows;
};

// The caption: title, a search box with its clear box and search button, and the tool bar (whose
// sort, expand, collapse and filter buttons show disabled: the list has no such views).
class CNavAnnotListCaption : public CNavViewCaption {
    Q_OBJECT
public:
    explicit CNavAnnotListCaption(QWidget* parent = nullptr);
    void GetHeaderHeight(int width, int* height) override;
    // The search button: searches for the box's text when it has any.
    void OnSearch();
    void OnClear();

protected:
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;

private:
    CBrxEdt_NavAnnotListView* Pane() const;
    void LayoutSearchRow(int width);
    QLineEdit* m_box = nullptr;
    CWnd* m_searchButton = nullptr;
    CRect m_clearRect;
    bool m_clearHovered = false;
    QImage m_searchIcon;
};

class CBrxEdt_NavAnnotListView : public CWnd, public IPDFDocObserver {
    Q_OBJECT
public:
    CBrxEdt_NavAnnotListView(QWidget* parent, CVorelPDFDoc* doc, CBrxEdt_PDFView* pageView);
    ~CBrxEdt_NavAnnotListView() override;
    void SetCaption(CNavViewCaption* caption) { m_caption = caption; }

    // Starts the timed build when the list is empty and not being built (the pane was shown).
    void OnInitialUpdate();
    // Builds every page at once, ending a timed build still running; pages a worker holds are left
    // to a timed build that goes on from the first of them.
    void Reload();
    void InsertAnnot(int page, IPdfEngineAnnot* annot);
    void RemoveAnnot(int page, IPdfEngineAnnot* annot);
    // An annotation changed: its row reads it again and the list is laid out again.
    void Relayout(int page, IPdfEngineAnnot* annot);
    void Search(const QString& text);
    void ClearSearch();
    void DropAllGroups();
    void ToggleGroup(int index);
    // Selects the row: its annotation in the document, brought into view unless from the results.
    void SelectRow(CAnnotListItem* row, bool fromResults);
    // Deletes the row's annotation with undo; the row goes when the annotation is gone.
    void DeleteRowAnnot(CAnnotListItem* row);

    bool IsBuilding() const { return m_timer != 0; }
    bool InSearchMode() const { return !m_results.empty(); }
    const std::vector<std::unique_ptr<CAnnotListGroup>>& Groups() const { return m_groups; }
    const std::vector<std::unique_ptr<CAnnotListItem>>& Results() const { return m_results; }
    // The first shown row whose contents are `text`, or null; its client rectangle.
    CAnnotListItem* FindRow(const QString& text) const;
    CRect ClientRectOf(const CAnnotListItem* row) const;
    // The annotation of a row, looked up on its page now; null when it is gone.
    IPdfEngineAnnot* AnnotOf(const CAnnotListItem* row, CBrxEdtPage** page = nullptr) const;

    // IPDFDocObserver: page operations drop the groups.
    void OnAfterInsertPages(IDocServices* doc, int, int) override { DropFor(doc); }
    void OnAfterDeletePages(IDocServices* doc, int, int) override { DropFor(doc); }
    void OnAfterReplacePages(IDocServices* doc, int, IPdfEngineDocument*, const std::vector<int>&) override
    {
        DropFor(doc);
    }
    void OnAfterMovePages(IDocServices* doc, int, const std::vector<int>&) override { DropFor(doc); }

protected:
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnTimer(UINT_PTR id) override;
    void OnShowWindow(BOOL show, UINT status) override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnMouseLeave() override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPt) override;
    void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;

private:
    void DropFor(IDocServices* doc);
    // The page's group in *out (null when it lists nothing); false, with nothing read, while a
    // worker holds the document (a recording): the build comes back to the page later.
    bool BuildPageGroup(int page, std::unique_ptr<CAnnotListGroup>* out);
    std::unique_ptr<CAnnotListItem> MakeRow(int page, IPdfEngineAnnot* annot) const;
    void ReadRow(CAnnotListItem* row, IPdfEngineAnnot* annot) const;
    void StopBuild();
    void LayoutGroups() { LayoutGroupsFrom(0); }
    // Places groups from `first` on below the ones before it, which keep their places: the timed
    // build lays out only the group it adds, so a long list does not grow slower page by page.
    void LayoutGroupsFrom(size_t first);
    void LayoutResults();
    int MeasureRow(const CAnnotListItem& row, int width) const;
    int ContentBottom() const;
    int& Scroll() { return InSearchMode() ? m_resultScroll : m_groupScroll; }
    void ClampScroll();
    void ForgetRows();
    void RemoveRowsOf(int page, int annotId);
    CAnnotListItem* RowAt(CPoint pt) const;
    CAnnotListGroup* ToggleAt(CPoint pt) const;
    CRect MoreRect(const CAnnotListItem& row, int scroll) const;
    CRect ToggleRect(const CAnnotListGroup& group) const;
    const QImage& TypeIcon(int type);
    void DrawRow(QPainter& p, const CAnnotListItem& row, int scroll);
    void ShowMoreMenu(CAnnotListItem* row, CPoint pt);

    CVorelPDFDoc* m_doc;
    QPointer<CBrxEdt_PDFView> m_pageView;
    QPointer<CNavViewCaption> m_caption;
    std::vector<std::unique_ptr<CAnnotListGroup>> m_groups;
    std::vector<std::unique_ptr<CAnnotListItem>> m_results;
    CAnnotListItem* m_hovered = nullptr;
    CAnnotListItem* m_selected = nullptr;
    int m_groupScroll = 0, m_resultScroll = 0; // pixels, 0 or negative
    bool m_buildStarted = false;
    int m_nextPage = -1;
    UINT_PTR m_timer = 0;
    bool m_registered = false;
    QFont m_titleFont, m_contentsFont, m_headerFont;
    QImage m_icons[40];
    bool m_iconTried[40] = {};
    QImage m_expandedIcon, m_collapsedIcon, m_moreIcon, m_emptyPicture;
};
