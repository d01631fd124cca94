#pragma once
// Rendering pages into engine bitmaps and QImages.
//
// Int results: a count, index, size or code where the method's comment says so; Is/Has/Can
// queries answer nonzero for yes; every other call returns 1 when done and 0 when refused or
// failed. Objects a New/Create/Clone/Get...List call returns are the caller's to give back with
// Release; objects a plain Get returns stay their owner's unless the comment says otherwise.

#include "engine/EngineTypes.h"
#include <QImage>
#include <QRect>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class IPdfEngineBitmap;
class IPdfEngineMatrix;
class IPdfEnginePage;

// What AddPage draws.
enum PdfRenderContent : int { kPdfRenderContents = 0, kPdfRenderWithAnnots = 1, kPdfRenderAnnotsOnly = 2 };

// A list of page drawings rendered together into one bitmap.
class IPdfEngineRenderContext {
public:
    virtual void Release() = 0;
    // `matrix` maps page points to bitmap pixels; null uses the matrix given to Render.
    virtual int AddPage(IPdfEnginePage* page, const IPdfEngineMatrix* matrix, int content = kPdfRenderContents) = 0;
    // Draws every added item over the bitmap's current pixels (items added without a matrix use
    // `matrix`). Grayscale options turn the result grey. 1 when every item was drawn.
    virtual int Render(IPdfEngineBitmap* bitmap, const IPdfEngineMatrix* matrix, const PdfRenderOptions& options) = 0;

protected:
    virtual ~IPdfEngineRenderContext() = default;
};

// A new object; the caller gives it back with Release.
IPdfEngineRenderContext* PDSDK_NewRenderContext();

// Renders the part `region` (device pixels) of a page under `matrix` onto white; a null image
// when the page cannot be drawn or the region is empty or too large.
QImage PdfRenderPageToImage(IPdfEnginePage* page, const IPdfEngineMatrix* matrix, const QRect& region,
                            int content = kPdfRenderContents);

// Renders page `index` of the PDF file at `width` x `height` pixels (stretched) onto white. A null
// image when the file cannot be opened without a password, the index is outside the file or
// the size is invalid. What icon pictures are made from.
QImage PdfRenderFilePage(const QString& path, int index, int width, int height);

// Page `index` of another PDF file, opened with `password` when it is protected, fitted into
// width x height pixels with its proportions kept (the image has the fitted size) on white,
// faded to `alpha` (0..255). A null image when the file does not open with that password, the
// index is outside it or the size is invalid. The source thumbnails of the page-design dialogs.
QImage RenderSourcePdfPage(const QString& path, int index, const QByteArray& password, int alpha, int width,
                           int height);

// A recorded page drawing. Build it under the document's lock (on any thread); rasterise it on
// any thread without that lock, several threads at once if wanted.
class PdfDisplayList {
public:
    // Null when the page cannot be recorded. Raising `stop` from another thread ends the recording
    // at the page's next drawing command (or before it waits for the document) and gives null, so a
    // recording called off gives the document back at once. A recording with `stop` also gives the
    // document back at once when a change calls off its recordings
    // (IPdfEngineDocument::CallOffRecordings), waits on its thread until the change ends, and
    // records the page as it then is.
    static std::shared_ptr<PdfDisplayList> Build(IPdfEnginePage* page, int content = kPdfRenderWithAnnots,
                                                 const std::atomic<int>* stop = nullptr);
    // The page as it prints: optional content in its print state, the page's contents when
    // `contents` is set, and each annotation and form field for which `printAnnot`(type code,
    // flags) answers true (links and pop-ups have no appearance of their own and never print).
    using AnnotFilter = std::function<bool(int type, int flags)>;
    // `stop` as for Build (the print preview's pages; a print run records every page whole).
    static std::shared_ptr<PdfDisplayList> BuildForPrint(IPdfEnginePage* page, bool contents,
                                                         const AnnotFilter& printAnnot,
                                                         const std::atomic<int>* stop = nullptr);
    virtual ~PdfDisplayList() = default;
    // The page's bounds as displayed at 72 dpi (its /Rotate applied, y down).
    virtual QRectF Bounds() const = 0;
    // Renders `region` (device pixels) under the page-to-device matrix onto white. Setting
    // `abort` to nonzero from another thread stops it soon; a stopped render gives a null image.
    virtual QImage Rasterise(const IPdfEngineMatrix* matrix, const QRect& region,
                             const std::atomic<int>* abort = nullptr) const = 0;
    // The same into `target` (RGB32), the region being the target's size at `origin`. Its pixels
    // need not be initialised: each band is made white just before it is drawn, so a render
    // stopped early costs no fill. False when stopped or failed.
    virtual bool RasteriseInto(QImage& target, const IPdfEngineMatrix* matrix, QPoint origin,
                               const std::atomic<int>* abort = nullptr) const = 0;
};
