#include "engine/mupdf/MuDocMutex.h"

#include "engine/LockCheck.h"

#include <execinfo.h>

void MuDocMutex::CheckTake() const
{
#ifdef VOREL_LOCK_CHECK
    // A recording under way but not yet holding the lock would hold it the next time: both cases
    // are judged alike, so the report does not depend on who got there first. Strict, one that may
    // start at any time counts too, so the report does not depend on when the views record.
    if (vorel::lockcheck::OnWindowThread() &&
        (RecordingMayHold() || (vorel::lockcheck::Strict() && RecordingMayCome())))
        vorel::lockcheck::Report("the window thread asks for a document that a recording holds or is about to "
                                 "take, not called off");
#endif
}

#ifdef VOREL_LOCK_CHECK
namespace {

// The documents' locks this thread holds, and where the window thread took the first of them
// (the frames only: they are named when a fault is reported).
thread_local int t_held = 0;
thread_local void* t_firstTaken[48];
thread_local int t_firstTakenFrames = 0;

} // namespace

void MuDocMutex::NoteTaken()
{
    if (t_held++ == 0 && vorel::lockcheck::OnWindowThread())
        t_firstTakenFrames = backtrace(t_firstTaken, 48);
}

void MuDocMutex::NoteGiven() { --t_held; }
#else
void MuDocMutex::NoteTaken() {}
void MuDocMutex::NoteGiven() {}
#endif

namespace vorel::lockcheck {

std::string DocumentHeldBetweenEvents()
{
#ifdef VOREL_LOCK_CHECK
    if (t_held > 0)
        return "the window thread holds a document's lock between two events, taken at\n" +
               vorel::lockcheck::FramesText(t_firstTaken, t_firstTakenFrames);
#endif
    return {};
}

bool Enabled()
{
#ifdef VOREL_LOCK_CHECK
    return true;
#else
    return false;
#endif
}

} // namespace vorel::lockcheck
