#pragma once
// The blinking text caret of a page view: a one-pixel black line between two page points, shown
// and hidden every 500 ms while a text editor works on the page.

#include "engine/EngineTypes.h"
#include "platform/WinTypes.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class CBrxEdtPage;

class CBrxEdtSelRectTracker {
public:
    static constexpr int kBlinkMs = 500;
    CBrxEdtSelRectTracker();
    ~CBrxEdtSelRectTracker();
    CBrxEdtSelRectTracker(const CBrxEdtSelRectTracker&) = delete;
    CBrxEdtSelRectTracker& operator=(const CBrxEdtSelRectTracker&) = delete;

    // Stops any blink and shows the new caret at once (off when the page has no view).
    void Start(CBrxEdtPage* page, const PdfPointF& first, const PdfPointF& second);
    // Leaves the caret off and erased.
    void Stop();
    // One blink step.
    void Toggle();
    bool IsVisible() const { return m_visible; }
    bool IsBlinking() const { return m_timer.isActive(); }
    // The view area a blink step repaints: the line's rectangle, at least 2 x 2 pixels.
    QRect CaretArea() const;

private:
    void Place();

    bool m_visible = false;
    CBrxEdtPage* m_page = nullptr; // not owned
    PdfPointF m_first;
    PdfPointF m_second;
    QTimer m_timer;
    QPointer<QWidget> m_line; // drawn over the page view
};
