#pragma once
// Pictures that the library decodes whole while it records a page, decoded beforehand without the
// document's lock (docs/ARCHITECTURE.md, "Threads and locks").
//
// The library keeps most pictures compressed in a recording and decodes them when the recorded
// page is drawn, which needs no lock. A JPEG 2000 picture is the exception: the interpreter
// decodes it as it meets it, in one call that no cookie stops (seconds for 6000 x 6000 pixels),
// so a change that called the recording off would wait for the rest of it. Before the recording,
// such pictures are copied, compressed as they are, into documents of their own under the lock
// (milliseconds), decoded from there on threads of their own with the lock free
// (mu::PictureDecoding: a stopped worker stops waiting at once, and nobody waits for the rest),
// and put in the document's store under their own objects, where the recording finds them.

#include "engine/mupdf/MuOwned.h"
#include "engine/mupdf/MuPdf.h"
#include <atomic>
#include <functional>
#include <vector>

class MuDocMutex;
class MuPage;

namespace mu {

class PicturesAside {
public:
    // Decodes the page's JPEG 2000 pictures (its own, its forms', tiling patterns' and annotation
    // appearances') that the document's store does not hold yet. Gives up at once when *stop is
    // raised. A change that comes meanwhile ends the wait too: the pictures are copied again
    // after it, and one the change left as it was is taken from the decoding under way.
    PicturesAside(MuPage& page, const std::atomic<int>* stop);
    // The same for the page whose dictionary `pageObject` gives under the document's lock (null:
    // none to look at).
    PicturesAside(MuDocMutex& mutex, const std::atomic<int>* stop,
                  const std::function<pdf_obj*(fz_context*)>& pageObject);
    // Lets go of the pictures decoded or found in the store: the recording holds its own, the
    // store keeps them while it has room.
    ~PicturesAside();
    PicturesAside(const PicturesAside&) = delete;
    PicturesAside& operator=(const PicturesAside&) = delete;

    // How many pictures were decoded and stored (for the tests).
    int Stored() const { return m_stored; }

private:
    std::vector<mu::Owned<fz_image>> m_kept; // decoded and stored, or found stored
    int m_stored = 0;
};

} // namespace mu
