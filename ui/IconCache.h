#pragma once
// Rendered icon pages, kept for the run in memory and across runs as raw pixel files in the cache
// folder. An entry is keyed by the icon file (path, size and modification time, so an edited
// skin is rendered again), the page and the pixel size; rendering an icon PDF through the engine
// costs far more than reading its picture back.

#include <QImage>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

class CIconCache {
public:
    CIconCache() = default;
    // Waits for the copies still being written to the disk part.
    ~CIconCache();
    CIconCache(const CIconCache&) = delete;
    CIconCache& operator=(const CIconCache&) = delete;

    // The application's cache; the disk part lives in the cache folder's "icons" folder.
    static CIconCache& Instance();

    // The folder of the disk part; empty keeps everything in memory (tests).
    void SetFolder(const QString& folder);
    QString Folder() const;

    // An icon file as the cache knows it: its absolute path, size and modification time (size -1
    // when it is missing). Callers asking for several pictures of one file take it once.
    struct Stamp {
        QString path;
        qint64 size = -1;
        qint64 modified = 0;
        bool operator<(const Stamp& o) const
        {
            return std::tie(path, size, modified) < std::tie(o.path, o.size, o.modified);
        }
    };
    static Stamp StampOf(const QString& path);

    // The page count of the icon file, from `count` on a miss (negative results are not kept).
    int PageCount(const QString& path, const std::function<int()>& count) { return PageCount(StampOf(path), count); }
    int PageCount(const Stamp& stamp, const std::function<int()>& count);
    // Page `index` at `width` x `height` device pixels, from `render` on a miss (null results are
    // not kept).
    QImage Page(const QString& path, int index, int width, int height, const std::function<QImage()>& render)
    {
        return Page(StampOf(path), index, width, height, render);
    }
    QImage Page(const Stamp& stamp, int index, int width, int height, const std::function<QImage()>& render);

    // Pictures rendered through `render` since the cache was made (tests, benchmarks).
    int Renders() const { return m_renders; }

private:
    using Write = std::function<bool(QIODevice&)>;
    void chooseFolder(); // under the lock: the cache folder's "icons" unless set
    QString diskName(const Stamp& stamp, const QString& what) const;
    // Under the lock: `write` fills the file at `path` on the writer thread; a first start writes
    // dozens of copies while its window builds its buttons.
    void writeLater(const QString& path, Write write);
    void writeWaiting();

    mutable std::mutex m_mutex;
    QString m_folder;
    bool m_folderChosen = false;
    std::map<Stamp, int> m_counts;
    std::map<std::tuple<Stamp, int, int, int>, QImage> m_pages;
    int m_renders = 0;
    std::deque<std::pair<QString, Write>> m_writes;
    std::condition_variable m_writesWaiting;
    std::thread m_writer;
    bool m_ending = false;
};
