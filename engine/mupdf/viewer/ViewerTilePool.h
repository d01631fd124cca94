#pragma once
// Pixel buffers for the viewer's tiles, handed out again once a tile is dropped: a fresh 1 MB
// image per tile costs its page faults every time, and tiles come and go by the hundred while a
// reader pages through a document. Any thread.

#include <QImage>
#include <QSize>
#include <cstdint>
#include <memory>

namespace vorel::viewer {

class ViewerTilePool {
public:
    // Buffers hold up to `pixels` 32-bit pixels, in any shape; pictures of fewer than `smallest`
    // pixels get an image of their own; at most `keep` unused buffers are kept.
    ViewerTilePool(int64_t pixels, int64_t smallest, int keep);
    ~ViewerTilePool();

    ViewerTilePool(const ViewerTilePool&) = delete;
    ViewerTilePool& operator=(const ViewerTilePool&) = delete;

    // An RGB32 image of `size` (uninitialised pixels) over a pooled buffer, its rows packed; its
    // buffer returns to the pool when the last copy of the image goes, even after the pool itself
    // is gone. Pictures larger than a buffer, or smaller than `smallest`, get an image of their
    // own. Null when memory runs out.
    QImage Acquire(QSize size);
    // Unused buffers held now (tests).
    int FreeCount() const;

private:
    struct State;
    struct Lease;
    std::shared_ptr<State> state_;
};

} // namespace vorel::viewer
