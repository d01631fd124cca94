#pragma once
// The layers pane and its caption. The pane lists no layers: it shows its empty state, and the
// caption's only button (Options) shows disabled.

#include "navpanes/NavViewCaption.h"
#include "platform/Wnd.h"

#include <QImage>

class CNavLayerCaption : public CNavViewCaption {
    Q_OBJECT
public:
    explicit CNavLayerCaption(QWidget* parent = nullptr);
};

class CBrxEdt_LayerView : public CWnd {
    Q_OBJECT
public:
    explicit CBrxEdt_LayerView(QWidget* parent = nullptr);

protected:
    void OnPaint() override;

private:
    QImage m_picture; // made at the first paint
    bool m_pictureTried = false;
};
