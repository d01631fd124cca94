#pragma once
// What a press on a selected annotation takes hold of, as its handler stores it on the page
// (CBrxEdtPage::SetDragPart) and gets it back in UpdateDrag and ApplyDrag.

enum AnnotDragPart : int {
    kDragNothing = 0,
    kDragMove = 1,        // the whole annotation
    kDragFirstHandle = 2, // every part from here on is a handle; what it means is each shape's
    // The eight frame handles of a box, round from the top left corner down the left edge.
    kDragTopLeft = 2,
    kDragLeft = 3,
    kDragBottomLeft = 4,
    kDragBottom = 5,
    kDragBottomRight = 6,
    kDragRight = 7,
    kDragTopRight = 8,
    kDragTop = 9,
};
