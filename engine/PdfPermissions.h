#pragma once
// The seven permission flags callers test, from the /P word and owner access.

struct PdfPermissionFlags {
    int modify = 0;
    int assemble = 0;
    int annotate = 0;
    int fillForms = 0;
    int copy = 0;
    int accessibility = 0;
    int modifyAndAnnotate = 0;
};

// With owner access every flag is 1; otherwise they follow the permission word.
PdfPermissionFlags PdfComputePermissionFlags(int permissionWord, int ownerAccess);

// How a document may be printed: not at all, as pictures of low resolution only, or as it is.
enum class PdfPrintRight { None, LowResolution, Full };

// Pictures of a document that may be printed at low resolution only are at most this fine.
constexpr int kPdfLowResolutionPrintDpi = 150;

// With owner access printing is full; otherwise the print bit allows it, at full quality only with
// the high-quality bit as well (a revision 2 word carries that bit with the print bit).
PdfPrintRight PdfComputePrintRight(int permissionWord, int ownerAccess);

// What a road takes from a document: its text or pictures outside it (copy, translation, export
// as images, pages or pictures used in another file), its pages on paper, or a change to it.
enum class PdfRight { Copy, Print, Modify };

// The one rule every road asks before it releases or changes a protected document's content:
// whether the owner's permission word gives the right (every right with owner access). Copy is
// the copy bit together with the extraction for accessibility, as Ctrl+C asks.
bool PdfGrants(int permissionWord, int ownerAccess, PdfRight right);

class IPdfEngineDocument;
// The same for a loaded document, with the access its password gave; false without one.
bool PdfDocumentGrants(const IPdfEngineDocument* doc, PdfRight right);
