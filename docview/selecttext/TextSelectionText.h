#pragma once
// The text of a document's text selection, which may run over several pages.

#include <QString>

class IDocServices;
class CBrxEdtPage;

// The selected text of every page that has a selection, in page order, pages joined by a line
// break; without a document only the given page's selection.
QString SelectedDocumentText(IDocServices* doc, CBrxEdtPage* page);
