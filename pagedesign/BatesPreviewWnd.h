#pragma once
// The Bates numbering dialog's preview: the page with its numbers on a grey ground, inside a white
// frame and a black outline, never drawn larger than it is at the screen's resolution, and without
// margin guides (the numbers' margins are not the page's own).

#include "pagedesign/DynamicPreviewWnd.h"

class CBatesPreviewWnd : public CDynamicPreviewWnd {
    Q_OBJECT
public:
    CBatesPreviewWnd(IPdfEnginePageDesigner* designer, int kind, QWidget* parent = nullptr);

protected:
    void OnPaint() override;
    QSize PictureBounds() const override;
};
