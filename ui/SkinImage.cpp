#include "ui/SkinImage.h"

#include "platform/AppScoped.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace {
// One cache per application, made on first use; it lives no longer than the application.
struct SkinCacheHolder {
    std::unique_ptr<CSkinImageManager> instance;
};
std::unique_ptr<CSkinImageManager>& TheInstance() { return AppScoped<SkinCacheHolder>().instance; }
} // namespace

CSkinImageManager* CSkinImageManager::Instance()
{
    auto& inst = TheInstance();
    if (!inst)
        inst.reset(new CSkinImageManager());
    return inst.get();
}

void CSkinImageManager::Release() { TheInstance().reset(); }

bool CSkinImageManager::Exists() { return TheInstance() != nullptr; }

CSkinImageManager::~CSkinImageManager() = default;

void CSkinImageManager::SetSkinFolder(const QString& folder)
{
    m_folder = folder;
    if (!m_folder.isEmpty() && !m_folder.endsWith('/'))
        m_folder += '/';
}

const QImage* CSkinImageManager::GetImage(const QString& relativePath)
{
    auto it = m_cache.find(relativePath);
    if (it != m_cache.end())
        return &it->second;
    QString rel = relativePath;
    rel.replace('\\', '/');
    // Read as the format its suffix names: left to guess, the reader loads every image plug-in
    // (and the libraries they use) to ask each one.
    QImageReader reader(m_folder + rel, QFileInfo(rel).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    ++m_loads;
    return &m_cache.emplace(relativePath, std::move(image)).first->second;
}

QString CSkinImageManager::DefaultSkinFolder(const QString& programDir)
{
    QDir dir(programDir);
    if (dir.exists("Skins"))
        return dir.absoluteFilePath("Skins") + '/';
    QString shared = QDir::cleanPath(dir.absoluteFilePath("../share/vorelpdf/Skins"));
    if (QFileInfo(shared).isDir())
        return shared + '/';
    return dir.absoluteFilePath("Skins") + '/';
}
