#pragma once
// After a page's content changed in place (content editing, text replacement, a placed
// signature), everything that shows the page follows it.

class CBrxEdtPage;

// Regenerates a changed page, has its picture rendered again and repaints the view.
void RefreshChangedPage(CBrxEdtPage* page);
