#pragma once
// Which annotations print under each what-to-print choice.

// 0 the document, 1 document and markups, 2 document and stamps, 3 form fields only.
bool IsAnnotationPrinted(int type, int printWhat);
// The choice and the annotation's own flags together: hidden ones never print, and only those
// marked for printing do.
bool IsAnnotationPrintedWithFlags(int type, int flags, int printWhat);
