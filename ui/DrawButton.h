#pragma once
// Windowless buttons drawn into a host window, and ordered groups of them with a flow layout.
// A click sends WM_COMMAND with the button's id to its notify window (else the main window).

#include "platform/CmdTarget.h"
#include "platform/DC.h"
#include "platform/WinTypes.h"
#include "platform/Wnd.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CWnd;
class CDrawButton;
class CIconPages;
class CDrawButtonGroup;

// Recent files for the File menu's "Open Recent" pop-up; the main window offers it.
class IRecentFileList {
public:
    virtual ~IRecentFileList() = default;
    virtual QStringList GetRecentFiles() const = 0;
};

class CMenu;
// Fills the recent-file pop-up: "1 path" ... with ids 33010-33014 then 34446-34450, at most ten;
// surplus items are deleted from the end.
void FillRecentFileMenu(CMenu* recent, const QStringList& files);

// A window that draws buttons of its own (panels, caption bars): finds the shown one of a command,
// its host window and its rectangle there (the scripted driver clicks it).
class IDrawButtonSource {
public:
    virtual bool FindShownButton(UINT command, CWnd** host, CRect* rect) const = 0;

protected:
    virtual ~IDrawButtonSource() = default;
};

// Update-UI record of one button: Enable and SetCheck reach the button.
class CDrawButtonCmdUI : public CCmdUI {
public:
    explicit CDrawButtonCmdUI(CDrawButton* owner) : m_owner(owner) {}
    void Enable(BOOL on = TRUE) override;
    void SetCheck(int check = 1) override;
    void SetText(const QString&) override {}

private:
    CDrawButton* m_owner;
};

constexpr COLORREF kNoColor = 0xFFFFFFFFu;

class CDrawButton {
public:
    CDrawButton();
    virtual ~CDrawButton();
    CDrawButton(const CDrawButton&) = delete;
    CDrawButton& operator=(const CDrawButton&) = delete;

    // A null text or tooltip leaves that field as it is. Icon size, font and colours are set
    // before Create where they matter: the pictures are rendered here, once.
    virtual BOOL Create(const QString* text, const QString* tooltip, const CRect& rect, CWnd* host, CWnd* notify,
                        const QString& iconPath, int commandId);
    BOOL Create(const QString& text, const QString& tooltip, const CRect& rect, CWnd* host, CWnd* notify,
                const QString& iconPath, int commandId)
    {
        return Create(&text, &tooltip, rect, host, notify, iconPath, commandId);
    }
    // Takes the first four pages as normal, hover, pressed and disabled pictures, each rendered
    // the first time it is asked for (a button on a page not shown yet renders none); a file that
    // does not load keeps the pictures as they were.
    void LoadStateImages(const QString& path, int width, int height);

    virtual CDrawButtonGroup* GetPage() { return nullptr; }
    virtual void SetRect(const CRect& rc) { m_rect = rc; }
    void GetRect(CRect* rc) const { *rc = m_rect; }
    const CRect& GetRect() const { return m_rect; }
    virtual void Draw(CDC* dc);
    virtual void CalcSize(int* width, int* height, BOOL withText);
    virtual void OnLButtonDown(CPoint pt);
    virtual void OnLButtonUp(CPoint pt);
    virtual void OnMouseEnter();
    virtual void OnMouseLeave();
    void ShowDropDownMenu(CPoint pt);
    virtual void SetVisible(BOOL on) { m_visible = on; }
    // A box that hosts a real child window (an edit), which assistive tools reach by itself.
    virtual bool HasOwnWindow() const { return false; }
    virtual void LockUpdate() {}
    virtual void UnlockUpdate() {}

    int GetId() const { return m_id; }
    void GetTooltip(QString* text) const { *text = m_tooltip; }
    const QString& GetTooltip() const { return m_tooltip; }
    const QString& GetText() const { return m_text; }
    BOOL IsVisible() const { return m_visible; }
    BOOL IsSeparator() const { return m_separator; }
    BOOL IsEnabled() const { return !m_disabled; }
    BOOL IsChecked() const { return m_checked; }
    BOOL IsHovered() const { return m_hover; }
    BOOL IsPressed() const { return m_pressed; }
    int GetMenuId() const { return m_menuId; }
    void GetIconSize(int* w, int* h) const;
    void CalcTextSize(int* w, int* h) const;
    static int GetArrowWidth() { return 12; }
    CWnd* GetNotifyWindow() const { return m_notify; }
    CWnd* GetPopup() const { return m_popup; }
    const QImage& GetStateImage(int state) const { return StateImage(state); } // 0..3

    void SetText(const QString& text) { m_text = text; }
    void SetTooltip(const QString& text) { m_tooltip = text; }
    void SetTextColor(COLORREF c) { m_textColor = c; }
    void SetHoverTextColor(COLORREF c) { m_hoverTextColor = c; }
    void SetCheckedTextColor(COLORREF c) { m_checkedTextColor = c; }
    void SetBkColor(COLORREF c) { m_bkColor = c; }
    void SetHoverBkColor(COLORREF c) { m_hoverBkColor = c; }
    void SetPressedBkColor(COLORREF c) { m_pressedBkColor = c; }
    void SetFont(const QFont& font) { m_font = font; }
    void SetPaddingX(int v) { m_paddingX = v; }
    void SetPaddingY(int v) { m_paddingY = v; }
    void SetShowText(BOOL on) { m_showText = on; }
    // The label under the icon instead of beside it, centred and wrapped at word breaks onto
    // lines at most lineWidth wide (0: beside the icon, on one line). A single word wider than
    // that keeps its width: a label is never cut.
    void SetTextBelow(int lineWidth) { m_textBelowWidth = lineWidth; }
    BOOL IsTextBelow() const { return m_textBelowWidth > 0; }
    // Whether the label is drawn (a group without texts shows icons only).
    BOOL IsTextShown() const { return m_showText && !m_text.isEmpty(); }
    void SetSeparator(BOOL on) { m_separator = on; }
    void SetDropDownArrow(BOOL on) { m_arrow = on; }
    void SetMenuId(int id) { m_menuId = id; }
    void SetNotifyWindow(CWnd* wnd) { m_notify = wnd; }
    void SetPopup(CWnd* popup) { m_popup = popup; }
    void SetPopupFlags(int flags) { m_popupFlags = flags; }
    void SetIconSize(int w, int h)
    {
        m_iconW = w;
        m_iconH = h;
    }
    void SetNoCheck(BOOL on) { m_noCheck = on; }
    void SetTitleBarFlag(BOOL on) { m_titleBar = on; }
    void SetMenuFromMainWindow(BOOL on) { m_menuFromMain = on; }
    void HideMenuItem(int commandId) { m_hiddenMenuIds.push_back(commandId); }

    void Enable(BOOL on);
    void SetCheck(BOOL on);
    // Asks the notify window's (else the main window's) update-UI handlers for this button.
    void UpdateCmdUI();

protected:
    // Repaints the rectangle inflated by n on each side in the host window.
    void Repaint(int inflate) const;
    CWnd* CommandTarget() const; // notify window, else the main window
    void ShowPopupBelow();
    // Whether an item of the button's menu is enabled now (the menu's commands are read once).
    bool AnyMenuItemEnabled();
    const QImage& CurrentImage() const;
    // The picture of a state: 0 normal, 1 hover, 2 pressed (also checked), 3 disabled.
    const QImage& StateImage(int state) const;
    void SetStateImage(int state, const QImage& image);
    std::optional<QFont> m_font;

    CRect m_rect;
    QImage m_arrowImage;
    int m_id = -1;
    BOOL m_hover = FALSE, m_pressed = FALSE, m_disabled = FALSE, m_checked = FALSE;
    QPointer<CWnd> m_notify;
    QPointer<CWnd> m_host;
    QString m_text, m_tooltip;
    int m_menuId = -1;
    BOOL m_separator = FALSE;
    BOOL m_noCheck = FALSE;
    std::vector<int> m_hiddenMenuIds;
    std::vector<UINT> m_menuCommands;
    bool m_menuCommandsRead = false;
    CDrawButtonCmdUI m_cmdUI{this};
    int m_iconW = 32, m_iconH = 32;
    COLORREF m_textColor = 0xFF000000u, m_hoverTextColor = 0xFF000000u, m_checkedTextColor = 0xFF000000u;
    // A disabled command's label is greyed like its icon.
    COLORREF m_disabledTextColor = RGB(160, 166, 173);
    COLORREF m_hoverBkColor = kNoColor, m_bkColor = 0xFFFFFF, m_pressedBkColor = kNoColor;
    BOOL m_visible = TRUE;
    int m_paddingX = 4, m_paddingY = 4;
    int m_gap = 2;
    BOOL m_showText = TRUE;
    int m_textBelowWidth = 0;
    BOOL m_arrow = FALSE;
    QPointer<CWnd> m_popup;
    int m_popupFlags = 4;
    BOOL m_menuFromMain = TRUE;
    BOOL m_titleBar = FALSE;

private:
    mutable QImage m_images[4];
    // The icon file of the pictures not rendered yet (a bit each in m_pending).
    mutable std::unique_ptr<CIconPages> m_icon;
    mutable unsigned m_pending = 0;
    int m_pendingW = 0, m_pendingH = 0;
    // The last label measured, for the layouts and paints that ask again.
    struct MeasuredLabel {
        QString text;
        QFont font;
        int lineWidth = -1;
        int w = 0, h = 0;
    };
    mutable std::optional<MeasuredLabel> m_textSize;
};

class CDrawButtonGroup {
public:
    CDrawButtonGroup(CWnd* host, BOOL vertical);
    virtual ~CDrawButtonGroup();
    CDrawButtonGroup(const CDrawButtonGroup&) = delete;
    CDrawButtonGroup& operator=(const CDrawButtonGroup&) = delete;

    void Add(CDrawButton* button);    // takes ownership
    void Remove(CDrawButton* button); // gives ownership back to the caller
    CDrawButton* GetAt(int index) const;
    int GetCount() const { return int(m_items.size()); }
    CDrawButton* FindById(int id) const;
    CDrawButton* HitTest(CPoint pt) const; // hidden items included
    void GetRect(CRect* rc) const { *rc = m_rect; }
    const CRect& GetRect() const { return m_rect; }

    void SetOrigin(CPoint pt, BOOL relayout = FALSE);
    void SetShowText(BOOL on, BOOL relayout = FALSE);
    BOOL GetShowText() const { return m_showText; }
    void SetItemSize(int w, int h);
    void SetWrapWidth(int width);
    void SetSpacing(int gap) { m_spacing = gap; }
    void SetVisible(BOOL on);
    BOOL IsVisible() const { return m_visible; }
    void Offset(int dx, int dy);
    void Inflate(int dx, int dy);

    virtual void Layout();
    virtual void SetRect(const CRect& rc, BOOL recentre);
    virtual void Draw(CDC* dc);
    virtual void LockUpdate();
    virtual void UnlockUpdate();

    // Update-UI of every item (the idle pass of the host).
    void UpdateCmdUI();

protected:
    std::vector<std::unique_ptr<CDrawButton>> m_items;
    CPoint m_origin;
    CRect m_rect;
    BOOL m_vertical;
    QPointer<CWnd> m_host;
    int m_spacing = 16;
    BOOL m_visible = TRUE;
    int m_separatorWidth = 4;
    BOOL m_showText = TRUE;
    BOOL m_fixedSize = FALSE;
    int m_minW = 0, m_minH = 0;
    BOOL m_wrap = FALSE;
    int m_wrapWidth = 0;
};

// Host side of the drawn-button protocol: tracks the hovered item of a set of groups and passes
// mouse input on. Hosts own one and forward their mouse handlers to it.
class CDrawButtonTracker {
public:
    // Hit test over the host's groups; the host supplies it.
    using HitTestFn = std::function<CDrawButton*(CPoint)>;
    explicit CDrawButtonTracker(HitTestFn hit) : m_hit(std::move(hit)) {}
    // Moves the hover to the item under pt; true when it changed (the host repaints then).
    bool OnMouseMove(CPoint pt);
    void OnMouseLeave();
    CDrawButton* OnLButtonDown(CPoint pt);
    CDrawButton* OnLButtonUp(CPoint pt);
    CDrawButton* Hovered() const { return m_hovered; }
    void Forget(const CDrawButton* b)
    {
        if (m_hovered == b)
            m_hovered = nullptr;
    }

private:
    HitTestFn m_hit;
    CDrawButton* m_hovered = nullptr;
};
