#pragma once
// A link that jumps to a page view gets its place from the destination prompt: the user scrolls
// the view there and confirms.

#include <QPointer>

class CBrxEdtPage;
class CSetDestinationDlg;
class IPdfEngineAnnot;

// Opens the prompt over the page's view; confirming gives the link the place the view then shows
// and marks the document modified. The link is found again by its page and id at that time, so a
// link deleted meanwhile, or a document saved meanwhile, is handled. Null without a view.
QPointer<CSetDestinationDlg> SetLinkDestinationLater(CBrxEdtPage* page, IPdfEngineAnnot* link);
