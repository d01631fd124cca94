#pragma once
// Exports every page of a PDF file as an image file at 96 pixels per inch, without any user
// interface: the export dialog and the batch tool run it on a worker thread.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

#include <sys/types.h>

// The image formats, by the numbers the commands use.
enum PageImageFormat : int { kImageBmp = 0, kImageJpeg = 1, kImagePng = 2, kImageTiff = 3, kImageGif = 4 };

// ".bmp", ".jpg", ".png", ".tiff", ".gif"; empty for any other number.
QString PageImageExtension(int format);

// Writes one image to `path` in `format` through a temporary file that replaces `path` only when
// complete; a new file gets `newMode` (a file written over keeps its own). False with `error` set
// otherwise.
bool WritePageImage(const QImage& image, const QString& path, int format, mode_t newMode, QString* error);

// The pixel size of a page of `width` x `height` points at 96 pixels per inch, brought down
// (keeping its shape) to the largest size the engine draws when it is larger. `reduced` tells.
QSize PageImagePixelSize(float width, float height, bool* reduced = nullptr);

struct PageImageExportResult {
    bool opened = false; // the document could be loaded
    bool cancelled = false;
    QString folder; // where the images went
    QString error;  // why nothing could be exported (folder or document), or the first failure
    int pageCount = 0;
    int written = 0;
    int failed = 0;  // pages that could not be drawn or written
    int reduced = 0; // pages drawn smaller than 96 pixels per inch (too large for the engine)
};

class CPageImageExporter {
public:
    QString m_strFilePath;
    QByteArray m_strPassword;  // UTF-8, empty for none
    QString m_strOutputFolder; // the images go into a folder named after the document inside it
    int m_nImageFormat = kImagePng;
    // The batch tool's naming: the images go straight into this folder (made when missing) and are
    // named "Page<n>_<base>"; empty: a folder named after the document and "<base>_Page<n>".
    QString m_strImageFolder;

    // Called before each page is drawn (0-based index, page count), on the exporting thread.
    std::function<void(int, int)> onPage;
    // Writes one image; the default is WritePageImage (tests replace it to fail like a full disk).
    std::function<bool(const QImage&, const QString&, int, mode_t, QString*)> writer = WritePageImage;

    // Runs the whole export; stops between pages (and after a drawing) when `stop` is set.
    PageImageExportResult Run(const std::atomic<int>* stop);
};
