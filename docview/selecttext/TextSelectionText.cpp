/*
 * Gathers the selected text of a run of consecutive pages into one string, falling back to the
 * given page when the document yields no selection.
 */
#include "docview/selecttext/TextSelectionText.h"

#include "app/interfaces/IDocServices.h"
#include "docview/ViewPage.h"

QString SelectedDocumentText(IDocServices* doc, CBrxEdtPage* page)
{
    QStringList parts;
    const int count = doc ? doc->GetPageCount() : 0;
    bool found = false;
    for (int i = 0; i < count; ++i) {
        CBrxEdtPage* p = doc->GetPage(i);
        int s = -1, e = -1;
        if (p)
            p->GetTextSelection(&s, &e);
        if (s < 0 || e < 0) {
            if (found)
                break; // selections are contiguous in page order
            continue;
        }
        found = true;
        QString text;
        p->GetSelectedText(&text);
        parts << text;
    }
    // A null document also ends here, as count is then 0; without a page either, the empty list
    // joins to an empty string.
    if (!found && page) {
        QString text;
        page->GetSelectedText(&text);
        return text;
    }
    return parts.join(QStringLiteral("\r\n"));
}
