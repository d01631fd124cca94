#include "home/FileThumbnail.h"

#include "engine/EngineHandles.h"
#include "engine/PdfDocument.h"
#include "engine/PdfEngine.h"
#include "engine/PdfMatrix.h"
#include "engine/PdfPage.h"
#include "engine/PdfRender.h"
#include "ui/controls/SkinIcons.h"

#include <QPainter>

#include <memory>

namespace {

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

QImage RenderPdfThumbnail(const QString& path, int pageIndex, int width, int height, const std::atomic<int>* stop)
{
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
        return {};
    const auto stopped = [stop] { return stop && stop->load(); };
    if (stopped())
        return {};
    EngineDocumentRef doc(PDSDK_NewDocument());
    if (!doc)
        return {};
    const int loaded = doc->Load(path, 0);
    if (loaded == kPdfLoadPassword)
        return LockPicture(width, height);
    if (loaded != kPdfLoadOk || pageIndex < 0 || pageIndex >= doc->GetPageCount() || stopped())
        return {};
    const EngineRef<IPdfEnginePage> page(doc->GetPage(pageIndex));
    if (!page)
        return {};
    const EngineRef<IPdfEngineMatrix> matrix(PDSDK_NewMatrix());
    // The page fills the whole picture, as the tile frames it.
    page->GetDisplayMatrix(matrix.get(), 0, 0, width, height, 0);
    // Recorded first, so that both the recording and the drawing end when called off.
    const std::shared_ptr<PdfDisplayList> list = PdfDisplayList::Build(page.get(), kPdfRenderContents, stop);
    return list ? list->Rasterise(matrix.get(), QRect(0, 0, width, height), stop) : QImage();
}
