#pragma once
// The main window's drawn title bar: the logo, Home, the document tabs, the account and
// settings buttons and the caption buttons. It draws on the frame window and takes its mouse
// input from it, so that the frameless window's own move and resize hit test keeps the whole
// top edge.

#include "frame/DocTabBar.h"
#include "platform/Wnd.h"
#include "ui/DrawButton.h"

#include <QFont>
#include <QImage>

#include <memory>

class CMainFrame;
class QHelpEvent;

class CTitleBar {
public:
    explicit CTitleBar(CMainFrame* frame);
    ~CTitleBar();
    CTitleBar(const CTitleBar&) = delete;
    CTitleBar& operator=(const CTitleBar&) = delete;

    // Makes the buttons and the tab bar; the account button shows the name, or "Sign in".
    void Create(const QString& accountName);
    // Places everything across a window of that width under a caption of that height.
    void Layout(int width, int captionHeight);
    void Draw(CDC* dc);

    CDocTabBar* GetTabBar() const { return m_tabBar.get(); }
    CDrawButton* GetHomeButton() const { return m_homeGroup ? m_homeGroup->GetAt(0) : nullptr; }
    CDrawButton* FindButton(int commandId) const;
    // The command id of the shown button under the point (and its rectangle), else -1.
    int HitTestButtons(CPoint pt, CRect* rc) const;
    void UpdateCmdUI();

    // The button under the mouse; TRUE when it changed (the bar needs a repaint).
    bool SetHotButton(int commandId);
    // Shows the tip of the button or tab under the help event's point; false when none is there.
    bool ShowToolTip(const QHelpEvent* help) const;

    void UpdateAccountButton(const QString& text);
    void SetAccountButtonText(const QString& text);

private:
    void PlaceFunctionGroup();

    CMainFrame* m_frame;
    QFont m_largeFont;
    QFont m_smallFont;
    QImage m_logo;
    CRect m_logoRect;
    std::unique_ptr<CDrawButtonGroup> m_homeGroup;
    std::unique_ptr<CDrawButtonGroup> m_captionGroup;
    std::unique_ptr<CDrawButtonGroup> m_functionGroup;
    std::unique_ptr<CDocTabBar> m_tabBar;
    CDrawButton* m_hotButton = nullptr;
    QImage m_separator;
    bool m_separatorLoaded = false;
};
