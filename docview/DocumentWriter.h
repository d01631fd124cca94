#pragma once
// Writes an engine document to a file: the security change applied, progress reported, the target replaced only
// by a complete new file.

#include "docview/SafeFileReplace.h"

class IPdfEngineDocument;
class CPendingSecurity;
class CTransferCallback;

WriteResult WriteDocumentFile(IPdfEngineDocument* doc, const CPendingSecurity& security, const QString& target,
                              CTransferCallback* progress);
