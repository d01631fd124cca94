/*
 * Keeps pictures in a hash map beside a running byte total, which must change with each entry
 * added or removed because trimming trusts it. Inserting does not enforce the budget; the caller
 * runs Trim for that.
 */
#include "engine/mupdf/viewer/ViewerTileCache.h"

#include <algorithm>
#include <vector>

namespace vorel::viewer {

const QImage* ViewerTileCache::Find(const TileKey& key) const
{
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

void ViewerTileCache::Insert(const TileKey& key, QImage image)
{
    // A picture already under this key leaves the total first, since emplace would keep the old
    // one and the bytes would count twice.
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        bytes_ -= it->second.sizeInBytes();
        entries_.erase(it);
    }
    bytes_ += image.sizeInBytes();
    entries_.emplace(key, std::move(image));
}

QImage ViewerTileCache::Take(const TileKey& key)
{
    auto it = entries_.find(key);
    if (it == entries_.end())
        return {};
    QImage image = std::move(it->second);
    // Measured on the moved-out picture, as the map's copy is null by now.
    bytes_ -= image.sizeInBytes();
    entries_.erase(it);
    return image;
}

void ViewerTileCache::Clear()
{
    entries_.clear();
    bytes_ = 0;
}

void ViewerTileCache::DropIf(const std::function<bool(const TileKey&)>& stale)
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (stale(it->first)) {
            bytes_ -= it->second.sizeInBytes();
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void ViewerTileCache::Trim(const std::function<int64_t(const TileKey&, const QImage&)>& distance)
{
    if (bytes_ <= budget_)
        return;
    std::vector<std::pair<int64_t, TileKey>> order;
    order.reserve(entries_.size());
    for (const auto& [key, image] : entries_) {
        int64_t d = distance(key, image);
        if (d >= 0)
            order.emplace_back(d, key);
    }
    // Farthest first: with a budget of 100 and 130 held, entries of 20 bytes at distances 9, 5 and
    // 2 lose 9 (110), then 5 (90), and 2 stays.
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [d, key] : order) {
        if (bytes_ <= budget_)
            break;
        auto it = entries_.find(key);
        bytes_ -= it->second.sizeInBytes();
        entries_.erase(it);
    }
}

void ViewerTileCache::ForEach(const std::function<void(const TileKey&, const QImage&)>& f) const
{
    for (const auto& [key, image] : entries_)
        f(key, image);
}

} // namespace vorel::viewer
