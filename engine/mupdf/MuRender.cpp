#include "engine/PdfRender.h"

#include "engine/PdfAnnot.h"
#include "engine/PdfBitmap.h"
#include "engine/PdfDocument.h"
#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDisplayList.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuListDisposal.h"
#include "engine/mupdf/MuMatrix.h"
#include "engine/mupdf/MuOwned.h"
#include "engine/mupdf/MuPage.h"
#include "engine/mupdf/MuPicturesAside.h"
#include "engine/mupdf/MuPrintedPage.h"
#include "engine/mupdf/MuRecordingRun.h"
#include "engine/mupdf/MuRenderContext.h"
#include "engine/mupdf/MuStoppableDevice.h"
#include "engine/mupdf/annot/MuAnnotTypes.h"
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace mu {

void RunPage(fz_context* ctx, MuPage& page, fz_device* dev, fz_matrix pageToDevice, int content, fz_cookie* cookie)
{
    pdf_page* p = page.Pdf();
    if (!p)
        throw Error(FZ_ERROR_GENERIC, "the page cannot be loaded");
    // The library's run calls apply the page transform themselves: undo it first.
    const fz_matrix run = fz_concat(fz_invert_matrix(page.PageToFz()), pageToDevice);
    if (content != kPdfRenderAnnotsOnly)
        Call(ctx, [&] { pdf_run_page_contents(ctx, p, dev, run, cookie); });
    if (content != kPdfRenderContents) {
        MuRunAnnotsInPageOrder(ctx, p, dev, run, cookie);
        Call(ctx, [&] { pdf_run_page_widgets(ctx, p, dev, run, cookie); });
    }
}

bool DrawIntoImage(fz_context* ctx, QImage& image, const std::function<void(fz_device*)>& draw)
{
    if (image.isNull() || (long long)image.width() * image.height() > kPdfMaxBitmapPixels)
        return false;
    fz_colorspace* cs = nullptr;
    int alpha = 0;
    switch (image.format()) {
    case QImage::Format_RGB888:
        cs = fz_device_rgb(ctx);
        break;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
        cs = fz_device_bgr(ctx);
        alpha = 1;
        break;
    default:
        return false;
    }
    mu::Owned<fz_pixmap> pix(ctx);
    mu::Owned<fz_device> dev(ctx);
    bool ok = TryCall(ctx, [&] {
        pix.reset(fz_new_pixmap_with_data(ctx, cs, image.width(), image.height(), nullptr, alpha,
                                          int(image.bytesPerLine()), image.bits()));
        dev.reset(fz_new_draw_device(ctx, fz_identity, pix));
    });
    if (ok) {
        try {
            draw(dev);
        } catch (const Error&) {
            ok = false;
        }
        // Closed in every case: the library complains about a device dropped open.
        ok = TryCall(ctx, [&] { fz_close_device(ctx, dev); }) && ok;
    }
    return ok;
}

} // namespace mu

namespace {

void ToGray(QImage& image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    QImage back = gray.convertToFormat(image.format());
    if (image.hasAlphaChannel()) {
        // Keep the coverage: grey only the colour.
        for (int y = 0; y < image.height(); ++y) {
            auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
            const auto* src = reinterpret_cast<const QRgb*>(back.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                dst[x] = qRgba(qRed(src[x]), qGreen(src[x]), qBlue(src[x]), qAlpha(dst[x]));
        }
    } else {
        image = back;
    }
}

// White page ground for region; null when region is empty, over the pixel cap or not allocatable.
QImage WhiteCanvas(const QRect& region)
{
    if (region.isEmpty() || (long long)region.width() * region.height() > kPdfMaxBitmapPixels)
        return {};
    QImage image(region.size(), QImage::Format_RGB32);
    if (!image.isNull())
        image.fill(Qt::white);
    return image;
}

} // namespace

MuRenderContext::~MuRenderContext()
{
    for (Item& item : m_items)
        item.page->Release();
}

int MuRenderContext::AddPage(IPdfEnginePage* page, const IPdfEngineMatrix* matrix, int content)
{
    auto* mp = dynamic_cast<MuPage*>(page);
    if (!mp || content < kPdfRenderContents || content > kPdfRenderAnnotsOnly)
        return 0;
    mp->AddRef();
    m_items.push_back({mp, matrix != nullptr, mu::ToFz(matrix), content, {}});
    return 1;
}

void MuRenderContext::AddDrawing(MuPage& page, const IPdfEngineMatrix* matrix, Drawing drawing)
{
    page.AddRef();
    m_items.push_back({&page, matrix != nullptr, mu::ToFz(matrix), kPdfRenderContents, std::move(drawing)});
}

int MuRenderContext::Render(IPdfEngineBitmap* bitmap, const IPdfEngineMatrix* matrix, const PdfRenderOptions& options)
{
    if (!bitmap || m_items.empty() || !mu::BaseContext())
        return 0;
    fz_context* ctx = mu::Ctx();
    QImage& image = bitmap->Image();
    int drawn = 0;
    for (Item& item : m_items) {
        DocLock lock(item.page->DocMutex());
        const fz_matrix m = item.hasMatrix ? item.matrix : mu::ToFz(matrix);
        const bool ok = mu::DrawIntoImage(ctx, image, [&](fz_device* dev) {
            if (item.drawing)
                item.drawing(ctx, dev, fz_concat(fz_invert_matrix(item.page->PageToFz()), m), nullptr);
            else
                mu::RunPage(ctx, *item.page, dev, m, item.content, nullptr);
        });
        drawn += ok ? 1 : 0;
    }
    if (options.grayscale)
        ToGray(image);
    return drawn == int(m_items.size()) ? 1 : 0;
}

IPdfEngineRenderContext* PDSDK_NewRenderContext()
{
    if (!mu::BaseContext())
        return nullptr;
    return new MuRenderContext;
}

QImage PdfRenderPageToImage(IPdfEnginePage* page, const IPdfEngineMatrix* matrix, const QRect& region, int content)
{
    auto* mp = dynamic_cast<MuPage*>(page);
    if (!mp || !mu::BaseContext())
        return {};
    QImage image = WhiteCanvas(region);
    if (image.isNull())
        return {};
    fz_context* ctx = mu::Ctx();
    const fz_matrix m = fz_concat(mu::ToFz(matrix), fz_translate(float(-region.x()), float(-region.y())));
    DocLock lock(mp->DocMutex());
    const bool ok =
        mu::DrawIntoImage(ctx, image, [&](fz_device* dev) { mu::RunPage(ctx, *mp, dev, m, content, nullptr); });
    return ok ? image : QImage();
}

namespace {

// Page `index` of a file drawn on white; `size` gives the target size from the page's displayed
// size (width, height in points). A null image on any failure.
template <class SizeOf> QImage RenderFilePage(const QString& path, const QByteArray& password, int index, SizeOf sizeOf)
{
    if (!mu::BaseContext())
        return {};
    MuDocument doc;
    if (!password.isEmpty())
        doc.SetPassword(password);
    if (doc.Load(path, 0) != kPdfLoadOk || index < 0 || index >= doc.GetPageCount())
        return {};
    IPdfEnginePage* page = doc.GetPage(index);
    if (!page)
        return {};
    auto* mp = static_cast<MuPage*>(page);
    QImage image;
    {
        DocLock lock(doc.Mutex());
        const fz_rect b = mp->FzBounds();
        const QSize size = sizeOf(b.x1 - b.x0, b.y1 - b.y0);
        if (size.width() > 0 && size.height() > 0 && (long long)size.width() * size.height() <= kPdfMaxBitmapPixels) {
            image = QImage(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            fz_context* ctx = mu::Ctx();
            const fz_matrix m = mp->DisplayMatrix(0, 0, size.width(), size.height(), 0);
            if (!mu::DrawIntoImage(ctx, image,
                                   [&](fz_device* dev) { mu::RunPage(ctx, *mp, dev, m, kPdfRenderContents, nullptr); }))
                image = QImage();
        }
    }
    page->Release();
    doc.Close(0);
    return image;
}

} // namespace

QImage PdfRenderFilePage(const QString& path, int index, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    return RenderFilePage(path, QByteArray(), index, [&](float, float) { return QSize(width, height); });
}

QImage RenderSourcePdfPage(const QString& path, int index, const QByteArray& password, int alpha, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    QImage image = RenderFilePage(path, password, index, [&](float w, float h) {
        if (!(w > 0 && h > 0))
            return QSize();
        const float scale = std::min(width / w, height / h);
        return QSize(std::clamp(int(w * scale), 1, width), std::clamp(int(h * scale), 1, height));
    });
    alpha = std::clamp(alpha, 0, 255);
    if (!image.isNull() && alpha < 255) {
        QImage faded(image.size(), QImage::Format_ARGB32_Premultiplied);
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(alpha / 255.0);
        painter.drawImage(0, 0, image);
        painter.end();
        image = faded;
    }
    return image;
}

QImage MuDisplayList::Rasterise(const IPdfEngineMatrix* matrix, const QRect& region,
                                const std::atomic<int>* abort) const
{
    if (region.isEmpty() || (long long)region.width() * region.height() > kPdfMaxBitmapPixels)
        return {};
    QImage image(region.size(), QImage::Format_RGB32);
    if (image.isNull() || !RasteriseInto(image, matrix, region.topLeft(), abort))
        return {};
    return image;
}

bool MuDisplayList::RasteriseInto(QImage& image, const IPdfEngineMatrix* matrix, QPoint origin,
                                  const std::atomic<int>* abort) const
{
    if (!mu::BaseContext() || image.isNull() || image.format() != QImage::Format_RGB32)
        return false;
    const mu::StoreScope store(m_store);
    fz_context* ctx = mu::Ctx();
    const fz_matrix run = fz_concat(fz_concat(fz_invert_matrix(m_pageToFz), mu::ToFz(matrix)),
                                    fz_translate(float(-origin.x()), float(-origin.y())));
    // Bands keep an abort request from waiting for a whole large render; a band is a whole tile.
    // Within a band the stoppable device ends the draw at its next command or picture row.
    // Every band runs the display list once more, and a text object that crosses bands reaches
    // each of them whole: every glyph of it is looked up and clipped again (a page of text set as
    // one object, drawn in three bands, looks up each glyph three times). A picture up to the size
    // of a page drawn whole in the view is therefore drawn in one band; larger ones in tiles' bands.
    constexpr int kTileRows = 512;
    constexpr long long kOneBandPixels = 2LL << 20;
    const bool oneBand = (long long)image.width() * image.height() <= kOneBandPixels;
    const int bandRows = oneBand ? std::max(1, image.height()) : kTileRows;
    const size_t rowBytes = size_t(image.width()) * 4;
    for (int top = 0; top < image.height(); top += bandRows) {
        if (abort && abort->load())
            return false;
        const int rows = std::min(bandRows, image.height() - top);
        const fz_matrix m = fz_concat(run, fz_translate(0, float(-top)));
        // White paper (opaque 0xFFFFFFFF), laid just before drawing while the rows are in cache;
        // not where the page's own opaque ground sets every pixel of the band anyway.
        if (!mu::GroundCovers(m_ground, m, image.width(), rows))
            for (int y = top; y < top + rows; ++y)
                std::memset(image.scanLine(y), 0xFF, rowBytes);
        QImage band(image.scanLine(top), image.width(), rows, image.bytesPerLine(), QImage::Format_RGB32);
        const fz_rect scissor = fz_make_rect(0, 0, float(image.width()), float(rows));
        fz_cookie cookie = {};
        const bool ok = mu::DrawIntoImage(ctx, band, [&](fz_device* dev) {
            mu::Call(ctx, [&] {
                fz_device* stoppable = mu::NewStoppableDevice(ctx, dev, abort, &cookie);
                fz_try(ctx)
                {
                    fz_run_display_list(ctx, m_list, stoppable, m, scissor, &cookie);
                    fz_close_device(ctx, stoppable);
                }
                fz_always(ctx) { fz_drop_device(ctx, stoppable); } // by hand: in fz_always
                fz_catch(ctx) { fz_rethrow(ctx); }
            });
        });
        if (!ok)
            return false;
    }
    return !(abort && abort->load());
}

namespace {

bool Raised(const std::atomic<int>* stop) { return stop && stop->load(std::memory_order_relaxed) != 0; }

// Records what `run` draws of a page (in the library's page space) into a display list, as a
// recording (mu::RunAsRecording): with `stop`, the run goes through a device that raises the
// cookie's abort once `stop` is raised, so the interpreter ends at its next command and the
// document's lock is given back; a change that calls off the document's recordings has the page
// recorded again after it, as the change left it. A print run's page (no `stop`) is recorded whole
// in any case.
std::shared_ptr<PdfDisplayList> Record(IPdfEnginePage* page, const std::atomic<int>* stop,
                                       const std::function<void(fz_context*, MuPage&, fz_device*, fz_cookie*)>& run)
{
    auto* mp = dynamic_cast<MuPage*>(page);
    if (!mp)
        return nullptr;
    MuDocMutex& mutex = mp->DocMutex();
    // The pictures the library would decode inside the recording, decoded first with the lock
    // free, and kept until the recording has taken them.
    const mu::PicturesAside pictures(*mp, stop);
    std::shared_ptr<PdfDisplayList> recorded;
    const bool done = mu::RunAsRecording(mutex, stop, [&](fz_context* ctx, fz_cookie* cookie) {
        recorded.reset();
        if (!mp->Pdf())
            return false;
        const fz_rect bounds = mp->FzBounds();
        const fz_matrix pageToFz = mp->PageToFz();
        mu::Owned<fz_display_list> list(ctx);
        mu::Owned<fz_device> dev(ctx);
        mu::Owned<fz_device> stoppable(ctx);
        bool ok = mu::TryCall(ctx, [&] {
            list.reset(fz_new_display_list(ctx, bounds));
            dev.reset(fz_new_list_device(ctx, list));
            if (stop)
                stoppable.reset(mu::NewStoppableDevice(ctx, dev, stop, cookie, true));
        });
        if (ok) {
            try {
                run(ctx, *mp, stoppable ? stoppable.get() : dev.get(), cookie);
            } catch (const mu::Error&) {
                ok = false;
            }
            // Closed in every case, the stopping device first: it ends what a stopped run left open.
            if (stoppable)
                ok = mu::TryCall(ctx, [&] { fz_close_device(ctx, stoppable); }) && ok;
            ok = mu::TryCall(ctx, [&] { fz_close_device(ctx, dev); }) && ok;
        }
        stoppable.reset();
        dev.reset();
        if (!ok || std::atomic_ref<int>(cookie->abort).load() || Raised(stop))
            return false;
        recorded = std::shared_ptr<PdfDisplayList>(new MuDisplayList(list.release(), pageToFz, bounds, mutex.Store()),
                                                   mu::DisposeLater);
        return true;
    });
    return done ? recorded : nullptr;
}

} // namespace

std::shared_ptr<PdfDisplayList> PdfDisplayList::Build(IPdfEnginePage* page, int content, const std::atomic<int>* stop)
{
    return Record(page, stop, [content](fz_context* ctx, MuPage& mp, fz_device* dev, fz_cookie* cookie) {
        mu::RunPage(ctx, mp, dev, mp.PageToFz(), content, cookie);
    });
}

std::shared_ptr<PdfDisplayList> PdfDisplayList::BuildForPrint(IPdfEnginePage* page, bool contents,
                                                              const AnnotFilter& printAnnot,
                                                              const std::atomic<int>* stop)
{
    return Record(page, stop, [&](fz_context* ctx, MuPage& mp, fz_device* dev, fz_cookie* cookie) {
        pdf_page* p = mp.Pdf();
        // The library's run calls apply the page transform themselves: run with the identity.
        if (contents)
            mu::Call(ctx, [&] { pdf_run_page_contents_with_usage(ctx, p, dev, fz_identity, "Print", cookie); });
        for (pdf_annot* annot : mu::PrintedAnnots(ctx, p, printAnnot)) {
            if (std::atomic_ref<int>(cookie->abort).load(std::memory_order_relaxed))
                break;
            mu::Call(ctx, [&] { pdf_run_annot(ctx, annot, dev, fz_identity, cookie); });
        }
    });
}
