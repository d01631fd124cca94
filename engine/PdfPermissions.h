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
