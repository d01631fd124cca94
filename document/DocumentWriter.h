#pragma once
// Writes an engine document to a file: the security change applied, progress reported, the target replaced only
// by a complete new file.

#include "document/SafeFileReplace.h"

class IPdfEngineDocument;
class CPendingSecurity;
class CSaveProgress;

// The new file must read back with as many pages as the document has (with the password the file will need,
// `password` when the security stays as it is) before it replaces the target. Runs on the writing thread of
// `progress` (see CSaveProgress::Run) when there is one.
WriteResult WriteDocumentFile(IPdfEngineDocument* doc, const CPendingSecurity& security, const QString& password,
                              const QString& target, CSaveProgress* progress);
