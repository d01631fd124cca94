#pragma once
// The document tabs in the title bar: one tab per child frame, an add button after the last tab,
// close icons, and the hover and activation states. Windowless: the main frame lays it out,
// paints it and passes it mouse input in its own window coordinates.

#include "ui/DrawButton.h"

#include <QFont>
#include <QImage>

#include <memory>
#include <vector>

class CChildFrame;
class CMainFrame;

class CDocTabItem {
public:
    enum State { kNormal = 0, kHot = 1, kActive = 2 };
    void Draw(CDC* dc);
    void SetCloseFlag(int v) { m_closeFlag = v; }
    int GetCloseFlag() const { return m_closeFlag; }
    void Close(); // sends WM_CLOSE to the child frame

    void SetRect(const CRect& rc) { m_rect = rc; }
    const CRect& GetRect() const { return m_rect; }
    const CRect& GetCloseRect() const { return m_closeRect; }
    void SetState(int s) { m_state = s; }
    int GetState() const { return m_state; }
    void SetChild(CChildFrame* child) { m_child = child; }
    CChildFrame* GetChild() const { return m_child; }
    void SetCloseHover(int v) { m_closeHover = v; }
    int GetCloseHover() const { return m_closeHover; }
    void SetTitle(const QString& t) { m_title = t; }
    const QString& GetTitle() const { return m_title; }
    // Close icons for the normal, hot and active tab and for the hovered close box.
    void SetCloseIcons(const QImage* icons) { m_icons = icons; }
    void SetFont(const QFont& f) { m_font = f; }

private:
    CRect m_rect;
    CRect m_closeRect;
    int m_state = kNormal;
    CChildFrame* m_child = nullptr;
    int m_closeHover = 0;
    QString m_title;
    const QImage* m_icons = nullptr;
    QFont m_font;
    int m_closeFlag = 0;
};

class CDocTabBar {
public:
    // Narrowest a tab gets; with more tabs than fit, the rest are reached through the overflow
    // menu of the add button's right neighbour, the "more tabs" button.
    static constexpr int kMinTabWidth = 80;

    CDocTabBar();
    ~CDocTabBar();
    void Init();
    void SetRect(int left, int top, int width, int height);
    void SetHost(CMainFrame* frame) { m_host = frame; }
    void SetFont(const QFont& f) { m_font = f; }
    void SetTabSize(int maxWidth, int height)
    {
        m_maxTabWidth = maxWidth;
        m_tabHeight = height;
    }
    void GetRect(CRect* rc) const { *rc = m_barRect; }
    const CRect& GetRect() const { return m_barRect; }
    int GetCount() const { return int(m_tabs.size()); }
    CDocTabItem* GetAt(int index) const;
    int IndexOf(const CChildFrame* child) const;

    void AddTab(CChildFrame* child);
    void Layout();
    void ActivateChild(CChildFrame* child);
    void DeactivateAll();
    CDocTabItem* GetActiveTab() const;
    void CloseHoveredTab();
    // The keyboard's tab commands: close the active tab as its close icon does; activate the
    // next or previous tab, wrapping around.
    void CloseActiveTab();
    void ActivateNeighbour(int step);

    void OnClick(CPoint pt, BOOL up);
    void OnMouseMove(CPoint pt);
    void ClearHover();
    void OnRightClick(CMainFrame* frame, CPoint pt);
    BOOL IsOnCloseIcon(CPoint pt) const;
    void Draw(CDC* dc);

    CDrawButton* GetAddButton() const { return m_addButton.get(); }
    const CRect& GetMoreRect() const { return m_moreRect; }
    int GetVisibleCount() const { return m_visible; }
    int GetTargetIndex() const { return m_target; }
    // Makes tab index visible (scrolls the strip when it lies outside).
    void EnsureVisible(int index);
    // The menu of tabs that do not fit; chooses one like a click on it.
    void ShowOverflowMenu();
    // Removes the tab of a child frame that went away by other means than its tab.
    void RemoveTab(CChildFrame* child);
    // Whether the tab of child is being closed through the bar right now.
    bool IsClosing(const CChildFrame* child) const { return child && child == m_closing; }

private:
    void CloseTab(int index, bool fromMenu);
    void Repaint();
    void ActivateTabAt(int index);

    std::vector<std::unique_ptr<CDocTabItem>> m_tabs;
    CRect m_barRect;
    int m_maxTabWidth = 300;
    int m_tabHeight = 36;
    int m_left = 140, m_top = 1, m_width = 1200, m_height = 33;
    QImage m_closeIcons[4];
    std::unique_ptr<CDrawButton> m_addButton;
    CMainFrame* m_host = nullptr;
    QFont m_font;
    int m_target = -1;
    int m_nextX = 0;
    int m_first = 0;   // first tab shown
    int m_visible = 0; // number of tabs shown
    CRect m_moreRect;  // overflow button, empty when every tab fits
    bool m_moreHover = false;
    CChildFrame* m_closing = nullptr;
};
