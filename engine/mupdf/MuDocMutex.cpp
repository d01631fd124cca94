#include "engine/mupdf/MuDocMutex.h"

#include "engine/LockCheck.h"

void MuDocMutex::CheckWait() const
{
#ifdef VOREL_LOCK_CHECK
    if (HeldByRecording() && vorel::lockcheck::OnWindowThread())
        vorel::lockcheck::Report("the window thread asks for a document that a recording holds, not called off");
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
