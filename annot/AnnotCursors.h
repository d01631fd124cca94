#pragma once
// The cursors of the annotation tools and handlers (resources/cursors/cursors.xml).

#include "app/interfaces/BrxEdtPage.h"
#include "platform/Cursors.h"
#include "platform/Wnd.h"

enum AnnotCursor : UINT {
    kCursorShapeTool = 326,
    kCursorArrow = 329,
    kCursorMove = 333,
    kCursorSizeBDiag = 334, // bottom-left to top-right
    kCursorSizeVer = 335,
    kCursorSizeFDiag = 336, // top-left to bottom-right
    kCursorSizeHor = 337,
    kCursorEraser = 338,
    kCursorMarkup = 339,
    kCursorPencil = 518,
};

// Shows the cursor over the page's view.
inline void SetAnnotCursor(const CBrxEdtPage* page, UINT id)
{
    if (page)
        SetProgramCursor(page->GetViewWnd(), id);
}
