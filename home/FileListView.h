#pragma once
// The scrolling window of a drawn file list: it owns the entry group, scrolls it by wheel, scroll
// bar and keys (never past either end), tracks hover and selection, fires the entries' buttons and
// opens an entry on double-click. Tile thumbnails are made on a worker thread with their own
// document handles and filled in when ready; the window never renders one itself.

#include "home/FileItem.h"
#include "home/FileItemGroup.h"
#include "home/FileThumbnailJobs.h"
#include "platform/Wnd.h"
#include "resources/ResourceIds.h"

#include <QFont>
#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>
#include <set>

class QScrollBar;

class CFileListView : public CWnd, public IDrawButtonSource {
    Q_OBJECT
public:
    explicit CFileListView(QWidget* parent = nullptr);
    ~CFileListView() override;

    // Set before files are added.
    void SetButtonTable(const FileItemButtonRow* rows, int count);
    void SetShowDate(bool show) { m_showDate = show; }
    // Entries get status pictures (done, failed).
    void SetShowStatus(bool show);
    void SetMenuId(int id) { m_menuId = id; }
    // 0 rows, 1 tiles (with page thumbnails) for the entries added from now on.
    void SetViewMode(int mode);
    // Called with the double-clicked entry instead of opening its file.
    void SetDoubleClickHandler(std::function<void(CFileItem*)> handler) { m_dblClick = std::move(handler); }
    // Called on a right-button release with the entry under the pointer (or null) and the point.
    void SetContextHandler(std::function<void(CFileItem*, CPoint)> handler) { m_context = std::move(handler); }

    // Appends an entry for an existing file; nothing for an empty path or a missing file.
    void AddFile(const QString& path);
    // Appends an entry made by the caller (created with this view as host); takes ownership.
    void AddEntry(CFileItem* entry);
    // Removes and deletes an entry of this view.
    void RemoveEntry(CFileItem* entry);
    // The entry group, null while the view has none.
    CFileItemGroup* GetGroup() const { return m_group.get(); }
    // The fonts entries are made with.
    const QFont& GetNameFont() const { return m_nameFont; }
    const QFont& GetSmallFont() const { return m_smallFont; }
    const QImage& GetCloudMark() const { return m_cloudMark; }
    // Commands the view does not handle itself (entry buttons, entry menus) go to this window.
    void SetCommandSink(CWnd* sink) { m_sink = sink; }
    void SetBackground(COLORREF color) { m_background = color; }
    int GetItemCount() const;
    QString GetItemPath(int index) const;
    CFileItem* GetItem(int index) const;
    void SetItemStatus(int index, int status);
    // The text shown when the pointer rests on the entry (empty: none).
    void SetItemTooltip(int index, const QString& text);
    void SetToolsVisible(bool visible);
    CFileItem* HitTestItem(CPoint pt) const;
    // The first shown entry button of a command (the scripted driver clicks it).
    bool FindShownButton(UINT command, CWnd** host, CRect* rect) const override;
    // Deletes every entry (the window keeps no pointer to any of them).
    void Clear();

    CFileItem* GetSelectedItem() const { return m_selected; }
    CFileItem* GetPressedItem() const { return m_pressed; }
    int GetScrollOffset() const { return m_offset; }
    QScrollBar* GetScrollBar() const { return m_scrollBar; }
    // Scroll bar actions: line up and down, top, bottom (as its arrows and menu do).
    enum ScrollAction { kLineUp, kLineDown, kTop, kBottom };
    void Scroll(ScrollAction action);
    // True when every tile that can have a thumbnail has it (the worker is done).
    bool ThumbnailsComplete() const { return m_thumbnails.Pending() == 0; }

protected:
    bool event(QEvent* e) override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnMouseLeave() override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;
    void OnLButtonDblClk(UINT flags, CPoint pt) override;
    void OnRButtonUp(UINT flags, CPoint pt) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPt) override;
    void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Commands and their update-UI go on to the command sink (the entry menus ask both).
    BOOL OnCmdMsg(UINT id, CCmdUI* ui) override;

private:
    CFileItemGroup* EnsureGroup();
    void Relayout();
    // Moves the entries by delta clamped so that the list never leaves the view; true when moved.
    bool ScrollBy(int delta);
    void UpdateScrollBar();
    int Step(int extra) const;
    void ForgetEntry(const CFileItem* entry);
    void OnMoveUp();
    void OnMoveDown();
    void OnDeleteEntry();
    void RequestThumbnails();
    void ForgetThumbnailRequests();

    std::unique_ptr<CFileItemGroup> m_group;
    CFileItem* m_hovered = nullptr;
    CFileItem* m_selected = nullptr;
    CFileItem* m_pressed = nullptr;
    CDrawButton* m_hoveredButton = nullptr;
    CDrawButton* m_pressedButton = nullptr;
    QFont m_nameFont, m_smallFont;
    QImage m_cloudMark;
    QImage m_status[3]; // status 1, 0, 2
    bool m_showStatus = false;
    bool m_showDate = true;
    int m_menuId = IDR_FILE_ITEM_MENU;
    int m_viewMode = 0;
    const FileItemButtonRow* m_table = kFileItemButtonTable;
    int m_tableCount = 2;
    int m_offset = 0;
    CRect m_view;
    QScrollBar* m_scrollBar;
    std::function<void(CFileItem*)> m_dblClick;
    QPointer<CWnd> m_sink;
    std::function<void(CFileItem*, CPoint)> m_context;
    COLORREF m_background = RGB(255, 255, 255);
    // Called off whenever entries go, so that no result reaches a tile since deleted (whose
    // address a new tile may take) and no worker goes on for one.
    CFileThumbnailJobs m_thumbnails{this};
    std::set<const CFileItem*> m_thumbnailAsked;
};
