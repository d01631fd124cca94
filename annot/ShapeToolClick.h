#pragma once
// A click (no drag) of the rectangle, ellipse or line tool on a selected annotation of the tool's
// own type: the annotation's action bar opens beside the click, as with the hand tool; a second
// click within half a second puts it away again.

#include "platform/WinTypes.h"

#include <QElapsedTimer>

class CBrxEdtPage;
class IAppServices;

class CShapeToolClick {
public:
    // True when the click at pt (view pixels) was on a selected annotation of engine type `type`.
    bool OnClick(IAppServices* host, CBrxEdtPage* page, int type, CPoint pt);
    void Forget() { m_last.invalidate(); }

    static constexpr qint64 kToggleMs = 500;

private:
    QElapsedTimer m_last; // since the release that opened the bar
};
