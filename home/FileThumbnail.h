#pragma once
// The page picture of a grid tile. Each call opens the file with a document handle of its own, so
// that thumbnails can be made on a worker thread while the user interface goes on.

#include <QImage>
#include <QString>

#include <atomic>

// Page pageIndex of the file fitted into width x height on white (the page fills the picture); a
// protected file gives the lock picture of the skin instead; a file that does not open, a page
// outside it or a bad size gives a null image (the tile then shows its placeholder). Raising
// `stop` from another thread ends the drawing at its next command, with a null image.
QImage RenderPdfThumbnail(const QString& path, int pageIndex, int width, int height,
                          const std::atomic<int>* stop = nullptr);

// The size of a tile's thumbnail.
constexpr int kFileThumbnailWidth = 140;
constexpr int kFileThumbnailHeight = 187;
