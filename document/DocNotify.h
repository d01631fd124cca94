#pragma once
// The page-operation notices a document sends to every registered document observer, in one place so the page
// operations and their undo items raise exactly the same pairs.

#include "app/interfaces/IDocServices.h"

namespace docnotify {

void BeforeInsertPages(IDocServices* doc, int index, int count);
void AfterInsertPages(IDocServices* doc, int index, int count);
void BeforeDeletePages(IDocServices* doc, int index, int count);
void AfterDeletePages(IDocServices* doc, int index, int count);
void BeforeReplacePages(IDocServices* doc, int index, IPdfEngineDocument* source, const PageList& pages);
void AfterReplacePages(IDocServices* doc, int index, IPdfEngineDocument* source, const PageList& pages);
void BeforeRotatePage(IDocServices* doc, int page, int rotation);
void AfterRotatePage(IDocServices* doc, int page, int rotation);
void BeforeSetPageBoxes(IDocServices* doc, int page, const PdfRectF* first, const PdfRectF* second);
void AfterSetPageBoxes(IDocServices* doc, int page, const PdfRectF* first, const PdfRectF* second);
void BeforeExtractPages(IDocServices* doc, const PageList& pages, IPdfEngineDocument* target);
void AfterExtractPages(IDocServices* doc, const PageList& pages, IPdfEngineDocument* target);
void BeforeMovePages(IDocServices* doc, int destination, const PageList& pages);
void AfterMovePages(IDocServices* doc, int destination, const PageList& pages);
// The engine refused an operation whose before-notice went out: this stands for its after-notice.
void PageOperationRefused(IDocServices* doc);
// Marks were stamped on or removed from the pages (page-event listeners refresh them).
void AfterPagesStamped(IDocServices* doc, const PageList& pages);

} // namespace docnotify
