#include "engine/mupdf/MuDocMutex.h"

#include "engine/LockCheck.h"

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

namespace vorel::lockcheck {

bool Enabled()
{
#ifdef VOREL_LOCK_CHECK
    return true;
#else
    return false;
#endif
}

} // namespace vorel::lockcheck
