// The sheet writer over the library's PDF document writer.
#include "engine/PdfSheetWriter.h"

#include "engine/QpdfSecurity.h"
#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDisplayList.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuOwned.h"
#include "platform/DiskSpace.h"
#include "platform/FileModes.h"
#include "platform/WriteRecords.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

#include <unistd.h>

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
        fz_context* ctx = mu::Ctx();
        auto* state = new SheetOutput{out};
        if (!Try([&] {
                fz_output* output = fz_new_output(ctx, 64 * 1024, state, SheetWriteFn, nullptr, SheetDropFn);
                output->tell = SheetTellFn;
                m_output = state;
                m_writer = fz_new_pdf_writer_with_output(ctx, output, ""); // takes the output, also on failure
            })) {
            if (!m_output)
                delete state;
            m_output = nullptr;
            return Fail(QStringLiteral("The PDF file cannot be started: %1").arg(m_error));
        }
        return 1;
    }

    int BeginSheet(double widthPt, double heightPt) override
    {
        if (!m_writer || m_device)
            return 0;
        fz_context* ctx = mu::Ctx();
        const fz_rect box = fz_make_rect(0, 0, float(widthPt), float(heightPt));
        return Try([&] { m_device = fz_begin_page(ctx, m_writer, box); }) ? 1 : 0;
    }

    int DrawList(const PdfDisplayList& list, const QTransform& pageToSheet, const QRectF& clip) override
    {
        const auto* mu = dynamic_cast<const MuDisplayList*>(&list);
        if (!m_device || !mu)
            return 0;
        fz_context* ctx = mu::Ctx();
        const fz_matrix run = fz_concat(fz_invert_matrix(mu->PageToFz()), ToFz(pageToSheet));
        return Clipped(clip, [&] { fz_run_display_list(ctx, mu->List(), m_device, run, fz_infinite_rect, nullptr); });
    }

    int DrawImage(const QImage& image, const QRectF& where, const QRectF& clip) override
    {
        if (!m_device || image.isNull())
            return 0;
        const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
        fz_context* ctx = mu::Ctx();
        mu::Owned<fz_pixmap> pix(ctx);
        mu::Owned<fz_image> picture(ctx);
        const fz_matrix place =
            fz_make_matrix(float(where.width()), 0, 0, float(where.height()), float(where.x()), float(where.y()));
        const int ok = Clipped(clip, [&] {
            pix.reset(fz_new_pixmap(ctx, fz_device_rgb(ctx), rgb.width(), rgb.height(), nullptr, 0));
            for (int y = 0; y < rgb.height(); ++y)
                memcpy(pix->samples + size_t(y) * pix->stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
            picture.reset(fz_new_image_from_pixmap(ctx, pix, nullptr));
            fz_fill_image(ctx, m_device, picture, place, 1, fz_default_color_params);
        });
        return ok;
    }

    int DrawLine(double x1, double y1, double x2, double y2, double width) override
    {
        if (!m_device)
            return 0;
        fz_context* ctx = mu::Ctx();
        mu::Owned<fz_path> path(ctx);
        mu::Owned<fz_stroke_state> stroke(ctx);
        const float black = 0;
        return Try([&] {
            path.reset(fz_new_path(ctx));
            fz_moveto(ctx, path, float(x1), float(y1));
            fz_lineto(ctx, path, float(x2), float(y2));
            stroke.reset(fz_new_stroke_state(ctx));
            stroke->linewidth = float(width);
            fz_stroke_path(ctx, m_device, path, stroke, fz_identity, fz_device_gray(ctx), &black, 1,
                           fz_default_color_params);
        });
    }

    int DrawText(double x, double y, const QString& text, double size) override
    {
        if (!m_device)
            return 0;
        const QByteArray utf8 = text.toUtf8();
        fz_context* ctx = mu::Ctx();
        mu::Owned<fz_font> font(ctx);
        mu::Owned<fz_text> run(ctx);
        const float black = 0;
        // Baseline about four fifths of the height below the top; y grows downward.
        const fz_matrix trm = fz_make_matrix(float(size), 0, 0, float(-size), float(x), float(y + size * 0.8));
        return Try([&] {
            font.reset(fz_new_base14_font(ctx, "Helvetica"));
            run.reset(fz_new_text(ctx));
            fz_show_string(ctx, run, font, trm, utf8.constData(), 0, 0, FZ_BIDI_LTR, FZ_LANG_UNSET);
            fz_fill_text(ctx, m_device, run, fz_identity, fz_device_gray(ctx), &black, 1, fz_default_color_params);
        });
    }

    int EndSheet() override
    {
        if (!m_device)
            return 0;
        fz_context* ctx = mu::Ctx();
        m_device = nullptr; // the writer owns the page's device
        return Try([&] { fz_end_page(ctx, m_writer); }) ? 1 : 0;
    }

    int Finish() override
    {
        if (!m_writer || m_device)
            return Fail(QStringLiteral("The PDF file is not complete."));
        fz_context* ctx = mu::Ctx();
        const bool closed = Try([&] { fz_close_document_writer(ctx, m_writer); });
        const bool ioError = m_output && m_output->ioError;
        fz_drop_document_writer(ctx, m_writer); // by hand: closed first, which may fail
        m_writer = nullptr;
        m_output = nullptr; // dropped with the writer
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
        if (m_writer) {
            fz_context* ctx = mu::Ctx();
            if (m_device)
                mu::TryCall(ctx, [&] { fz_end_page(ctx, m_writer); });
            m_device = nullptr;
            mu::TryCall(ctx, [&] { fz_close_document_writer(ctx, m_writer); });
            fz_drop_document_writer(ctx, m_writer); // by hand: closed first, which may fail
            m_writer = nullptr;
            m_output = nullptr;
        }
        Discard();
    }

    QString GetLastError() const override { return m_error; }

private:
    template <class F> bool Try(F&& f)
    {
        fz_context* ctx = mu::Ctx();
        try {
            mu::Call(ctx, f);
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
    // Runs `draw` inside a rectangular clip (none for an empty rectangle).
    template <class F> int Clipped(const QRectF& clip, F&& draw)
    {
        fz_context* ctx = mu::Ctx();
        mu::Owned<fz_path> path(ctx);
        const bool clipped = !clip.isEmpty();
        const bool ok = Try([&] {
            if (clipped) {
                path.reset(fz_new_path(ctx));
                fz_rectto(ctx, path, float(clip.left()), float(clip.top()), float(clip.right()), float(clip.bottom()));
                fz_clip_path(ctx, m_device, path, 0, fz_identity, fz_infinite_rect);
            }
            draw();
            if (clipped)
                fz_pop_clip(ctx, m_device);
        });
        return ok ? 1 : 0;
    }

    // Drops the temporary files and the protection read for this file.
    void Discard()
    {
        m_stage.reset();
        m_final.reset();
        m_protection.Wipe();
    }

    QString m_target;
    std::unique_ptr<RecordedTempFile> m_final; // the file that takes the target's place
    std::unique_ptr<QFile> m_stage;            // nameless: the sheets before their encryption
    QpdfSecurityTemplate m_protection;         // of the document printed; empty for none
    SheetOutput* m_output = nullptr;           // the writer's, while it lives
    QString m_error;
    fz_document_writer* m_writer = nullptr;
    fz_device* m_device = nullptr;
};

} // namespace

IPdfEngineSheetWriter* PDSDK_NewSheetWriter()
{
    if (!mu::BaseContext())
        return nullptr;
    return new MuSheetWriter;
}
