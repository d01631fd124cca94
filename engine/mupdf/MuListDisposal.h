#pragma once
// Recorded page lists let go of, and freed memory handed back to the system, on a thread of their
// own. A heavy page's list is millions of nodes, each a lock and a free: a view forgetting pages
// after a change, a zoom or a redo should not pay that on the window thread; nor should a closed
// document (a dialog's icons are one each) pay the walk through the allocator's free blocks.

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
// Hands the memory the C library holds freed back to the system on the disposal thread, once the
// lists handed over before are deleted (theirs is freed too). Asked for many times before it runs,
// it runs once: closing ten tabs, or a dialog's icon files one after another, walks the allocator
// once, and the next documents do not fault their memory in again between each.
void GiveBackFreedMemoryLater();
// Times memory was given back so far (for the tests).
int FreedMemoryGivenBack();

} // namespace mu
