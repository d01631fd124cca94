#pragma once
// The cursors of the annotation tools and handlers (resources/cursors/cursors.xml).

#include "app/interfaces/BrxEdtPage.h"
#include "platform/Cursors.h"
#include "platform/Wnd.h"

// Shows the cursor over the page's view.
inline void SetAnnotCursor(const CBrxEdtPage* page, UINT id)
{
    if (page)
        SetProgramCursor(page->GetViewWnd(), id);
}
