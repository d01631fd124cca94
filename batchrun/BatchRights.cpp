/*
 * Loads the file into a short-lived document to ask about one right; only a file that loads can
 * give false.
 */
#include "batchrun/BatchRights.h"

#include "engine/EngineHandles.h"
#include "engine/PdfDocument.h"

bool BatchFileGrants(const BatchFile& file, PdfRight right)
{
    EngineDocumentRef doc(PDSDK_NewDocument());
    if (!doc)
        return true;
    if (!file.password.isEmpty())
        doc->SetPassword(file.password);
    if (doc->Load(file.path, 0) != kPdfLoadOk)
        return true;
    return PdfDocumentGrants(doc.get(), right);
}
