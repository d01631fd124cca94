#pragma once
// Work on a document done as a view's recording is (docs/ARCHITECTURE.md, "Threads and locks"):
// whatever a worker reads under the document's lock whose cost grows with the page (its drawing,
// its text, a search's read of it) gives the lock back within milliseconds when a change calls off
// the document's recordings, waits on its own thread for the change to end, and runs again from
// the start on the document as the change left it.

#include "engine/mupdf/MuPdf.h"
#include <atomic>
#include <functional>

class MuDocMutex;
class MuPage;

namespace mu {

// Runs `run` under the document's lock, with a cookie that the interpreter looks at before every
// operator. With `stop` the run is a recording: the cookie's abort is raised once *stop is raised
// or a change calls the recordings off (then the lock goes back and `run` runs again after the
// change); without it, the run is never called off (a print run's page). False when stopped, when
// `run` answered false or threw a library error, or when the cookie was aborted.
bool RunAsRecording(MuDocMutex& mutex, const std::atomic<int>* stop,
                    const std::function<bool(fz_context* ctx, fz_cookie* cookie)>& run);

// The same over one page of the document (false as well when the page cannot be loaded).
bool RunAsRecording(MuPage& page, const std::atomic<int>* stop,
                    const std::function<void(fz_context* ctx, MuPage& page, fz_cookie* cookie)>& run);

} // namespace mu
