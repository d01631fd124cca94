#pragma once
// The floating bar at the bottom of a page view: two-page layout, zoom mode and factor, zoom out
// and in, previous and next page, the page number, the hand and select-text tools, and the pin
// that keeps it shown. Unpinned, it shows whenever the pointer moves over the view or the page or
// zoom changes, and hides a few seconds later unless it is in use.

#include "platform/Wnd.h"
#include "resources/ResourceIds.h"

#include <QImage>

#include <memory>

class CToolButtonGroup;
class CDrawButton;
class CDrawButtonTracker;
class CBrxEdt_PDFView;
class QTimer;
class QPainter;
class QRectF;

// The zoom presets of menu IDR_ZOOM_PRESETS (ID_ZOOM_... commands) and their factors.
extern const double ZoomPresetTable[21];
constexpr double kPageBarMaxZoom = 64.0;
constexpr double kPageBarMinZoom = 0.01;

class CViewNavBar : public CWnd {
    Q_OBJECT
public:
    explicit CViewNavBar(CBrxEdt_PDFView* view);
    ~CViewNavBar() override;

    // The bar's size with what fits the width given to SetMaxWidth.
    void GetBarSize(int* width, int* height);
    // The widest the bar may be (0: no limit). The groups at its right end that do not fit are left
    // out, the last first (the pin, then the hand and text tools, which the tool pane offers too);
    // the zoom and the page number stay.
    void SetMaxWidth(int width) { m_maxWidth = width; }
    void SetPage(int number, int count);
    // The view's current page and page count in the box, and the page steps open from there: the
    // view calls it whenever its current page may have changed.
    void ShowViewPage();
    void SetZoom(double factor);
    CDrawButton* FindButton(int commandId) const;
    // Presses and releases the button of a command as a click does.
    void ClickButton(int commandId);
    void OnIdleUpdateCmdUI() override;
    // Shows the bar and starts the time after which an unpinned bar hides again.
    void Reveal();
    // How long an unpinned bar stays after the last reveal (scripted runs shorten it).
    void SetHideDelayMs(int ms);

protected:
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnMouseLeave() override;

private:
    CWnd* CommandTarget() const;
    void Relayout();
    // Places the bar again at the size of what it shows (the page number's or the zoom's width).
    void Refit();
    bool IsPinned() const;
    // Hides the bar unless it is pinned, under the pointer, holds the focus or has a menu open.
    void HideUnlessInUse();
    // The bar's shadowed, rounded body within `area`.
    static void DrawBody(QPainter* p, const QRectF& area);

    CBrxEdt_PDFView* m_view;
    std::unique_ptr<CToolButtonGroup> m_group;
    std::unique_ptr<CDrawButtonTracker> m_tracker;
    CDrawButton* m_checkedTool = nullptr;
    QTimer* m_hideTimer = nullptr; // child object
    int m_shownPage = 0;
    int m_maxWidth = 0;
    QImage m_body; // the body as last drawn, at the bar's size
};
