#pragma once
// Rendered pictures of the viewer: full-resolution tiles of a page at one scale, and one small
// whole-page picture per page that stands in (scaled) while tiles are missing. Counted against a
// memory budget; when over it, the pictures farthest from the view go first. User-interface
// thread only.

#include <QImage>
#include <cstdint>
#include <functional>
#include <unordered_map>

namespace vorel::viewer {

struct TileKey {
    int page = 0;
    uint32_t version = 0; // the page's content version
    uint32_t epoch = 0;   // scale and rotation of the layout; 0 for the small whole-page picture
    int tx = -1;          // tile column and row; -1 for the small picture
    int ty = -1;
    bool operator==(const TileKey&) const = default;
    bool IsPreview() const { return tx < 0; }
};

struct TileKeyHash {
    size_t operator()(const TileKey& k) const
    {
        uint64_t h = uint64_t(uint32_t(k.page)) * 0x9E3779B97F4A7C15ull;
        h ^= (uint64_t(k.version) << 32 | k.epoch) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
        h ^= (uint64_t(uint32_t(k.tx)) << 32 | uint32_t(k.ty)) + (h << 6) + (h >> 2);
        return size_t(h);
    }
};

class ViewerTileCache {
public:
    explicit ViewerTileCache(int64_t budgetBytes) : budget_(budgetBytes) {}

    void SetBudget(int64_t bytes) { budget_ = bytes; }
    int64_t Budget() const { return budget_; }
    int64_t Bytes() const { return bytes_; }
    size_t Count() const { return entries_.size(); }

    const QImage* Find(const TileKey& key) const;
    void Insert(const TileKey& key, QImage image);
    // Removes an entry and hands its picture over; null when there is none.
    QImage Take(const TileKey& key);
    void Clear();
    // Drops entries the predicate selects (stale scales, old versions ...).
    void DropIf(const std::function<bool(const TileKey&)>& stale);
    // While over budget, drops the entry with the largest distance (a negative distance marks an
    // entry that must stay, such as a tile in view).
    void Trim(const std::function<int64_t(const TileKey&, const QImage&)>& distance);
    void ForEach(const std::function<void(const TileKey&, const QImage&)>& f) const;

private:
    std::unordered_map<TileKey, QImage, TileKeyHash> entries_;
    int64_t bytes_ = 0;
    int64_t budget_;
};

} // namespace vorel::viewer
