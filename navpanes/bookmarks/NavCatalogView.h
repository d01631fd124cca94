#pragma once
// The bookmarks pane: the document's outline as a tree. A click goes to the bookmark's place; the
// context menu adds, adds a child, renames, deletes and sets the destination; dragging an item onto
// another places it right after that one (never into its own subtree).

#include "navpanes/NavViewCaption.h"
#include "navpanes/bookmarks/BookmarkEditor.h"
#include "platform/Wnd.h"

#include <QPointer>
#include <QStandardItemModel>
#include <memory>
#include <set>

class CBrxEdt_PDFView;
class CCatalogTree;
class CSetDestinationDlg;
class IDocServices;
class QStandardItem;
class QTreeView;

// The caption: options (menu IDR_EDIT_CATALOG_ITEM), add, rename, delete, and the tree's text size.
class CNavCatalogCaption : public CNavViewCaption {
    Q_OBJECT
public:
    explicit CNavCatalogCaption(QWidget* parent = nullptr);
};

class CBrxEdt_NavCatalogView : public CWnd {
    Q_OBJECT
public:
    CBrxEdt_NavCatalogView(QWidget* parent, IDocServices* doc, CBrxEdt_PDFView* pageView);
    ~CBrxEdt_NavCatalogView() override;

    // Reads the outline again (the document was loaded or reloaded).
    void Reload();
    // A new top-level bookmark at the end going to the given place; 1 when made.
    int AddBookmark(int page, const QString& title, float left, float top, float zoom);
    // The menu commands, on the item with this bookmark id (0: none).
    void RunCommand(UINT command, int targetId);
    // The item whose title is `text`, or null; for the driver and tests.
    QStandardItem* FindItem(const QString& text) const;
    // Drops `id` after `ontoId` under that item's parent; false when refused (own subtree).
    bool DropOnto(int id, int ontoId);
    // Whether the drag of `id` may end on `ontoId` (the tree shows the no-drop cursor otherwise).
    bool CanDropOnto(int id, int ontoId) const;
    void GoTo(int id);
    QTreeView* Tree() const;
    CBookmarkEditor& Editor() { return *m_editor; }
    // The tree's text height in pixels: 22 to 32 in steps of 2.
    void SetTextHeight(int pixels);
    // The selected item's bookmark id, 0 for none.
    int SelectedId() const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void Rebuild();
    void AddItems(QStandardItem* parent, IPdfEngineBookmark* bookmark);
    int IdOf(const QModelIndex& index) const;
    PdfDestination ViewPlace() const;
    void StartRename(int id);
    void OnItemChanged(QStandardItem* item);
    void ShowMenu(const QPoint& at);
    void InstallCommands();

    IDocServices* m_doc;
    QPointer<CBrxEdt_PDFView> m_pageView;
    std::unique_ptr<CBookmarkEditor> m_editor;
    QStandardItemModel m_model;
    CCatalogTree* m_tree = nullptr;
    QPointer<CSetDestinationDlg> m_destDlg;
    std::set<int> m_expanded;
    bool m_rebuilding = false;
    int m_textHeight = 22;
};
