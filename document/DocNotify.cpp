/*
 * Passes a document's page-change notices on to the application hub. Each function forwards its
 * arguments unchanged through one helper, which looks the hub up anew for every call. Nothing is
 * stored and no pairing is checked here, so the caller must follow each before-notice with its
 * after-notice or the refusal.
 */
#include "document/DocNotify.h"

#include "app/AppServicesImpl.h"

namespace docnotify {

namespace {
// Without a hub the notice is dropped silently and the page operation goes on. fn runs before this
// returns, which lets the callers' lambdas capture their parameters by reference.
template <class Fn> void Hub(Fn fn)
{
    if (CAppServices* hub = GetAppHub())
        fn(hub);
}
} // namespace

// i may equal the page count, when pages are appended.
void BeforeInsertPages(IDocServices* d, int i, int n)
{
    Hub([&](CAppServices* h) { h->NotifyBeforeInsertPages(d, i, n); });
}
void AfterInsertPages(IDocServices* d, int i, int n)
{
    Hub([&](CAppServices* h) { h->NotifyAfterInsertPages(d, i, n); });
}
// Several runs go last first: removed pages 2, 3 and 7 are told as (7, 1), then (2, 2).
void BeforeDeletePages(IDocServices* d, int i, int n)
{
    Hub([&](CAppServices* h) { h->NotifyBeforeDeletePages(d, i, n); });
}
void AfterDeletePages(IDocServices* d, int i, int n)
{
    Hub([&](CAppServices* h) { h->NotifyAfterDeletePages(d, i, n); });
}
// s is null and p empty when a mended page tree was renumbered.
void BeforeReplacePages(IDocServices* d, int i, IPdfEngineDocument* s, const PageList& p)
{
    Hub([&](CAppServices* h) { h->NotifyBeforeReplacePages(d, i, s, p); });
}
void AfterReplacePages(IDocServices* d, int i, IPdfEngineDocument* s, const PageList& p)
{
    Hub([&](CAppServices* h) { h->NotifyAfterReplacePages(d, i, s, p); });
}
void BeforeRotatePage(IDocServices* d, int p, int r)
{
    Hub([&](CAppServices* h) { h->NotifyBeforeRotatePage(d, p, r); });
}
void AfterRotatePage(IDocServices* d, int p, int r)
{
    Hub([&](CAppServices* h) { h->NotifyAfterRotatePage(d, p, r); });
}
void BeforeSetPageBoxes(IDocServices* d, int p, const PdfRectF* a, const PdfRectF* b)
{
    Hub([&](CAppServices* h) { h->NotifyBeforeSetPageBoxes(d, p, a, b); });
}
void AfterSetPageBoxes(IDocServices* d, int p, const PdfRectF* a, const PdfRectF* b)
{
    Hub([&](CAppServices* h) { h->NotifyAfterSetPageBoxes(d, p, a, b); });
}
void BeforeExtractPages(IDocServices* d, const PageList& p, IPdfEngineDocument* t)
{
    Hub([&](CAppServices* h) { h->NotifyBeforeExtractPages(d, p, t); });
}
void AfterExtractPages(IDocServices* d, const PageList& p, IPdfEngineDocument* t)
{
    Hub([&](CAppServices* h) { h->NotifyAfterExtractPages(d, p, t); });
}
void BeforeMovePages(IDocServices* d, int dest, const PageList& p)
{
    Hub([&](CAppServices* h) { h->NotifyBeforeMovePages(d, dest, p); });
}
void AfterMovePages(IDocServices* d, int dest, const PageList& p)
{
    Hub([&](CAppServices* h) { h->NotifyAfterMovePages(d, dest, p); });
}
// Carries no page or operation, only the document.
void PageOperationRefused(IDocServices* d)
{
    Hub([&](CAppServices* h) { h->NotifyPageOperationRefused(d); });
}
void AfterPagesStamped(IDocServices* d, const PageList& p)
{
    Hub([&](CAppServices* h) { h->NotifyPagesStamped(d, p); });
}

} // namespace docnotify
