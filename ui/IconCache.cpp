#include "ui/IconCache.h"

#include "platform/AppScoped.h"
#include "platform/StandardFolders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <cstring>

#include <sys/stat.h>

CIconCache& CIconCache::Instance() { return AppScoped<CIconCache>(); }

CIconCache::~CIconCache()
{
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_writesWaiting.notify_all();
    if (m_writer.joinable())
        m_writer.join();
}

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
    // One stat call: asked for one by one, the size and time cost a stat each, and the time a
    // local-time conversion that reads the time zone file again (hundreds of icons at start).
    Stamp s;
    s.path = QFileInfo(path).absoluteFilePath();
    struct stat st;
    if (::stat(QFile::encodeName(s.path).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        s.size = qint64(st.st_size);
        s.modified = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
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

// Written whole or not at all: a reader never sees half a file. Not flushed to the disk (dozens of
// icons at a first start, each a flush, held up the program's end): a copy a crash cut short or
// left empty is read as damaged and made again.
void WriteAtomically(const QString& path, const std::function<bool(QIODevice&)>& write)
{
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open() || !write(file) || !file.flush())
        return;
    file.close();
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) == 0)
        file.setAutoRemove(false); // it is the copy now
}

// A picture on disk: a 16-byte header (magic, width, height, QImage format) and the raw pixel rows.
// Reading it back is one read and no decoding; icons are read this way on every start.
constexpr char kPictureMagic[4] = {'V', 'I', 'C', '1'};
constexpr qint64 kPictureHeader = 16;

bool IsStoredFormat(QImage::Format f)
{
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

bool WritePicture(QIODevice& d, const QImage& picture)
{
    const QImage image =
        IsStoredFormat(picture.format()) ? picture : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const quint32 header[3] = {quint32(image.width()), quint32(image.height()), quint32(image.format())};
    if (d.write(kPictureMagic, 4) != 4 || d.write(reinterpret_cast<const char*>(header), 12) != 12)
        return false;
    const qint64 row = qint64(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y)
        if (d.write(reinterpret_cast<const char*>(image.constScanLine(y)), row) != row)
            return false;
    return true;
}

// The picture of that exact size, or null when the file is missing, of another size or damaged.
QImage ReadPicture(const QString& path, int width, int height)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    char magic[4];
    quint32 header[3];
    if (file.read(magic, 4) != 4 || std::memcmp(magic, kPictureMagic, 4) != 0 ||
        file.read(reinterpret_cast<char*>(header), 12) != 12)
        return {};
    const auto format = QImage::Format(header[2]);
    const qint64 row = qint64(width) * 4;
    if (header[0] != quint32(width) || header[1] != quint32(height) || !IsStoredFormat(format) ||
        file.size() != kPictureHeader + row * height)
        return {};
    QImage image(width, height, format);
    if (image.isNull())
        return {};
    // Rows of 32-bit pixels carry no padding: the picture is one block, read in one call.
    if (image.bytesPerLine() == row)
        return file.read(reinterpret_cast<char*>(image.bits()), row * height) == row * height ? image : QImage();
    for (int y = 0; y < height; ++y)
        if (file.read(reinterpret_cast<char*>(image.scanLine(y)), row) != row)
            return {};
    return image;
}

} // namespace

void CIconCache::writeLater(const QString& path, Write write)
{
    m_writes.emplace_back(path, std::move(write));
    if (!m_writer.joinable())
        m_writer = std::thread([this] { writeWaiting(); });
    m_writesWaiting.notify_one();
}

void CIconCache::writeWaiting()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_writesWaiting.wait(lock, [this] { return m_ending || !m_writes.empty(); });
        if (m_writes.empty())
            return; // ending, every copy written
        auto [path, write] = std::move(m_writes.front());
        m_writes.pop_front();
        lock.unlock();
        WriteAtomically(path, write);
        lock.lock();
    }
}

int CIconCache::PageCount(const Stamp& stamp, const std::function<int()>& count)
{
    std::unique_lock lock(m_mutex);
    chooseFolder();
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
            writeLater(disk, [n](QIODevice& d) { return d.write(QByteArray::number(n)) > 0; });
    }
    return n;
}

QImage CIconCache::Page(const Stamp& stamp, int index, int width, int height, const std::function<QImage()>& render)
{
    std::unique_lock lock(m_mutex);
    chooseFolder();
    const auto key = std::make_tuple(stamp, index, width, height);
    if (auto it = m_pages.find(key); it != m_pages.end())
        return it->second;
    const QString disk = diskName(stamp, QStringLiteral("raw:%1:%2x%3").arg(index).arg(width).arg(height));
    if (!disk.isEmpty()) {
        QImage image = ReadPicture(disk, width, height);
        if (!image.isNull()) {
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
            writeLater(disk, [image](QIODevice& d) { return WritePicture(d, image); });
    }
    return image;
}
