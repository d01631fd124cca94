#include "engine/mupdf/viewer/ViewerTilePool.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

namespace vorel::viewer {

struct ViewerTilePool::State {
    int64_t pixels = 0;
    int64_t smallest = 0;
    int keep = 0;
    bool closed = false;
    std::mutex mutex;
    std::vector<uchar*> free;

    size_t BufferBytes() const { return size_t(pixels) * 4; }
    void Give(uchar* buffer)
    {
        {
            std::lock_guard lock(mutex);
            if (!closed && int(free.size()) < keep) {
                free.push_back(buffer);
                return;
            }
        }
        ::operator delete(buffer);
    }
};

// What an image's clean-up needs: the buffer and the pool to give it back to.
struct ViewerTilePool::Lease {
    std::shared_ptr<State> pool;
    uchar* buffer;
};

ViewerTilePool::ViewerTilePool(int64_t pixels, int64_t smallest, int keep) : state_(std::make_shared<State>())
{
    state_->pixels = pixels;
    state_->smallest = smallest;
    state_->keep = keep;
}

ViewerTilePool::~ViewerTilePool()
{
    std::vector<uchar*> free;
    {
        std::lock_guard lock(state_->mutex);
        state_->closed = true;
        free.swap(state_->free);
    }
    for (uchar* b : free)
        ::operator delete(b);
}

QImage ViewerTilePool::Acquire(QSize size)
{
    if (size.isEmpty())
        return {};
    // A small picture (a thumbnail, a narrow edge of a page) would hold a whole buffer.
    const int64_t area = int64_t(size.width()) * size.height();
    if (area > state_->pixels || area < state_->smallest)
        return QImage(size, QImage::Format_RGB32);
    uchar* buffer = nullptr;
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->free.empty()) {
            buffer = state_->free.back();
            state_->free.pop_back();
        }
    }
    if (!buffer) {
        buffer = static_cast<uchar*>(::operator new(state_->BufferBytes(), std::nothrow));
        if (!buffer)
            return {};
    }
    auto* lease = new Lease{state_, buffer};
    // Rows packed one after the other: any shape of the buffer's area fits, and a picture smaller
    // than the buffer touches (and faults in) only its own bytes.
    return QImage(
        buffer, size.width(), size.height(), qsizetype(size.width()) * 4, QImage::Format_RGB32,
        [](void* info) {
            std::unique_ptr<Lease> l(static_cast<Lease*>(info));
            l->pool->Give(l->buffer);
        },
        lease);
}

int ViewerTilePool::FreeCount() const
{
    std::lock_guard lock(state_->mutex);
    return int(state_->free.size());
}

} // namespace vorel::viewer
