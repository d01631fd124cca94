#pragma once
// A small modeless popup showing the progress of long work done on the user-interface thread,
// with a cancel button and Esc. The work drives it: range and position, then between steps it
// pumps pending events through the popup and asks whether the user cancelled.

#include "platform/Wnd.h"
#include "ui/DrawButton.h"

#include <QFont>
#include <QPointer>

#include <memory>

class QLabel;

// The bar: a left part filled in the fill colours, the percentage centred over it.
class CProgressBarWnd : public CWnd {
    Q_OBJECT
public:
    using CWnd::CWnd;
    void SetRange(int lower, int upper) { m_lower = lower, m_upper = upper; }
    void SetPos(int pos) { m_pos = pos; }
    int GetPos() const { return m_pos; }

protected:
    void OnPaint() override;

private:
    int m_lower = 0, m_upper = 100, m_pos = 0;
};

class CBrxEdtProgressWnd : public CWnd {
    Q_OBJECT
public:
    // A null parent means the main window.
    CBrxEdtProgressWnd(CWnd* parent, const QString& title, BOOL smooth = TRUE, BOOL anchorToParent = TRUE,
                       BOOL showCancel = TRUE);
    ~CBrxEdtProgressWnd() override;

    // Blocks the windows beneath while the popup is up; 1 on success.
    int GoModal(const QString& title = QString(), CWnd* parent = nullptr);
    int SetRange(int lower, int upper, int step = 1);
    int SetPos(int position);
    int GetPos() const;
    // The status line; it never shrinks while the text changes.
    void SetText(const QString& text);
    QString GetText() const;
    // Lets pending events run; Esc cancels when allowed, a click on the cancel button while
    // modal. Returns at once once cancelled.
    // `waitForEvents`: when none is waiting, sleeps until one comes (a worker's answer, a click).
    void PeekAndPump(BOOL allowEsc = TRUE, bool waitForEvents = false);
    BOOL IsCancelled() const { return m_cancelled; }
    BOOL IsModal() const { return m_modal; }
    void Cancel();
    // A close asked while the work runs waits for it to end rather than cancelling it (a save: the
    // file is written whole, then the window closes or the program ends).
    void SetCloseWaits(BOOL waits) { m_closeWaits = waits; }
    // A run pumping under a progress window below `owner` keeps objects of its document on its stack: a
    // close of a window then waits. The run is cancelled unless its close waits (SetCloseWaits), and
    // `closing` gets WM_CLOSE again once the progress window is gone. True when a close was put off so.
    static bool DeferClose(QWidget* owner, CWnd* closing);
    // Whether a run pumps under a progress window below `owner` now.
    static bool RunUnderway(QWidget* owner);

    // The percent shown for a position in a range (0 for an empty range).
    static int PercentOf(int position, int lower, int upper);
    int GetLastPercent() const { return m_lastPercent; }
    CDrawButton* GetCancelButton() const { return m_cancelButton.get(); }

protected:
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnMouseLeave() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayoutFor(int lines, int width);
    void Place();

    QPointer<CWnd> m_parentWnd;
    BOOL m_cancelled = FALSE;
    BOOL m_modal = FALSE;
    BOOL m_showCancel = FALSE;
    int m_position = 0;
    int m_lastPercent = 0;
    int m_step = 1;
    int m_upper = 100;
    int m_lower = 0;
    QLabel* m_label = nullptr;
    CProgressBarWnd* m_bar = nullptr;
    std::unique_ptr<CDrawButton> m_cancelButton;
    QString m_title;
    QFont m_font;
    BOOL m_anchorToParent = TRUE;
    QPointer<QWidget> m_previousFocus;
    bool m_pumping = false;
    bool m_allowEsc = false;
    BOOL m_closeWaits = FALSE;
    QPointer<CWnd> m_closeAfter; // sent WM_CLOSE when this window goes
};
