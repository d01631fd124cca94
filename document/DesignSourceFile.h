#pragma once
// The PDF file a page design stamps a page of, opened on its own so that the protection its
// owner gave can be compared with that of the file the page goes into.

#include "engine/EngineHandles.h"

class IPdfEnginePageDesigner;

// The kind's source file opened with the password the designer holds; null when the kind stamps no
// PDF page or the file does not open with that password.
EngineDocumentRef OpenDesignSourceFile(const IPdfEnginePageDesigner* designer, int kind);
