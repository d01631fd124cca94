#pragma once
// How much ink a thumbnail shows: the pixels of its page picture darker than light grey, as the
// pane paints them (stand-ins included), the frame around the picture left out. Shared by the
// pane's tests and the driver's thumbnail steps.

#include "navpanes/NavPageThumbnView.h"
#include "navpanes/ThumbnailItem.h"

#include <QImage>

namespace navtest {

inline int InkedPixels(CBrxEdt_NavPageThumbnView* view, const CRect& page)
{
    const QImage shown = view->grab(page.ToQt().adjusted(2, 2, -2, -2)).toImage();
    int inked = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            inked += qGray(shown.pixel(x, y)) < 200 ? 1 : 0;
    return inked;
}

// The ink of a page's thumbnail; -1 while the page is not laid out in view.
inline int ThumbnailInk(CBrxEdt_NavPageThumbnView* view, int index)
{
    CThumbnailItem* item = view->GetItem(index);
    CRect page;
    if (item)
        item->GetRect(&page, 0);
    return page.IsRectEmpty() ? -1 : InkedPixels(view, page);
}

} // namespace navtest
