#pragma once
// One page of an engine document. Reference-counted: IPdfEngineDocument::GetPage adds a
// reference, Release drops it. The object follows its page when pages are moved and when the
// document is re-bound to its saved file; a page deleted from its document reports IsLoaded 0.
//
// Int results: a count, index, size or code where the method's comment says so; Is/Has/Can
// queries answer nonzero for yes; every other call returns 1 when done and 0 when refused or
// failed. Objects a New/Create/Clone/Get...List call returns are the caller's to give back with
// Release; objects a plain Get returns stay their owner's unless the comment says otherwise.

#include "engine/EngineTypes.h"
#include <QString>

class IPdfEngineMatrix;
class IPdfEngineTextPage;
class IPdfEngineAnnotList;
class IPdfEngineDocument;
class IPdfEnginePageObject;

// What a page draws at one moment: its content and the fonts and images its own resources name,
// with its objects and their ids. Given back with Release.
class IPdfEngineContentState {
public:
    virtual void Release() = 0;

protected:
    virtual ~IPdfEngineContentState() = default;
};

// Page boxes for GetPageBox / SetPageBox.
enum PdfPageBox : int { kPdfMediaBox = 0, kPdfCropBox = 1, kPdfBleedBox = 2, kPdfTrimBox = 3, kPdfArtBox = 4 };

class IPdfEnginePage {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    // Parses the page; nonzero when it is ready. Called implicitly by every other operation.
    virtual int Load() = 0;
    virtual int IsLoaded() const = 0;
    virtual IPdfEngineDocument* GetDocument() const = 0;
    // 0-based index in its document now; -1 when the page was deleted.
    virtual int GetIndex() const = 0;
    // Stable identity (the same value for this page for the life of its document).
    virtual PdfPageHandle GetHandle() const = 0;
    // Size in points as displayed: the visible box turned by /Rotate.
    virtual float GetWidth() const = 0;
    virtual float GetHeight() const = 0;
    // Rotation in quarter turns clockwise, 0 .. 3.
    virtual int GetRotation() const = 0;
    // Page boxes in default user space; a missing crop box reports the media box, other missing
    // boxes report the crop box.
    virtual PdfRectF GetMediaBox() const = 0;
    virtual PdfRectF GetCropBox() const = 0;
    virtual PdfRectF GetPageBox(int box = kPdfCropBox) const = 0;
    virtual int SetPageBox(int box, const PdfRectF& rect) = 0;
    // User-unit factor (/UserUnit, 1.0 when absent).
    virtual float GetUnitScale() const = 0;
    // Fills `matrix` with the map from page points to device pixels that puts the page into the
    // rectangle (left, top, width, height) turned by `rotation` more quarter turns clockwise. The
    // page is stretched to the rectangle; the aspect ratio is not kept.
    virtual void GetDisplayMatrix(IPdfEngineMatrix* matrix, int left, int top, int width, int height,
                                  int rotation) const = 0;
    // Re-reads the page after its content or annotations changed, dropping cached renderings.
    virtual int Regenerate() = 0;
    // Text and annotation objects of the page (new objects; the caller releases them).
    virtual IPdfEngineTextPage* GetTextPage() = 0;
    virtual IPdfEngineAnnotList* GetAnnotList() = 0;

    // Page objects in drawing order (see engine/PdfPageObject.h). Objects returned stay the
    // page's; they remain valid until removed or until the page's content changes elsewhere.
    virtual int GetObjectCount() = 0;
    virtual IPdfEnginePageObject* GetObject(int index) = 0;
    // Index of an object of this page (by id), -1 when it is not on the page.
    virtual int GetObjectIndex(const IPdfEnginePageObject* object) = 0;
    // The page bounds of each of `count` objects into `bounds`, and in `present` whether it is on
    // the page (its bounds left empty when not): one look under the document's lock for thousands.
    virtual void GetObjectBounds(IPdfEnginePageObject* const* objects, int count, PdfRectF* bounds, bool* present) = 0;
    virtual IPdfEnginePageObject* GetObjectById(unsigned id) = 0;
    // Topmost editable object at a point in page points within `tolerance`, or null.
    virtual IPdfEnginePageObject* GetObjectAt(float x, float y, float tolerance) = 0;
    // Removes the object; 0 when it is not on the page or cannot be edited.
    virtual int RemoveObject(IPdfEnginePageObject* object) = 0;
    // Puts a clone (or an object made from XML) on the page at `index` (clamped); an object that
    // was removed from this page goes back to its own place. Returns the page's object, or null.
    virtual IPdfEnginePageObject* InsertObject(int index, const IPdfEnginePageObject* object) = 0;
    // A new image from a file, shown in `rect` (page points) on top; null with the failure in
    // `error` (when given).
    virtual IPdfEnginePageObject* AddImageObject(const QString& path, const PdfRectF& rect,
                                                 QString* error = nullptr) = 0;
    // Shows another image file in place of `object`, fitted into its box.
    virtual int ReplaceImageObject(IPdfEnginePageObject* object, const QString& path, QString* error = nullptr) = 0;
    virtual int BringObjectToTop(IPdfEnginePageObject* object) = 0;
    virtual int SendObjectToBack(IPdfEnginePageObject* object) = 0;
    // Moves an object to `index` in the drawing order. An object moved back to the index it was
    // read at returns to its own place in the content; otherwise it goes to the back (index 0) or
    // to the top (any other index). 0 when refused.
    virtual int MoveObjectTo(IPdfEnginePageObject* object, int index) = 0;
    // Nonzero when objects changed since the last Regenerate.
    virtual int IsContentModified() = 0;
    // Removes several objects with one change of the page (a selection of thousands); the number
    // removed. Objects that are not on the page or cannot be edited are left out.
    virtual int RemoveObjects(IPdfEnginePageObject* const* objects, int count) = 0;

    // The page as it draws now (unsaved object changes are written first); null when the page
    // cannot be read.
    virtual IPdfEngineContentState* CaptureContent() = 0;
    // Puts the page back to a captured state: the same content bytes, the same objects with the
    // same ids, and the fonts and images its resources named then (names added since leave them).
    // The page is regenerated. 0, with the page left as it is, when the state is not of this
    // page or a resource it named no longer exists.
    virtual int RestoreContent(const IPdfEngineContentState* state) = 0;
    // Nonzero when the page draws exactly what `state` holds.
    virtual int IsContentAt(const IPdfEngineContentState* state) = 0;
    // Grows with every change to the page's objects (an edit, a state put back, the content read
    // afresh). Readable without waiting for the document: what was worked out from the objects
    // (their frames on the screen) holds while it stays the same.
    virtual unsigned GetContentEdition() const = 0;

protected:
    virtual ~IPdfEnginePage() = default;
};
