#include "export/PageImageExport.h"

#include "app/Language.h"
#include "document/OutputNames.h"
#include "document/SafeFileReplace.h"
#include "engine/EngineHandles.h"
#include "engine/PdfEngine.h"
#include "engine/PdfPermissions.h"
#include "export/GifWriter.h"
#include "platform/FileModes.h"
#include "resources/ResourceIds.h"
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <deque>
#include <future>

#include <sys/stat.h>

QString PageImageExtension(int format)
{
    switch (format) {
    case kImageBmp:
        return QStringLiteral(".bmp");
    case kImageJpeg:
        return QStringLiteral(".jpg");
    case kImagePng:
        return QStringLiteral(".png");
    case kImageTiff:
        return QStringLiteral(".tiff");
    case kImageGif:
        return QStringLiteral(".gif");
    default:
        return {};
    }
}

bool WritePageImage(const QImage& image, const QString& path, int format, mode_t newMode, QString* error)
{
    const bool existed = QFileInfo::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Set before the file takes its name, so that it is never readable beyond its mode.
    if (!existed && ::fchmod(file.handle(), newMode) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        return false;
    }
    bool ok = false;
    if (format == kImageGif) {
        ok = WriteGif(image, &file, error);
    } else {
        static const char* const kinds[] = {"bmp", "jpeg", "png", "tiff"};
        if (format < 0 || format > kImageTiff) {
            if (error)
                *error = LoadLangString(IDS_UNKNOWN_IMAGE_FORMAT);
            file.cancelWriting();
            return false;
        }
        QImageWriter writer(&file, kinds[format]);
        ok = writer.write(image);
        if (!ok && error)
            *error = file.error() != QFileDevice::NoError ? file.errorString() : writer.errorString();
    }
    if (!ok) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QSize PageImagePixelSize(float width, float height, bool* reduced)
{
    // As the page is shown at 100 %: points to pixels at 96 per inch, rounded.
    double w = std::max(1.0, std::trunc(width / 72.0 * 96.0 + 0.5));
    double h = std::max(1.0, std::trunc(height / 72.0 * 96.0 + 0.5));
    const double pixels = w * h;
    const bool tooLarge = pixels > double(kPdfMaxBitmapPixels);
    if (tooLarge) {
        const double f = std::sqrt(double(kPdfMaxBitmapPixels) / pixels);
        w = std::max(1.0, std::floor(w * f));
        h = std::max(1.0, std::floor(h * f));
    }
    if (reduced)
        *reduced = tooLarge;
    return QSize(int(w), int(h));
}

namespace {

// The page drawn on white at `size`, with its annotations as they print and show; null on failure.
QImage DrawPage(IPdfEnginePage* page, QSize size)
{
    EngineRef<IPdfEngineMatrix> matrix(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
    EngineRef<IPdfEngineBitmap> bitmap(PDSDK_NewDIBitmap(kPdfBitmapPage, size.width(), size.height()));
    EngineRef<IPdfEngineRenderContext> context(PDSDK_NewRenderContext());
    if (!matrix || !bitmap || !context)
        return {};
    page->GetDisplayMatrix(matrix.get(), 0, 0, size.width(), size.height(), 0);
    bitmap->Fill(0xFFFFFF);
    context->AddPage(page, matrix.get(), kPdfRenderWithAnnots);
    PdfRenderOptions options;
    if (!context->Render(bitmap.get(), matrix.get(), options))
        return {};
    return bitmap->ToImage();
}

bool Stopped(const std::atomic<int>* stop) { return stop && stop->load() != 0; }

} // namespace

PageImageExportResult CPageImageExporter::Run(const std::atomic<int>* stop)
{
    PageImageExportResult result;
    const QString extension = PageImageExtension(m_nImageFormat);
    if (extension.isEmpty()) {
        result.error = LoadLangString(IDS_UNKNOWN_IMAGE_FORMAT);
        return result;
    }
    const QString base = PageImageBaseName(m_strFilePath);
    result.folder = m_strImageFolder.isEmpty() ? QDir::cleanPath(m_strOutputFolder + QLatin1Char('/') + base)
                                               : QDir::cleanPath(m_strImageFolder);

    EngineDocumentRef doc(PDSDK_NewDocument());
    if (!doc) {
        result.error = LoadLangString(IDS_ENGINE_UNAVAILABLE);
        return result;
    }
    if (!m_strPassword.isEmpty())
        doc->SetPassword(m_strPassword);
    const int status = doc->Load(m_strFilePath, 0);
    if (status != kPdfLoadOk) {
        result.error = status == kPdfLoadPassword    ? LoadLangString(IDS_PASSWORD_WRONG)
                       : status == kPdfLoadFileError ? LoadLangString(IDS_FILE_UNREADABLE)
                                                     : LoadLangString(IDS_FILE_DAMAGED);
        return result;
    }
    doc->CheckPages(); // a long tree checked whole: the pages counted now are those taken
    result.opened = true;
    // Pictures of the pages carry their text and images out of the document: the owner's copy
    // right, or the permission password as the file's password.
    if (!PdfDocumentGrants(doc.get(), PdfRight::Copy)) {
        result.error = LoadLangString(IDS_OWNER_FORBIDS_COPY);
        return result;
    }
    result.pageCount = doc->GetPageCount();
    // The folder named after the document is made inside the chosen one, never through a link out of it.
    const bool ownFolder = m_strImageFolder.isEmpty();
    if ((ownFolder && QFileInfo(result.folder).isSymLink() && !LeadsInsideFolder(result.folder, m_strOutputFolder)) ||
        !QDir().mkpath(result.folder) || !QFileInfo(result.folder).isDir()) {
        result.error = LoadLangString(IDS_FOLDER_NOT_CREATED).arg(QDir::toNativeSeparators(result.folder));
        result.failed = result.pageCount;
        return result;
    }
    // A picture of the document's page: a new one gets the mode of the document's file within the
    // umask, as a copy does.
    const mode_t mode = CopyModeOf(m_strFilePath);
    // Encoding an image costs about as much as drawing it: pages are drawn here, in order, and
    // written by a few helper threads meanwhile. Results are taken in page order.
    struct Pending {
        QString name;
        std::future<QString> error; // empty when written
    };
    std::deque<Pending> pending;
    const size_t inFlight = size_t(std::clamp(QThread::idealThreadCount(), 1, 4));
    auto collect = [&](size_t keep) {
        while (pending.size() > keep) {
            Pending p = std::move(pending.front());
            pending.pop_front();
            const QString error = p.error.get();
            if (error.isEmpty()) {
                ++result.written;
                continue;
            }
            ++result.failed;
            if (result.error.isEmpty())
                result.error = QStringLiteral("%1: %2").arg(p.name, error);
        }
    };
    for (int i = 0; i < result.pageCount; ++i) {
        if (Stopped(stop)) {
            result.cancelled = true;
            break;
        }
        if (onPage)
            onPage(i, result.pageCount);
        QImage image;
        bool reduced = false;
        if (EngineRef<IPdfEnginePage> page(doc->GetPage(i)); page) {
            if (!page->IsLoaded())
                page->Load();
            const QSize size = PageImagePixelSize(page->GetWidth(), page->GetHeight(), &reduced);
            image = DrawPage(page.get(), size);
        }
        if (Stopped(stop)) {
            result.cancelled = true;
            break;
        }
        if (reduced)
            ++result.reduced;
        const QString name = m_strImageFolder.isEmpty()
                                 ? QStringLiteral("%1_Page%2%3").arg(base).arg(i + 1).arg(extension)
                                 : QStringLiteral("Page%1_%2%3").arg(i + 1).arg(base, extension);
        if (image.isNull()) {
            std::promise<QString> failed;
            failed.set_value(LoadLangString(IDS_PAGE_NOT_DRAWN).arg(i + 1));
            pending.push_back({name, failed.get_future()});
        } else if (const QString path = result.folder + QLatin1Char('/') + name;
                   !LeadsInsideFolder(path, result.folder)) {
            std::promise<QString> refused;
            refused.set_value(LoadLangString(IDS_OUTPUT_LINK_OUTSIDE).arg(name));
            pending.push_back({name, refused.get_future()});
        } else {
            const int format = m_nImageFormat;
            pending.push_back({name, std::async(std::launch::async, [this, image, path, format, mode] {
                                   QString error;
                                   if (!writer(image, path, format, mode, &error) && error.isEmpty())
                                       error = LoadLangString(IDS_FILE_NOT_WRITTEN);
                                   return error;
                               })});
        }
        collect(inFlight);
    }
    // Images already handed to the writers are finished, so every file left is complete.
    collect(0);
    return result;
}
