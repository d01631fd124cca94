#pragma once
// Opens the PDF file that a page command takes pages from: the open password asked at most three
// times, a file that cannot be read or is no PDF reported, the document's own file refused.

#include "engine/EngineHandles.h"

#include <QString>

class CWnd;
class IDocPrompts;

// The opened document, or null when it was not opened; every reason but a cancelled password
// prompt has been shown to the user.
EngineDocumentRef OpenSourcePdf(CWnd* owner, IDocPrompts* prompts, const QString& path, const QString& ownPath);
