#include "document/DesignSourceFile.h"

#include "engine/PdfDocument.h"
#include "engine/PdfPageDesigner.h"

EngineDocumentRef OpenDesignSourceFile(const IPdfEnginePageDesigner* designer, int kind)
{
    if (!designer || designer->GetSourceType(kind) != kDesignSourcePdf || designer->GetFileName(kind).isEmpty())
        return {};
    EngineDocumentRef source(PDSDK_NewDocument());
    if (!source)
        return {};
    const QByteArray password = designer->GetSourcePassword(kind);
    if (!password.isEmpty())
        source->SetPassword(password);
    if (source->Load(designer->GetFileName(kind), 0) != kPdfLoadOk)
        return {};
    source->CheckPages(); // a long tree checked whole: the page chosen by its number is that page
    return source;
}
