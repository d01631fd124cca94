#pragma once
// Drives the engine over one input the way the application does on open: load (with a password
// when given), count pages, read sizes and boxes, render the first pages with annotations, and
// record and rasterise a display list. Shared by the fuzz target and the bad-input test.

#include "engine/PdfEngine.h"
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

namespace fuzzing {

// Returns the load status (0 .. 4).
inline int OpenAndRender(const QString& path, const QByteArray& password = {})
{
    IPdfEngineDocument* doc = PDSDK_NewDocument();
    if (!doc)
        return -1;
    doc->SetPassword(password);
    const int status = doc->Load(path, 0);
    if (status == kPdfLoadOk) {
        const int count = doc->GetPageCount();
        for (int i = 0; i < count && i < 2; ++i) {
            IPdfEnginePage* page = doc->GetPage(i);
            if (!page)
                continue;
            page->Load();
            (void)page->GetWidth();
            (void)page->GetRotation();
            (void)page->GetCropBox();
            IPdfEngineMatrix* m = PDSDK_NewMatrix();
            page->GetDisplayMatrix(m, 0, 0, 48, 64, i);
            (void)PdfRenderPageToImage(page, m, QRect(0, 0, 48, 64), kPdfRenderWithAnnots);
            if (auto list = PdfDisplayList::Build(page))
                (void)list->Rasterise(m, QRect(0, 0, 48, 64));
            m->Release();
            page->Release();
        }
    }
    doc->Close(0);
    PDSDK_ReleaseDocument(doc);
    return status;
}

// The same over bytes, written to `scratch` first (the engine opens files).
inline int OpenAndRenderBytes(const QByteArray& bytes, const QString& scratch, const QByteArray& password = {})
{
    QFile file(scratch);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    file.write(bytes);
    file.close();
    return OpenAndRender(scratch, password);
}

} // namespace fuzzing
