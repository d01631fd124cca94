#pragma once
// The controls of the window the user looks at, found by id for the control steps.

#include "platform/Wnd.h"
#include "tests/driver/DriverStep.h"

#include <QWidget>

namespace drive {

// The first shown control with that id in the top window (its open dialog, popup or panes included).
inline CWnd* ShownControl(Context& ctx, unsigned id)
{
    QWidget* top = ctx.TopWindow();
    if (!top)
        return nullptr;
    for (CWnd* w : top->findChildren<CWnd*>())
        if (w->GetDlgCtrlID() == int(id) && w->isVisible())
            return w;
    return nullptr;
}

} // namespace drive
