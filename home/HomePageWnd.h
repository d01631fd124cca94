#pragma once
// The start page: the window over the main window's client area while no document is open. A
// navigation column switches between the recent, starred, cloud and classification lists; an
// open panel runs File Open; six tool tiles open a file for editing or the batch dialog. Drawn,
// not built from controls, except for the four list windows.

#include "frame/ToolButton.h"
#include "ui/DrawButton.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QScrollBar>

#include <functional>
#include <memory>

class CFileListWnd;
class CStarFileList;
class CCloudFilePage;
class CClassicGroupList;

// What a batch tile asks of the batch dialog.
struct BatchTileRequest {
    int mode = 0;
    QString operation;
    QString title;
    QString outputExt;
};

// The start page's own drawn button: the open panel's arrow (text measured even when hidden).
class CHomeNavButton : public CDrawButton {
public:
    void CalcSize(int* width, int* height, BOOL) override { CDrawButton::CalcSize(width, height, TRUE); }
};

// A tool tile: icon, title and description; its background picture while hovered.
class CHomeToolTile : public CDrawButton {
public:
    void SetBackground(const QImage& image) { m_background = image; }
    void SetTextFont(const QFont& font) { m_descFont = font; }
    void Draw(CDC* dc) override;
    void CalcSize(int* width, int* height, BOOL) override
    {
        *width = 200;
        *height = 98;
    }

private:
    QImage m_background;
    QFont m_descFont;
};

// The tiles share the content width in rows: between a minimum and a maximum width each, and
// fewer per row (wider, filling the row) when the minimum does not fit.
class CHomeToolGroup : public CDrawButtonGroup {
public:
    CHomeToolGroup(CWnd* host, double scale) : CDrawButtonGroup(host, FALSE), m_scale(scale) {}
    void Layout() override;
    void GetTileSize(int* width, int* height) const
    {
        *width = m_tileWidth;
        *height = m_tileHeight;
    }

private:
    double m_scale;
    int m_tileWidth = 0, m_tileHeight = 0;
};

class CHomePageWnd : public CWnd, public IDrawButtonSource {
    Q_OBJECT
public:
    explicit CHomePageWnd(QWidget* parent = nullptr);
    ~CHomePageWnd() override;

    // Runs the batch dialog for a tile; without one the batch tiles are disabled.
    void SetBatchLauncher(std::function<void(const BatchTileRequest&)> launcher);
    // Empties the cloud list after a sign-out.
    void ClearCloudList();

    // 1 recent, 2 starred, 3 cloud, 4 classification groups.
    int GetCurrentPage() const { return m_currentPage; }
    void ShowPage(int page);
    CFileListWnd* RecentList() const;
    CStarFileList* StarList() const;
    CCloudFilePage* CloudPage() const;
    CClassicGroupList* GroupList() const;
    // The list window of the current page (the cloud page's list for page 3).
    CWnd* CurrentListWindow() const;

    CDrawButtonGroup* NavGroup() const { return m_nav.get(); }
    CHomeToolGroup* ToolGroup() const { return m_tools.get(); }
    const CRect& OpenPanel() const { return m_openPanel; }
    const CRect& ToolsPanel() const { return m_toolsPanel; }
    // The navigation buttons, the tiles and the open arrow (the scripted driver clicks them).
    bool FindShownButton(UINT command, CWnd** host, CRect* rect) const override;
    // Whether the open panel's hint showed whole when last drawn (not cut with an ellipsis).
    bool HintShownWhole() const { return m_hintWhole; }
    // The tables of the tiles.
    static bool BatchRequestFor(UINT command, BatchTileRequest* request);

protected:
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPt) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnMouseLeave() override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;
    void OnShowWindow(BOOL show, UINT status) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnIdleUpdateCmdUI() override;

private:
    CDrawButton* HitTest(CPoint pt) const;
    bool IsNavButton(const CDrawButton* button) const;
    void OnToolTile(UINT command);
    void CheckNav(CDrawButton* button);
    void UpdateTileStates();

    double m_s = 1.0, m_sy = 1.0;
    QFont m_captionFont, m_panelFont, m_tileTitleFont, m_tileTextFont, m_navFont;
    QString m_caption, m_hint, m_toolsCaption;
    bool m_hintWhole = true;
    CRect m_leftPane, m_captionRect, m_openPanel, m_toolsCaptionRect, m_toolsPanel;
    std::unique_ptr<CToolButtonGroup> m_nav;
    std::unique_ptr<CDrawButtonGroup> m_openGroup;
    std::unique_ptr<CHomeToolGroup> m_tools;
    CDrawButtonTracker m_tracker{[this](CPoint pt) { return HitTest(pt); }};
    CDrawButton* m_checkedNav = nullptr;
    QImage m_openIcon, m_tileBackground, m_navHighlight;
    QPointer<CFileListWnd> m_recent;
    QPointer<CStarFileList> m_starred;
    QPointer<CCloudFilePage> m_cloud;
    QPointer<CClassicGroupList> m_groups;
    int m_currentPage = 1;
    bool m_panelHover = false, m_panelPressed = false;
    // The Recent Files page scrolls as a whole when the window is too low for the open panel,
    // the tools and a few rows of the list: the scroll bar at the right edge and its offset.
    QPointer<QScrollBar> m_scrollBar;
    int m_scrollY = 0;
    std::function<void(const BatchTileRequest&)> m_batch;
};
