/*
 * Turns a permission word and owner access into flags, a print right and yes-or-no answers,
 * keeping no state; owner access overrides the word throughout.
 */
#include "engine/PdfPermissions.h"

#include "engine/PdfDocument.h"

PdfPermissionFlags PdfComputePermissionFlags(int p, int ownerAccess)
{
    PdfPermissionFlags f;
    if (ownerAccess) {
        f.modify = f.assemble = f.annotate = f.fillForms = f.copy = f.accessibility = f.modifyAndAnnotate = 1;
        return f;
    }
    auto has = [p](int bit) { return (p & bit) != 0 ? 1 : 0; };
    f.modify = has(0x8);
    f.assemble = has(0x400);
    f.annotate = has(0x20) && has(0x100);
    f.fillForms = has(0x100);
    // Both bits are needed: 0x210 gives 1, 0x10 alone gives 0.
    f.copy = has(0x10) && has(0x200);
    f.accessibility = has(0x200);
    f.modifyAndAnnotate = has(0x8) && has(0x20);
    return f;
}

PdfPrintRight PdfComputePrintRight(int p, int ownerAccess)
{
    if (ownerAccess)
        return PdfPrintRight::Full;
    if (!(p & 0x4))
        return PdfPrintRight::None;
    // 0x804 gives Full and 0x4 alone LowResolution; 0x800 without 0x4 has already returned None.
    return (p & 0x800) ? PdfPrintRight::Full : PdfPrintRight::LowResolution;
}

bool PdfGrants(int p, int ownerAccess, PdfRight right)
{
    const PdfPermissionFlags f = PdfComputePermissionFlags(p, ownerAccess);
    switch (right) {
    case PdfRight::Copy:
        return f.copy && f.accessibility;
    case PdfRight::Print:
        return PdfComputePrintRight(p, ownerAccess) != PdfPrintRight::None;
    case PdfRight::Modify:
        return f.modify != 0;
    }
    // Reached only by a value outside the three enumerators, which is refused.
    return false;
}

bool PdfDocumentGrants(const IPdfEngineDocument* doc, PdfRight right)
{
    // The null test must stay first, since both getters are called through doc.
    return doc && PdfGrants(doc->GetPermissions(), doc->IsOwnerAccess(), right);
}
