#pragma once
// Page-level changes of one document. A new organiser comes from every
// IPdfEngineDocument::GetPageOrganizer call. Every operation returns 1 on success, 0 when the
// arguments are invalid or the change failed (the document is then unchanged).

#include "engine/EngineTypes.h"

class IPdfEngineDocument;

class IPdfEnginePageOrganizer {
public:
    virtual void Release() = 0;
    // 0 for a range outside the document or one that would leave it without pages.
    virtual int DeletePages(int index, int count) = 0;
    // Copies pages `indices[0 .. count)` of `source` (which may be this document) so that the
    // first lands at `index` (count of pages = append). Annotations and links come along.
    virtual int InsertPages(int index, IPdfEngineDocument* source, const int* indices, int count) = 0;
    // Replaces pages [index, index + oldCount) by the listed pages of `source`.
    virtual int ReplacePages(int index, int oldCount, IPdfEngineDocument* source, const int* indices, int count) = 0;
    // Appends copies of the listed pages to `target`.
    virtual int ExtractPages(const int* indices, int count, IPdfEngineDocument* target) = 0;
    // Moves the listed pages, in list order, in front of the page that stands at `destination`
    // before the move (destination = page count moves them to the end). The listed pages may be
    // in any order and need not be contiguous; a destination inside the list is allowed.
    virtual int MovePages(int destination, const int* indices, int count) = 0;
    // Rotation in quarter turns clockwise, any integer (taken modulo 4).
    virtual int SetRotation(int index, int rotation) = 0;
    // The media box (the first box) and the crop box; an empty or inverted box is refused, and so
    // is a crop box that does not overlap the media box.
    virtual int SetFirstBox(int index, const PdfRectF& box) = 0;
    virtual int SetCropBox(int index, const PdfRectF& box) = 0;

protected:
    virtual ~IPdfEnginePageOrganizer() = default;
};

// What one change did to a document's objects, taken before and after the change, so that undo
// and redo give back the very objects (the same pages, annotations and fields, which everything
// that names them still finds), also after the document was saved and read again.
struct PdfDocumentChange;

// Takes the document as it is, before a change; null on failure.
PdfDocumentChange* PDSDK_BeginDocumentChange(IPdfEngineDocument* doc);
// After the change: keeps what differs. 1 on success.
int PDSDK_EndDocumentChange(PdfDocumentChange* change);
// Puts the document back as it was before the change (after = 0) or as the change left it
// (after = 1). 1 on success.
int PDSDK_ApplyDocumentChange(PdfDocumentChange* change, int after);
void PDSDK_DestroyDocumentChange(PdfDocumentChange* change);
