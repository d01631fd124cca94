#pragma once
// Dims the main window while a modal prompt is up: a child covering the whole window, painted
// black at alpha 100 over what lies beneath.

#include "platform/Wnd.h"

#include <memory>

class CBrxEdtOverlayWnd : public CWnd {
    Q_OBJECT
public:
    CBrxEdtOverlayWnd() = default;
    // Covers mainWnd's client area and shows.
    BOOL Create(CWnd* mainWnd);

protected:
    void OnPaint() override;
    void OnSize(UINT, int, int) override {}

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// An overlay over the application's main window while it is shown; null when there is none.
std::unique_ptr<CBrxEdtOverlayWnd> DimMainWindow();
