#pragma once
// Recorded page lists, and other page-sized structures, let go of on a thread of their own. A
// heavy page's list is millions of nodes, each a lock and a free, its paragraphs hundreds of
// thousands of small blocks: a view forgetting pages after a change, a zoom or a redo, or an
// editing session letting go of a page, should not pay that on the window thread.

#include <functional>

class PdfDisplayList;

namespace mu {

// Deletes `list` on the disposal thread (started on first use), or here once the disposal ended.
// The deleter of every recorded list.
void DisposeLater(PdfDisplayList* list);
// Runs `drop` on the disposal thread, or here once the disposal ended. It may only free memory of
// its own: no library object, no document, nothing another thread still uses.
void DropLater(std::function<void()> drop);
// Deletes what still waits and ends the thread; the engine's last unload calls it before its
// context goes.
void EndDisposal();
// Lists and drops handed over and not yet done (for the tests).
int ListsAwaitingDisposal();

} // namespace mu
