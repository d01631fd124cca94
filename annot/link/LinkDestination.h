#pragma once
// A link that jumps to a page view gets its place from the destination prompt: the user scrolls
// the view there and confirms.

#include <QPointer>

class CBrxEdtPage;
class CSetDestinationDlg;
class IPdfEngineAnnot;
class IUndoItem;

// A link made for the prompt: the step that recorded its making and whether the document read
// modified before it. Cancelling the prompt takes such a link away again.
struct NewLinkRecord {
    const IUndoItem* creation = nullptr;
    bool modifiedBefore = false;
};

// Opens the prompt over the page's view; confirming gives the link the place the view then shows
// and marks the document modified. The link is found again by its page and id at that time, so a
// link deleted meanwhile, or a document saved meanwhile, is handled. With `made`, cancelling
// removes the link: while its making is still the last change, that step leaves the history and
// the document reads as modified as before; after later changes the removal is a step of its own.
// A link already gone with its page is left alone. Null without a view.
QPointer<CSetDestinationDlg> SetLinkDestinationLater(CBrxEdtPage* page, IPdfEngineAnnot* link,
                                                     const NewLinkRecord* made = nullptr);
