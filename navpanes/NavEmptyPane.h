#pragma once
// The pane of a strip row whose pane this program does not have yet: an empty area.

#include "platform/Wnd.h"

#include <QPainter>

class CNavEmptyPane : public CWnd {
    Q_OBJECT
public:
    using CWnd::CWnd;

protected:
    void OnPaint() override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(245, 247, 250));
    }
};
