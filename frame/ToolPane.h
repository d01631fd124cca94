#pragma once
// The main tool bar under the title bar: the left group (File menu, Save, Print, Redo, Undo,
// E-mail), six category tabs each opening a page of tool buttons, and the search group.

#include "frame/ToolBoxes.h"
#include "frame/ToolButton.h"
#include "frame/ToolPaneTable.h"
#include "platform/Wnd.h"

#include <QFont>

#include <functional>
#include <memory>
#include <vector>

class CBrxEdt_Rebar;
class QFocusEvent;
class QPainter;

class CBrxEdt_ToolPane : public CWnd {
    Q_OBJECT
public:
    explicit CBrxEdt_ToolPane(QWidget* parent = nullptr);
    ~CBrxEdt_ToolPane() override;

    void SetRebar(CBrxEdt_Rebar* rebar) { m_rebar = rebar; }
    void Relayout();
    // Every button of the groups and pages sends its commands there (null: the main window).
    void SetNotifyWindow(CWnd* wnd);
    CWnd* GetNotifyWindow() const { return m_notify; }
    void SetButtonPopup(int commandId, CWnd* popup);
    // Fills a tooltip's "%s" (Undo to %s) with what the command would act on; empty drops it.
    void SetTooltipArgument(std::function<QString(UINT commandId)> fn) { m_tooltipArgument = std::move(fn); }
    QString TooltipOf(const CDrawButton* button) const;
    // What assistive tools call a button: its label, or its tooltip when it has none.
    QString AccessibleNameOf(const CDrawButton* button) const;
    // The buttons a user sees now (groups, categories and the open page), in reading order.
    std::vector<CDrawButton*> ShownButtons() const;
    CDrawButton* FindShownButton(int commandId) const;
    // What a click on the button does.
    void PressButton(CDrawButton* button);
    // The button that keyboard focus is on (drawn with a ring while the pane has focus); null
    // when none is shown and enabled.
    CDrawButton* FocusedButton() const;
    void GetButtonScreenRect(int commandId, CRect* rc) const;
    CDrawButton* HitTest(CPoint pt) const;
    void ReleaseToolButton(int commandId);
    void SelectCategory(CDrawButton* tab);
    void GetSearchText(QString* text) const;
    void SetSearchText(const QString& text);
    QWidget* GetSearchEdit() const;
    void GetPageRangeText(QString* text) const;
    void SetPageRangeText(const QString& text);
    void SetPageInfo(int, int) {} // the pane shows no page number

    CDrawButton* GetActiveTab() const { return m_activeTab; }
    CDrawButtonGroup* GetLeftGroup() const { return m_left.get(); }
    CDrawButtonGroup* GetTabsGroup() const { return m_tabs.get(); }
    // The first button with that id in the groups and every page, shown or not.
    CDrawButton* FindButton(int commandId) const;
    // The first button with that id on a page (not the groups).
    CDrawButton* FindPageButton(int commandId) const;
    // The tab whose command is id.
    CDrawButton* FindTab(int commandId) const;
    // The overflow button of categories that do not fit; empty when every category is shown.
    const CRect& GetCategoryOverflowRect() const { return m_categoryMore; }
    static constexpr int kCategoryMoreWidth = 28;
    // The categories' type, and the smallest it steps down to before categories overflow.
    static constexpr int kTabFontPixels = 18, kSmallestTabFontPixels = 12;

    void OnIdleUpdateCmdUI() override;

protected:
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnMouseLeave() override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;
    bool event(QEvent* e) override;
    void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* e) override;
    bool PassOnUnaskedFocus(Qt::FocusReason reason);
    // Focus that comes here because the window holding it was hidden (a pane closed by Esc) is
    // handed on as unasked, though the toolkit gives it as a Tab.
    void PassOnFocusOfHiddenWindows();
    void focusOutEvent(QFocusEvent* e) override;

private:
    // Moves focus to the next or previous enabled shown button; false past the last or first.
    bool MoveFocus(bool next);
    void DrawFocusRing(QPainter* p) const;
    void BuildButtons();
    CToolButtonGroup* BuildPage(const ToolPaneCategory& category);
    void CalcLayout(int margin, int gap, int spacing);
    void SetTabFontSize(int pixels);
    // Lays a page out with its labels beside (belowWidth 0) or under its icons; whether it fits
    // the room with no label over two lines.
    bool LayOutPage(CDrawButtonGroup* page, int belowWidth, int spacing, int room) const;
    void MoveCategoriesToOverflow(int right);
    void ShowCategoryOverflow();
    template <class Fn> void ForEachButton(Fn fn) const;

    int m_mouseFlags = 0;
    std::function<QString(UINT)> m_tooltipArgument;
    std::unique_ptr<CToolButtonGroup> m_left;
    std::unique_ptr<CToolButtonGroup> m_tabs;
    std::unique_ptr<CSearchButtonGroup> m_search;
    CDrawButton* m_activeTab = nullptr;
    CDrawButton* m_focused = nullptr;
    CRect m_categoryMore;
    QFont m_tabFont;
    QFont m_buttonFont;
    int m_requiredHeight = 0;
    CBrxEdt_Rebar* m_rebar = nullptr;
    QPointer<CWnd> m_notify;
    CDrawButtonTracker m_tracker;
    int m_compactGap = 4;
    int m_x0 = 112;
};

// Holder of the tool pane under the title bar: black, with a light band joining the active
// document tab to the pane.
class CBrxEdt_Rebar : public CWnd {
    Q_OBJECT
public:
    explicit CBrxEdt_Rebar(QWidget* parent = nullptr);
    void SetHeight(int h);
    int GetHeight() const { return m_height; }
    void SetPane(CBrxEdt_ToolPane* pane) { m_pane = pane; }
    // The active tab's left and right in this window's coordinates; empty when none.
    void SetActiveTabSpan(int left, int right);

protected:
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    int m_height = 96;
    CBrxEdt_ToolPane* m_pane = nullptr;
    int m_tabLeft = 0, m_tabRight = 0;
};
