// The sheet writer over the library's PDF document writer.
#include "engine/PdfSheetWriter.h"

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDisplayList.h"
#include "engine/mupdf/MuOwned.h"
#include "platform/FileModes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace {

fz_matrix ToFz(const QTransform& t)
{
    return fz_make_matrix(float(t.m11()), float(t.m12()), float(t.m21()), float(t.m22()), float(t.dx()), float(t.dy()));
}

class MuSheetWriter final : public IPdfEngineSheetWriter {
public:
    ~MuSheetWriter() override { Abort(); }
    void Release() override { delete this; }

    int Begin(const QString& path) override
    {
        Abort();
        m_target = QFileInfo(path).absoluteFilePath();
        // A fresh name beside the target, so the finished file can take its place in one step.
        QTemporaryFile temp(QFileInfo(m_target).dir().filePath(QStringLiteral(".print-XXXXXX.pdf")));
        temp.setAutoRemove(false);
        if (!temp.open())
            return Fail(QStringLiteral("The folder of %1 cannot be written to.").arg(m_target));
        m_temp = temp.fileName();
        temp.close();
        const QByteArray local = QFile::encodeName(m_temp);
        fz_context* ctx = mu::Ctx();
        if (!Try([&] { m_writer = fz_new_pdf_writer(ctx, local.constData(), ""); }))
            return Fail(QStringLiteral("The PDF file cannot be started: %1").arg(m_error));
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
        fz_drop_document_writer(ctx, m_writer); // by hand: closed first, which may fail
        m_writer = nullptr;
        if (!closed) {
            QFile::remove(m_temp);
            return Fail(QStringLiteral("The PDF file could not be written: %1").arg(m_error));
        }
        SetModeForReplacing(m_temp, m_target); // not the temporary file's owner-only mode
        // One rename: the target is either the old file or the complete new one.
        if (std::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_target).constData()) != 0) {
            QFile::remove(m_temp);
            return Fail(QStringLiteral("%1 cannot be replaced.").arg(m_target));
        }
        m_temp.clear();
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
        }
        if (!m_temp.isEmpty())
            QFile::remove(m_temp);
        m_temp.clear();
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

    QString m_target;
    QString m_temp;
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
