#pragma once
// Objects of a page's content: text, paths, images, shadings and forms in drawing order (the last
// is drawn on top). Objects read from a page stay the page's (their Release does nothing); a
// clone is the caller's and is given back with Release. Changes apply to the page's object model
// at once and reach the file when the page is regenerated (IPdfEnginePage::Regenerate).
//
// Int results: a count, index, size or code where the method's comment says so; Is/Has/Can
// queries answer nonzero for yes; every other call returns 1 when done and 0 when refused or
// failed. Objects a New/Create/Clone/Get...List call returns are the caller's to give back with
// Release; objects a plain Get returns stay their owner's unless the comment says otherwise.

#include "engine/EngineTypes.h"
#include <QString>

class IPdfEngineXmlElement;
class IPdfEngineImageObject;
class IPdfEnginePathObject;

enum PdfPageObjectType : int {
    kPdfObjectText = 1,
    kPdfObjectPath = 2,
    kPdfObjectImage = 3,
    kPdfObjectShading = 4,
    kPdfObjectForm = 5,
};

// An affine matrix [a b c d e f]: x' = a x + c y + e, y' = b x + d y + f.
struct PdfMatrixF {
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

class IPdfEnginePageObject {
public:
    virtual void Release() = 0;
    virtual int GetType() const = 0; // PdfPageObjectType
    // Identity within its page; kept across Regenerate, saving and undo.
    virtual unsigned GetId() const = 0;
    // Bounds in page points (y up).
    virtual PdfRectF GetBounds() const = 0;
    // The four corners of the object's own box (images: the placed unit square) in page points,
    // order left-top, right-top, left-bottom, right-bottom as placed before any turn.
    virtual PdfQuadF GetQuad() const = 0;
    // Nonzero when the object must not be edited; GetExcludedReason says why.
    virtual int IsExcluded() const = 0;
    virtual QString GetExcludedReason() const = 0;
    // Changes in page space, applied after what the object has now. 0 when refused.
    virtual int Translate(float dx, float dy) = 0;
    virtual int Transform(const PdfMatrixF& m) = 0;
    // Turns the object by quarter turns (positive: clockwise) about the centre of its bounds.
    virtual int Rotate(int quarterTurns) = 0;
    virtual IPdfEngineImageObject* AsImage() = 0;
    virtual IPdfEnginePathObject* AsPath() = 0;
    // A detached copy with the same id and state.
    virtual IPdfEnginePageObject* Clone() const = 0;
    // Takes over the placement, crop and picture of a clone of this same object (undo of a change
    // made in place). 0 when `from` is not a copy of this object.
    virtual int CopyFrom(const IPdfEnginePageObject* from) = 0;
    // A self-contained element (operators, state, image data inline); null when the object cannot
    // travel on its own (e.g. it uses named colour spaces or patterns of its page).
    virtual IPdfEngineXmlElement* ToXml() const = 0;

protected:
    virtual ~IPdfEnginePageObject() = default;
};

class IPdfEngineImageObject {
public:
    // The image's own size in pixels (not as shown).
    virtual int GetPixelWidth() const = 0;
    // Shows only the part of the image inside `rect` (page points); an empty rect removes the
    // crop. The pixels stay in the file, so a crop can be taken back.
    virtual int SetCrop(const PdfRectF& rect) = 0;
    // Writes the image: the original JPEG bytes when the image is a plain JPEG and the file
    // name asks for .jpg/.jpeg, otherwise PNG, or JPEG encoded here for a .jpg name. 0 on failure.
    virtual int Export(const QString& path) const = 0;
    // True when Export would write the stored JPEG bytes unchanged.
    virtual int IsJpeg() const = 0;

protected:
    virtual ~IPdfEngineImageObject() = default;
};

// A path object: it has no operations beyond those of every page object.
class IPdfEnginePathObject {
protected:
    virtual ~IPdfEnginePathObject() = default;
};

// A page object made from clipboard XML, centred on (x, y) in page points; null when the element
// is not a valid page object. The object is detached: insert it with IPdfEnginePage::InsertObject
// (which makes the page's own object); the caller gives this one back with Release.
class IPdfEnginePage;
IPdfEnginePageObject* PDSDK_NewPageObjectFromXML(IPdfEngineXmlElement* element, IPdfEnginePage* page, float x, float y);
