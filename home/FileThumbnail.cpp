#include "home/FileThumbnail.h"

#include "engine/PdfDocument.h"
#include "engine/PdfMatrix.h"
#include "engine/PdfPage.h"
#include "engine/PdfRender.h"
#include "ui/controls/SkinIcons.h"

#include <QPainter>

#include <memory>

namespace {

struct DocumentCloser {
    void operator()(IPdfEngineDocument* doc) const
    {
        doc->Close(0);
        PDSDK_ReleaseDocument(doc);
    }
};

// The lock picture, square, in the middle of a white page-sized picture.
QImage LockPicture(int width, int height)
{
    const int side = std::min(width, height);
    const QImage lock = RenderSkinIcon(SkinPath(QStringLiteral("Protection/sec_icon.pdf")), 0, side, side);
    if (lock.isNull())
        return {};
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawImage(QRect((width - side) / 2, (height - side) / 2, side, side), lock);
    return picture;
}

} // namespace

QImage RenderPdfThumbnail(const QString& path, int pageIndex, int width, int height)
{
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
        return {};
    std::unique_ptr<IPdfEngineDocument, DocumentCloser> doc(PDSDK_NewDocument());
    if (!doc)
        return {};
    const int loaded = doc->Load(path, 0);
    if (loaded == kPdfLoadPassword)
        return LockPicture(width, height);
    if (loaded != kPdfLoadOk || pageIndex < 0 || pageIndex >= doc->GetPageCount())
        return {};
    IPdfEnginePage* page = doc->GetPage(pageIndex);
    if (!page)
        return {};
    std::unique_ptr<IPdfEngineMatrix, void (*)(IPdfEngineMatrix*)> matrix(PDSDK_NewMatrix(),
                                                                          [](IPdfEngineMatrix* m) { m->Release(); });
    // The page fills the whole picture, as the tile frames it.
    page->GetDisplayMatrix(matrix.get(), 0, 0, width, height, 0);
    QImage image = PdfRenderPageToImage(page, matrix.get(), QRect(0, 0, width, height));
    page->Release();
    return image;
}
