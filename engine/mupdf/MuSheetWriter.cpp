// The sheet writer: the sheets built as a document of their own, written out when the job completes.
#include "engine/PdfSheetWriter.h"

#include "engine/QpdfSecurity.h"
#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuOwned.h"
#include "engine/mupdf/MuPage.h"
#include "engine/mupdf/MuPrintedPage.h"
#include "engine/mupdf/MuSheetPages.h"
#include "platform/DiskSpace.h"
#include "platform/FileModes.h"
#include "platform/WriteRecords.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <memory>
#include <vector>

#include <unistd.h>
#include <zlib.h>

namespace {

// Where the library's writer puts its bytes.
struct SheetOutput {
    QFile* file = nullptr;
    int64_t written = 0;
    bool ioError = false;
};

void SheetWriteFn(fz_context* ctx, void* state, const void* data, size_t size)
{
    auto* out = static_cast<SheetOutput*>(state);
    if (out->file->write(static_cast<const char*>(data), qint64(size)) != qint64(size)) {
        out->ioError = true;
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot write the file");
    }
    out->written += int64_t(size);
}

int64_t SheetTellFn(fz_context*, void* state) { return static_cast<SheetOutput*>(state)->written; }

void SheetDropFn(fz_context*, void* state) { delete static_cast<SheetOutput*>(state); }

fz_matrix ToFz(const QTransform& t)
{
    return fz_make_matrix(float(t.m11()), float(t.m12()), float(t.m21()), float(t.m22()), float(t.dx()), float(t.dy()));
}

fz_rect ToFz(const QRectF& r)
{
    if (r.isEmpty())
        return fz_empty_rect;
    return fz_make_rect(float(r.left()), float(r.top()), float(r.right()), float(r.bottom()));
}

// A picture whose samples are deflated row by row as it is made: neither the raw pixels of a
// picture nor those of the job's earlier pictures are held, only their compressed bytes until the
// document is written. Grey pictures stay grey; any other is taken as colour.
mu::Owned<fz_image> DeflatedPicture(fz_context* ctx, const QImage& image)
{
    const bool gray = image.format() == QImage::Format_Grayscale8;
    const QImage source = gray || image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                              ? image
                              : image.convertToFormat(QImage::Format_RGB32);
    const int w = source.width(), h = source.height(), n = gray ? 1 : 3;
    z_stream z = {};
    if (deflateInit(&z, Z_BEST_SPEED) != Z_OK)
        throw mu::Error(FZ_ERROR_GENERIC, "cannot compress the picture");
    const std::unique_ptr<z_stream, int (*)(z_stream*)> ending(&z, deflateEnd);
    const uLong size = uLong(w) * uLong(h) * uLong(n);
    mu::Owned<fz_buffer> deflated(ctx);
    // Only the pages of the bound the compressed bytes reach are ever touched.
    mu::Call(ctx, [&] { deflated.reset(fz_new_buffer(ctx, deflateBound(&z, size))); });
    z.next_out = deflated->data;
    z.avail_out = uInt(deflated->cap);
    std::vector<unsigned char> row(size_t(w) * size_t(n));
    for (int y = 0; y < h; ++y) {
        if (gray) {
            memcpy(row.data(), source.constScanLine(y), size_t(w));
        } else {
            const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            unsigned char* to = row.data();
            for (int x = 0; x < w; ++x) {
                *to++ = uchar(qRed(from[x]));
                *to++ = uchar(qGreen(from[x]));
                *to++ = uchar(qBlue(from[x]));
            }
        }
        z.next_in = row.data();
        z.avail_in = uInt(row.size());
        const int result = deflate(&z, y + 1 == h ? Z_FINISH : Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END)
            throw mu::Error(FZ_ERROR_GENERIC, "cannot compress the picture");
    }
    deflated->len = z.total_out;
    mu::Owned<fz_image> picture(ctx);
    mu::Call(ctx, [&] {
        fz_trim_buffer(ctx, deflated.get());
        auto* compressed = fz_malloc_struct(ctx, fz_compressed_buffer);
        compressed->params.type = FZ_IMAGE_FLATE;
        compressed->params.u.flate.columns = w;
        compressed->params.u.flate.colors = n;
        compressed->params.u.flate.predictor = 1;
        compressed->params.u.flate.bpc = 8;
        compressed->buffer = fz_keep_buffer(ctx, deflated.get());
        // The picture owns the compressed buffer from here on.
        picture.reset(fz_new_image_from_compressed_buffer(ctx, w, h, 8, gray ? fz_device_gray(ctx) : fz_device_rgb(ctx),
                                                          96, 96, 0, 0, nullptr, nullptr, compressed, nullptr));
    });
    return picture;
}

class MuSheetWriter final : public IPdfEngineSheetWriter {
public:
    ~MuSheetWriter() override { Abort(); }
    void Release() override { delete this; }

    int Begin(const QString& path, IPdfEngineDocument* protectionOf) override
    {
        Abort();
        m_target = QFileInfo(path).absoluteFilePath();
        const QString folder = QFileInfo(m_target).absolutePath();
        if (const auto* source = dynamic_cast<const MuDocument*>(protectionOf);
            source && source->ProtectionToCopy(&m_protection) != kSecurityTaken)
            return Fail(QStringLiteral("the file's protection cannot be read"));
        // A fresh name beside the target, so the finished file can take its place in one step.
        m_final = std::make_unique<RecordedTempFile>();
        if (!m_final->Create(folder, QStringLiteral(".print-"), QStringLiteral(".pdf")))
            return Fail(QStringLiteral("The folder of %1 cannot be written to.").arg(m_target));
        QFile* out = m_final.get();
        if (!m_protection.Empty()) {
            // The pages of a protected document are drawn into a file without a name; only their
            // encrypted copy ever gets one.
            m_stage = std::make_unique<QFile>();
            const int fd = OpenNamelessFile(folder);
            if (fd < 0 || !m_stage->open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
                if (fd >= 0)
                    ::close(fd);
                return Fail(QStringLiteral("The folder of %1 cannot be written to.").arg(m_target));
            }
            out = m_stage.get();
        }
        m_out = out;
        try {
            m_pages = std::make_unique<mu::SheetPages>();
        } catch (const mu::Error& e) {
            return Fail(QStringLiteral("The PDF file cannot be started: %1").arg(QString::fromUtf8(e.what())));
        }
        return 1;
    }

    int BeginSheet(double widthPt, double heightPt) override
    {
        if (!m_pages || m_pages->InSheet())
            return 0;
        return Try([&] { m_pages->BeginSheet(float(widthPt), float(heightPt)); }) ? 1 : 0;
    }

    int PlacePage(IPdfEnginePage* page, bool contents, const PdfDisplayList::AnnotFilter& printAnnot,
                  const QTransform& pageToSheet, const QRectF& clip, bool grayscale) override
    {
        auto* mp = dynamic_cast<MuPage*>(page);
        if (!m_pages || !m_pages->InSheet() || !mp)
            return 0;
        fz_context* ctx = mu::Ctx();
        DocLock lock(mp->DocMutex());
        pdf_page* p = mp->Pdf();
        if (!p)
            return Fail(QStringLiteral("The page cannot be read."));
        return Try([&] {
            m_pages->PlacePage(p, contents, mu::PrintedAnnots(ctx, p, printAnnot), ToFz(pageToSheet), ToFz(clip),
                               grayscale);
        });
    }

    int DrawImage(const QImage& image, const QRectF& where, const QRectF& clip) override
    {
        if (!m_pages || !m_pages->InSheet() || image.isNull())
            return 0;
        fz_context* ctx = mu::Ctx();
        mu::Owned<fz_image> picture(ctx);
        return Try([&] {
            picture = DeflatedPicture(ctx, image);
            m_pages->DrawImage(picture, ToFz(where), ToFz(clip));
        });
    }

    int DrawLine(double x1, double y1, double x2, double y2, double width) override
    {
        if (!m_pages || !m_pages->InSheet())
            return 0;
        return Try([&] {
            m_pages->DrawLine(fz_make_point(float(x1), float(y1)), fz_make_point(float(x2), float(y2)), float(width));
        });
    }

    int DrawText(double x, double y, const QString& text, double size) override
    {
        if (!m_pages || !m_pages->InSheet())
            return 0;
        // Baseline about four fifths of the height below the top; y grows downward.
        return Try([&] { m_pages->DrawText(float(x), float(y + size * 0.8), text, float(size)); });
    }

    int EndSheet() override
    {
        if (!m_pages || !m_pages->InSheet())
            return 0;
        return Try([&] { m_pages->EndSheet(); }) ? 1 : 0;
    }

    int Finish() override
    {
        if (!m_pages || m_pages->InSheet())
            return Fail(QStringLiteral("The PDF file is not complete."));
        fz_context* ctx = mu::Ctx();
        auto* state = new SheetOutput{m_out};
        mu::Owned<fz_output> output(ctx);
        bool closed = mu::TryCall(ctx, [&] {
            output.reset(fz_new_output(ctx, 64 * 1024, state, SheetWriteFn, nullptr, SheetDropFn));
            output->tell = SheetTellFn;
        });
        if (!output)
            delete state;
        closed = closed && Try([&] { m_pages->Write(output); });
        const bool ioError = state && output && state->ioError;
        output.reset(); // drops the state
        m_pages.reset();
        QFile* written = m_stage ? m_stage.get() : m_final.get();
        if (!closed || ioError || !written->flush()) {
            const QString why = WriteFailureText(m_target, written->errorString());
            Discard();
            return Fail(QStringLiteral("The PDF file could not be written: %1").arg(ioError ? why : m_error));
        }
        if (m_stage) {
            // The encryption of the document copied whole onto the sheets: the file opens with the
            // document's passwords and grants its rights.
            QpdfSecurityChange change;
            change.mode = QpdfSecurityChange::CopyFrom;
            change.from = &m_protection;
            QString writeError;
            const QString error = QpdfRewriteSecurity(QStringLiteral("/proc/self/fd/%1").arg(m_stage->handle()),
                                                      QByteArray(), change, [&](const char* data, size_t size) {
                                                          if (m_final->write(data, qint64(size)) == qint64(size))
                                                              return true;
                                                          writeError =
                                                              WriteFailureText(m_target, m_final->errorString());
                                                          return false;
                                                      });
            if (!error.isEmpty() || !writeError.isEmpty() || !m_final->flush()) {
                const QString why = !writeError.isEmpty() ? writeError
                                    : error.isEmpty()     ? WriteFailureText(m_target, m_final->errorString())
                                                          : error;
                Discard();
                return Fail(QStringLiteral("The PDF file could not be written: %1").arg(why));
            }
        }
        SetModeForReplacing(m_final->fileName(), m_target); // not the temporary file's owner-only mode
        // One rename: the target is either the old file or the complete new one.
        if (!m_final->RenameOver(m_target)) {
            Discard();
            return Fail(QStringLiteral("%1 cannot be replaced.").arg(m_target));
        }
        Discard();
        return 1;
    }

    void Abort() override
    {
        m_pages.reset();
        Discard();
    }

    QString GetLastError() const override { return m_error; }

private:
    template <class F> bool Try(F&& f)
    {
        try {
            f();
            return true;
        } catch (const mu::Error& e) {
            m_error = QString::fromUtf8(e.what());
            return false;
        }
    }
    int Fail(const QString& text)
    {
        m_error = text;
        return 0;
    }
    // Drops the temporary files and the protection read for this file.
    void Discard()
    {
        m_out = nullptr;
        m_stage.reset();
        m_final.reset();
        m_protection.Wipe();
    }

    QString m_target;
    std::unique_ptr<RecordedTempFile> m_final; // the file that takes the target's place
    std::unique_ptr<QFile> m_stage;            // nameless: the sheets before their encryption
    QpdfSecurityTemplate m_protection;         // of the document printed; empty for none
    QFile* m_out = nullptr;                    // where the document is written: m_stage or m_final
    std::unique_ptr<mu::SheetPages> m_pages;   // the sheets so far
    QString m_error;
};

} // namespace

IPdfEngineSheetWriter* PDSDK_NewSheetWriter()
{
    if (!mu::BaseContext())
        return nullptr;
    return new MuSheetWriter;
}
