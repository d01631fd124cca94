#pragma once
// The skin folder (icon PDFs and pictures beside the program) and a cache of its pictures.

#include <QImage>
#include <QString>

#include <map>
#include <memory>

class CSkinImageManager {
public:
    // The one instance, made on first use; Release destroys it and the next call starts afresh.
    static CSkinImageManager* Instance();
    static void Release();
    // Whether an instance exists now (after Release it does not).
    static bool Exists();

    // Absolute folder ending with "/"; empty until set.
    void SetSkinFolder(const QString& folder);
    void GetSkinFolder(QString& folder) const { folder = m_folder; }
    QString GetSkinFolder() const { return m_folder; }

    // Picture at folder + relative path, loaded once and kept. A missing or unreadable file
    // gives a null image, which is cached as well. The key is the path as spelt (case matters).
    const QImage* GetImage(const QString& relativePath);
    // How many files the cache has read (a path asked twice is read once).
    int LoadCount() const { return m_loads; }

    // Where the skin of an installed or built program lives: "Skins/" beside the program,
    // else the installed data folder "../share/vorelpdf/Skins/".
    static QString DefaultSkinFolder(const QString& programDir);

    CSkinImageManager(const CSkinImageManager&) = delete;
    CSkinImageManager& operator=(const CSkinImageManager&) = delete;
    ~CSkinImageManager();

private:
    CSkinImageManager() = default;
    std::map<QString, QImage> m_cache;
    QString m_folder;
    int m_loads = 0;
};
