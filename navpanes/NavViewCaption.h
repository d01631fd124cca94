#pragma once
// The caption bar above every navigation pane: the pane's title and, for most panes, a tool bar of
// drawn buttons whose commands go to the pane's view.

#include "frame/ToolButton.h"
#include "platform/Wnd.h"

#include <QFont>
#include <QPointer>

#include <memory>

class CNavViewCaption : public CWnd {
    Q_OBJECT
public:
    explicit CNavViewCaption(QWidget* parent = nullptr);
    ~CNavViewCaption() override;

    void SetTitle(const QString& title) { m_title = title; }
    const QString& GetTitle() const { return m_title; }
    void SetTitleFont(const QFont& font) { m_font = font; }
    void SetView(CWnd* view) { m_view = view; }
    CWnd* GetView() const { return m_view; }

    // Enables the pane's buttons that need a selection; the base has none.
    virtual void EnableEditButtons(BOOL on) { m_editEnabled = on; }
    // The height the caption needs at a width: the title line, plus the tool bar where there is one.
    virtual void GetHeaderHeight(int width, int* height);

    CToolButtonGroup* GetToolBar() const { return m_toolBar.get(); }
    // The shown button of a command and its rectangle (the driver clicks it).
    CDrawButton* FindShownButton(int id) const;

    // Commands of the tool bar and its menus go to the pane's view.
    BOOL OnCmdMsg(UINT id, CCmdUI* ui) override;
    void OnIdleUpdateCmdUI() override;

protected:
    struct ToolRow {
        UINT command;
        UINT tooltip;
        const char* icon;
        int menuId; // 0: none
    };
    // Builds the tool bar from the pane's rows (called once by the pane's caption).
    void BuildToolBar(const ToolRow* rows, int count);
    void LayoutToolBar(int width);

    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnMouseLeave() override;
    bool event(QEvent* e) override;

    QString m_title;
    QFont m_font;
    QPointer<CWnd> m_view;
    BOOL m_editEnabled = TRUE;
    std::unique_ptr<CToolButtonGroup> m_toolBar;
    CDrawButtonTracker m_tracker{[this](CPoint pt) { return m_toolBar ? m_toolBar->HitTest(pt) : nullptr; }};
    CDrawButton* m_pressed = nullptr;
};

// The thumbnails pane's caption: options menu, enlarge and reduce, rotate left and right, delete.
class CNavPageThumbnCaption : public CNavViewCaption {
    Q_OBJECT
public:
    explicit CNavPageThumbnCaption(QWidget* parent = nullptr);
};
