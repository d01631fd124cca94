#pragma once
// A titled list of drawn file entries on the start page: title, column captions, tool buttons
// (refresh, list view, grid view, clear all), an empty-state picture with its texts, the entry
// menu and its commands, and the upload of an entry to the cloud. A plain CFileListWnd is the
// recent-file list; the starred, cloud and classification lists derive from it.

#include "home/CloudTransfer.h"
#include "home/FileListView.h"
#include "platform/Wnd.h"
#include "resources/ResourceIds.h"
#include "ui/DrawButton.h"

#include <QFont>
#include <QImage>
#include <QPointer>

#include <memory>

// "<documents>/VorelPDF Cloud", made when missing; empty when it cannot be made.
QString CloudDownloadFolder();

class CFileListWnd : public CWnd, public IDrawButtonSource {
    Q_OBJECT
public:
    explicit CFileListWnd(QWidget* parent = nullptr);
    ~CFileListWnd() override;

    // Rebuilds the entries from the records (the recent files here).
    virtual void Reload(bool reset);
    virtual void RecalcLayout();
    void SetListBackground(COLORREF color);

    CFileListView* View() const { return m_view; }
    int GetEntryCount() const;
    CFileItem* GetEntry(int index) const;
    const QString& GetTitle() const { return m_title; }
    CDrawButtonGroup* ToolGroup() const { return m_tools.get(); }
    CCloudTransfer& Transfer() { return m_transfer; }
    // The shown tool of a command, and the list's own drawn buttons (the scripted driver clicks them).
    bool FindShownButton(UINT command, CWnd** host, CRect* rect) const override;
    // Runs an entry command on an entry, as its menu or button does.
    void RunEntryCommand(CFileItem* entry, UINT command);

protected:
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnMouseLeave() override;
    void OnShowWindow(BOOL show, UINT status) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The title band and the caption row; derived lists place them their own way.
    virtual void CalcHeaderLayout();
    // Drawn after the entries and the empty state.
    virtual void DrawExtra(QPainter& painter) {}
    // One entry command on target (never null); false when the command is not this list's.
    virtual bool OnEntryCommand(UINT command, CFileItem* target);
    // Opens a double-clicked entry.
    virtual void OpenEntry(CFileItem* entry);
    // The list's own commands (tools, headers).
    virtual bool OnListCommand(UINT command);
    // A list command, else an entry command on the pressed entry; false when neither took it.
    bool DispatchCommand(UINT command);

    // A new entry with the list's fonts, menu and buttons, not yet created.
    CFileItem* NewEntry() const;
    // Creates entry with text as its file or name and adds it.
    void AddEntry(CFileItem* entry, const QString& text, int id);
    void RemoveEntry(CFileItem* entry);
    void ClearEntries();
    CFileItem* PressedEntry() const;
    double Scale() const { return m_s; }
    // The entry's star and record after a toggle (star button, Star, Unstar).
    void SetEntryStar(CFileItem* entry, bool starred);
    void ShowMessage(const QString& text);
    // Uploads a local file as a new cloud file; AfterUpload follows on success.
    void UploadFile(const QString& path);
    // The list after a successful upload: the array with the new file first.
    virtual void AfterUpload(online::CCloudFileArray array);
    // "<documents>/VorelPDF Cloud", made when missing; empty (the user told) when it cannot be.
    QString CloudFolderOrTell();
    // Asks the user to sign in when nobody is; true when someone is signed in then.
    bool EnsureSignedIn();

    // Settings derived lists change in their constructors.
    UINT m_titleId = IDS_RECENT_FILES;
    bool m_clearAllTool = true, m_gridTool = true, m_refreshTool = false;
    bool m_toolButtons = true, m_headerLine = true, m_openWhenEmpty = true;
    int m_viewMode = 0;
    int m_menuId = IDR_FILE_ITEM_MENU;
    const FileItemButtonRow* m_table = kFileItemButtonTable;
    int m_tableCount = 2;
    QString m_emptyTitle, m_emptyHint;
    bool m_showEmptyState = true;
    COLORREF m_background = RGB(255, 255, 255);

    CRect m_titleRect, m_headerRect, m_viewRect;
    CPoint m_emptyAnchor;
    QFont m_titleFont, m_captionFont, m_boldCaptionFont;
    QString m_title;
    online::CCloudFileArray m_cloudFiles;
    CCloudTransfer m_transfer{this};

private:
    void BuildTools();
    CDrawButton* HitTestTool(CPoint pt) const;
    void OnRename(CFileItem* entry);
    void OnClearAll();
    void SetViewMode(int mode);

    CFileListView* m_view;
    std::unique_ptr<CDrawButtonGroup> m_tools;
    CDrawButton* m_hoveredTool = nullptr;
    CDrawButton* m_checkedTool = nullptr;
    QImage m_emptyPicture;
    CFileItem* m_forcedTarget = nullptr;
    double m_s = 1.0;
};
