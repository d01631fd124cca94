#pragma once
// The reports of the checks the test builds make: the lock check (engine/LockCheck.h) and the
// comparison of a paragraph read again alone with the page read whole
// (engine/mupdf/para/MuParaPageRead.h); each the fault and the stack of the call that made it.
// Kept here, at the bottom, so that every test program and the driver can fail on them whatever
// libraries they link.

#include <string>
#include <vector>

namespace vorel::lockcheck {

// Whether the calling thread is the window thread (the application's main thread); false when no
// application object exists.
bool OnWindowThread();

// Strict: the window thread asking for a document whose pages were ever recorded is reported
// whether or not a recording is under way at that moment (one may start at any time), so a road
// that could wait is named on every run, not only when a recording happens to be under way. Off
// by default; the driver turns it on.
void SetStrict(bool strict);
bool Strict();

// Frames taken with backtrace(), named one a line as a report's stack is.
std::string FramesText(void* const* frames, int count);

// Records a report of check `check`: `what` and the caller's stack, also written to the error
// stream as it is made.
void Report(const std::string& what, const char* check = "lock check");

// The reports made so far in this process, in order; Take also empties the list.
std::vector<std::string> Reports();
std::vector<std::string> TakeReports();

} // namespace vorel::lockcheck
