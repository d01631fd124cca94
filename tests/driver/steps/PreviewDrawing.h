#pragma once
// Whether a shown page-design preview still draws its picture on its worker: the steps that read
// pixels (screenshot, expect-preview-pixels) wait for it, as the user waits for the picture.
#include "pagedesign/DynamicPreviewWnd.h"

#include <QApplication>

namespace drive {

inline bool PreviewDrawing()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* preview = qobject_cast<CDynamicPreviewWnd*>(w);
            preview && preview->isVisible() && preview->IsDrawing())
            return true;
    return false;
}

} // namespace drive
