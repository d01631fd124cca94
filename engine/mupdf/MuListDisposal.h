#pragma once
// Recorded page lists let go of on a thread of their own. A heavy page's list is millions of
// nodes, each a lock and a free: a view forgetting pages after a change, a zoom or a redo should
// not pay that on the window thread.

class PdfDisplayList;

namespace mu {

// Deletes `list` on the disposal thread (started on first use), or here once the disposal ended.
// The deleter of every recorded list.
void DisposeLater(PdfDisplayList* list);
// Deletes what still waits and ends the thread; the engine's last unload calls it before its
// context goes.
void EndDisposal();
// Lists handed over and not yet deleted (for the tests).
int ListsAwaitingDisposal();

} // namespace mu
