#pragma once
// Recorded page lists, and other page-sized structures, let go of on a thread of their own. A
// heavy page's list is millions of nodes, each a lock and a free, its paragraphs hundreds of
// thousands of small blocks: a view forgetting pages after a change, a zoom or a redo, an editing
// session letting go of a page, or a closing document (MuClosingDocument.h), should not pay that
// on the window thread. While the program ends (mu::ProgramEnding) nothing is freed any more: what
// is let go of then, and what still waits, is left to the process's end.

#include <functional>

class PdfDisplayList;

namespace mu {

// Deletes `list` on the disposal thread (started on first use), or here once the disposal ended.
// The deleter of every recorded list.
void DisposeLater(PdfDisplayList* list);
// Runs `drop` on the disposal thread, or here once the disposal ended; while the program ends,
// never. It may only free memory of its own: nothing another thread still uses, and a library
// object only as the thread may (with an engine context, in the store it belongs to; the
// document's own drop after everything that refers to it: MuClosingDocument.h). Whatever it
// holds is released when it is run, or never.
void DropLater(std::function<void()> drop);
// Deletes what still waits (while the program ends: only what is under way) and ends the thread;
// the engine's last unload calls it before its context goes.
void EndDisposal();
// Lists and drops handed over and not yet done (for the tests).
int ListsAwaitingDisposal();

} // namespace mu
