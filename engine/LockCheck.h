#pragma once
// The check the test builds make of the rule that the window thread never waits for a page being
// recorded (docs/ARCHITECTURE.md, "Threads and locks"). With VOREL_LOCK_CHECK on, a document's lock
// knows whether a recording holds it or is underway; the window thread asking for it (not already
// holding it) in either case, the recordings not called off, is a report (platform/LockReports.h),
// with the caller's stack. A report is a fact about one call, not a measured wait: the window
// would have waited for the rest of that page however short it was. Strict (the driver), any
// plain request of the window thread outside a call-off, once a page of the document was recorded,
// is a report too. The test programs and the driver fail on any report. Off (the program as
// shipped), nothing is reported.

#include "platform/LockReports.h"
#include <string>

namespace vorel::lockcheck {

// Whether this build checks (the engine library built with VOREL_LOCK_CHECK).
bool Enabled();

// Asked on the window thread between two events, where it holds no document: empty, or the fault
// with the stack of the call that took the first lock it still holds (a lock left behind makes the
// next worker that asks for that document wait for ever).
std::string DocumentHeldBetweenEvents();

} // namespace vorel::lockcheck
