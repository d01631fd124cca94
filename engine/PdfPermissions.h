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
