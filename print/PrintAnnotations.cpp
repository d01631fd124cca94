/*
 * Decides from an annotation's type, its flags and the what-to-print choice whether it prints.
 * Both functions are stateless, and the one with flags can only narrow the other's answer.
 */
#include "print/PrintAnnotations.h"

#include "engine/PdfAnnot.h"

bool IsAnnotationPrinted(int type, int printWhat)
{
    if (type == kPdfAnnotNote)
        return false;
    // Form fields and the annotations that belong to the page's own look print with the document.
    const bool pagePart = type == kPdfAnnotWidget || type == kPdfAnnotMovie || type == kPdfAnnotScreen ||
                          type == kPdfAnnotTrapNet || type == kPdfAnnotPrinterMark || type == kPdfAnnotWatermark ||
                          type == kPdfAnnot3D || type == kPdfAnnotLink;
    // Choice 3 skips this shortcut: a link prints under choice 0, but under 3 only widgets pass.
    if (printWhat != 3 && pagePart)
        return true;
    switch (printWhat) {
    case 1:
        return type >= 1 && type <= 29;
    case 2:
        return type == kPdfAnnotStamp;
    case 3:
        return type == kPdfAnnotWidget;
    default:
        return false;
    }
}

bool IsAnnotationPrintedWithFlags(int type, int flags, int printWhat)
{
    return IsAnnotationPrinted(type, printWhat) && !(flags & kPdfAnnotFlagHidden) && (flags & kPdfAnnotFlagPrint);
}
