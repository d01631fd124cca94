#pragma once
// The property pane a drawing tool shows under its tool-pane button (tool mode): made when the
// tool first becomes current and attached to the button, which shows it at each click; detached
// from the button before it is destroyed.

#include "platform/WinTypes.h"

#include <QPointer>

class IAppServices;
class CAnnotPropertyPane;

class CToolPropertyPane {
public:
    // The pane of an annotation type under the tool-pane button of its tool.
    explicit CToolPropertyPane(int type);
    ~CToolPropertyPane();
    CToolPropertyPane(const CToolPropertyPane&) = delete;
    CToolPropertyPane& operator=(const CToolPropertyPane&) = delete;

    // The tool became current: the pane exists and hangs on the button.
    void Attach(IAppServices* host);
    // The pane leaves the button and goes.
    void Destroy(IAppServices* host);
    CAnnotPropertyPane* Get() const;

    // The tool-pane command of the tool that draws a type (0 for none).
    static UINT ToolCommandOf(int type);

private:
    int m_type;
    QPointer<CAnnotPropertyPane> m_pane;
};
