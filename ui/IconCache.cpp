#include "ui/IconCache.h"

#include "platform/AppScoped.h"
#include "platform/StandardFolders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

CIconCache& CIconCache::Instance() { return AppScoped<CIconCache>(); }

void CIconCache::SetFolder(const QString& folder)
{
    std::lock_guard lock(m_mutex);
    m_folder = folder;
    m_folderChosen = true;
}

QString CIconCache::Folder() const
{
    std::lock_guard lock(m_mutex);
    return m_folder;
}

void CIconCache::chooseFolder()
{
    if (m_folderChosen)
        return;
    const QString cache = GetCacheFolder();
    m_folder = cache.isEmpty() || !QDir().mkpath(cache + "/icons") ? QString() : cache + "/icons";
    m_folderChosen = true;
}

CIconCache::Stamp CIconCache::StampOf(const QString& path)
{
    const QFileInfo info(path);
    Stamp s;
    s.path = info.absoluteFilePath();
    if (info.exists()) {
        s.size = info.size();
        s.modified = info.lastModified().toMSecsSinceEpoch();
    }
    return s;
}

QString CIconCache::diskName(const Stamp& stamp, const QString& what) const
{
    if (m_folder.isEmpty() || stamp.size < 0)
        return {};
    const QByteArray key =
        (stamp.path + '|' + QString::number(stamp.size) + '|' + QString::number(stamp.modified) + '|' + what).toUtf8();
    return m_folder + '/' + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex());
}

namespace {

// Written whole or not at all: a reader never sees half a file.
void WriteAtomically(const QString& path, const std::function<bool(QIODevice&)>& write)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && write(file))
        file.commit();
}

} // namespace

int CIconCache::PageCount(const QString& path, const std::function<int()>& count)
{
    std::unique_lock lock(m_mutex);
    chooseFolder();
    const Stamp stamp = StampOf(path);
    if (auto it = m_counts.find(stamp); it != m_counts.end())
        return it->second;
    const QString disk = diskName(stamp, QStringLiteral("pages"));
    if (!disk.isEmpty()) {
        QFile file(disk);
        bool ok = false;
        const int n = file.open(QIODevice::ReadOnly) ? file.read(16).trimmed().toInt(&ok) : 0;
        if (ok && n > 0) {
            m_counts[stamp] = n;
            return n;
        }
    }
    lock.unlock();
    const int n = count();
    lock.lock();
    if (n > 0) {
        m_counts[stamp] = n;
        if (!disk.isEmpty())
            WriteAtomically(disk, [n](QIODevice& d) { return d.write(QByteArray::number(n)) > 0; });
    }
    return n;
}

QImage CIconCache::Page(const QString& path, int index, int width, int height, const std::function<QImage()>& render)
{
    std::unique_lock lock(m_mutex);
    chooseFolder();
    const Stamp stamp = StampOf(path);
    const auto key = std::make_tuple(stamp, index, width, height);
    if (auto it = m_pages.find(key); it != m_pages.end())
        return it->second;
    const QString disk = diskName(stamp, QStringLiteral("%1:%2x%3").arg(index).arg(width).arg(height));
    if (!disk.isEmpty()) {
        QImage image(disk, "PNG");
        if (!image.isNull() && image.width() == width && image.height() == height) {
            m_pages[key] = image;
            return image;
        }
    }
    lock.unlock();
    QImage image = render();
    lock.lock();
    ++m_renders;
    if (!image.isNull()) {
        m_pages[key] = image;
        if (!disk.isEmpty())
            WriteAtomically(disk, [&image](QIODevice& d) { return image.save(&d, "PNG"); });
    }
    return image;
}
