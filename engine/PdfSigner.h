#pragma once
// Signatures placed as pictures (not cryptographic signatures): a signature is a one-page PDF made
// from a picture; placing it draws that page on another page as a form inside a marked-content
// sequence of its own, so that the signature tool finds exactly the signatures it placed and
// leaves every other object of the page alone.
//
// Int results: a count, index, size or code where the method's comment says so; Is/Has/Can
// queries answer nonzero for yes; every other call returns 1 when done and 0 when refused or
// failed. Objects a New/Create/Clone/Get...List call returns are the caller's to give back with
// Release; objects a plain Get returns stay their owner's unless the comment says otherwise.

#include "engine/EngineTypes.h"
#include <QString>

class IPdfEngineDocument;
class IPdfEnginePage;
class IPdfEnginePageObject;
class QImage;

class IPdfEngineSigner {
public:
    // Largest picture accepted by MakeImagePage.
    static constexpr int kMaxPictureSide = 10000;
    static constexpr long long kMaxPicturePixels = 40LL * 1000 * 1000;

    virtual void Release() = 0;
    // Makes `doc` a new one-page document showing the picture across the whole page. The page
    // measures the picture's pixels at 96 to the inch (pixels x 72 / 96 points); transparency is
    // kept as a soft mask. 0 with the reason in `error` for an empty or too large picture.
    virtual int MakeImagePage(const QImage& picture, IPdfEngineDocument* doc, QString* error = nullptr) = 0;
    // Draws page 0 of `signature` on `page`, w x h points as the page is shown, its top-left
    // corner (as shown, also on turned pages) at the page point (x, y). The new object is on top
    // of the page's content; null with the reason in `error` when nothing was placed (the page is
    // then unchanged).
    virtual IPdfEnginePageObject* PlaceSignature(IPdfEnginePage* page, float x, float y, int w, int h,
                                                 IPdfEngineDocument* signature, QString* error = nullptr) = 0;
    // The topmost placed signature at a page point (within `tolerance` points), or null. Other
    // content is never returned.
    virtual IPdfEnginePageObject* GetSignatureAt(IPdfEnginePage* page, float x, float y, float tolerance) = 0;
    virtual int IsSignature(IPdfEnginePage* page, IPdfEnginePageObject* object) = 0;
    // Removes a placed signature; 0 for anything else.
    virtual int RemoveSignature(IPdfEnginePage* page, IPdfEnginePageObject* object) = 0;
    // A second copy of a placed signature, shifted by (dx, dy) points as the page is shown (x to
    // the right, y downwards), on top; null for anything else.
    virtual IPdfEnginePageObject* CopySignature(IPdfEnginePage* page, IPdfEnginePageObject* object, float dx,
                                                float dy) = 0;

protected:
    virtual ~IPdfEngineSigner() = default;
};

// A new object; the caller gives it back with Release.
IPdfEngineSigner* PDSDK_CreateSigner();
