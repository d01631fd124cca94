/*
 * Lays a translucent child widget over the main window. DimMainWindow builds it, Create fits it
 * and subscribes to the window's events, and the dimming lasts as long as the caller keeps the
 * returned pointer.
 */
#include "ui/controls/OverlayWnd.h"

#include "platform/WinApp.h"

#include <QEvent>
#include <QPainter>

BOOL CBrxEdtOverlayWnd::Create(CWnd* mainWnd)
{
    if (!mainWnd)
        return FALSE;
    setParent(mainWnd);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setGeometry(mainWnd->rect());
    mainWnd->installEventFilter(this);
    show();
    raise();
    return TRUE;
}

bool CBrxEdtOverlayWnd::eventFilter(QObject* watched, QEvent* event)
{
    // Keep covering the main window when it is resized under the prompt.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // False lets the main window go on to handle the event itself.
    return false;
}

void CBrxEdtOverlayWnd::OnPaint()
{
    QPainter g(this);
    g.fillRect(rect(), QColor(0, 0, 0, 100));
}

std::unique_ptr<CBrxEdtOverlayWnd> DimMainWindow()
{
    CWnd* mainWnd = AfxGetMainWnd();
    if (!mainWnd || !mainWnd->isVisible())
        return nullptr;
    auto overlay = std::make_unique<CBrxEdtOverlayWnd>();
    return overlay->Create(mainWnd) ? std::move(overlay) : nullptr;
}

#include "moc_OverlayWnd.cpp"
