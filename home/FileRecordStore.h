#pragma once
// The file records of the start page's lists, kept in the settings store across runs: the recent
// files ("RecentFiles"), the starred files ("StarFile"), the local copies of cloud files
// ("CloudFile") and the classification groups with their files ("ClassicMgr"). Records are the
// numbered sub-sections "1".."n" of their section, always addressed by number. Nothing is cached:
// each operation reads and writes the settings store, under one process-wide lock so that a
// multi-step operation (add and move, remove and renumber) is never seen half done by another
// thread. Texts compare exactly and case-sensitively.

#include <QString>

#include <memory>

class CRegProfile;

class CFileRecordStore {
public:
    // The application's own settings store.
    CFileRecordStore();
    // Another store (tests, tools).
    CFileRecordStore(const QString& registryKey, const QString& profileName);
    virtual ~CFileRecordStore();
    CFileRecordStore(const CFileRecordStore&) = delete;
    CFileRecordStore& operator=(const CFileRecordStore&) = delete;

    // RecentFiles
    int GetRecentFileCount();
    void GetRecentFile(int index, QString& path, int& stick);
    void SetRecentFile(int index, const QString& path, int stick);
    bool IsRecentFile(const QString& path);
    // Nothing when the path is listed; otherwise it becomes record 0.
    void AddRecentFile(const QString& path, int stick);
    void RemoveRecentFile(const QString& path);
    void RemoveRecentFileAt(int index);
    void MoveRecentToTop(int index);
    void SwapRecentWithPrevious(int index);
    // stick -1 keeps the stored one.
    void RenameRecentFile(const QString& oldPath, const QString& newPath, int stick);
    void ClearRecentFiles();

    // StarFile
    int GetStarFileCount();
    void GetStarFile(int index, QString& file, QString& fid, QString& modDate, QString& size);
    bool IsStarred(const QString& path);
    bool IsStarredById(const QString& fid);
    void AddStarFile(const QString& file, const QString& fid, const QString& modDate, const QString& size);
    void RemoveStarFile(const QString& path);
    void RemoveStarFileByFid(const QString& fid);
    // Rewrites the record found by id (when both ids are known) or else by old File.
    void UpdateStarFile(const QString& oldFile, const QString& newFile, const QString& fid, const QString& modDate,
                        const QString& size);
    void MoveStarToTop(int index);
    void ClearStarFiles();

    // CloudFile
    int GetCloudFileCount();
    void GetCloudFile(int index, QString& file, QString& fid);
    void SetCloudFile(int index, const QString& file, const QString& fid);
    // Rewrites the record of a known id; otherwise appends.
    void AddCloudFile(const QString& localPath, const QString& fid);
    QString GetCloudFileLocalPath(const QString& fid);
    bool HasLocalCloudCopy(const QString& fid);
    bool IsCloudFile(const QString& path);

    // ClassicMgr. Group names are kept as given; an empty name is refused.
    int GetClassicGroupCount();
    QString GetClassicGroupName(int group);
    QString GetClassicGroupDesc(const QString& group);
    bool ClassicGroupExists(const QString& group);
    void AddClassicGroup(const QString& group);
    void DeleteClassicGroup(const QString& group);
    int GetClassicFileCount(const QString& group);
    QString GetClassicFile(const QString& group, int index);
    void AddClassicFile(const QString& group, const QString& path);
    void RemoveClassicFile(const QString& group, const QString& path);

    // A group name as a settings key name and back: "%", "/" and "\" are written as "%25",
    // "%2F" and "%5C", so no name can nest keys or climb out of its section.
    static QString EncodeKeyName(const QString& name);
    static QString DecodeKeyName(const QString& key);

private:
    struct Star {
        QString file, fid, modDate, size;
    };
    Star ReadStar(int index);
    void WriteStar(int index, const Star& star);
    void RemoveStarAt(int index);
    void SwapStar(int index);
    void SwapRecent(int index);
    void MoveRecent(int index);
    void MoveStar(int index);
    int IndexOfRecent(const QString& path);
    int FindRecord(const QString& section, const QString& field, const QString& text);
    QString GroupKey(const QString& group) const;

    std::unique_ptr<CRegProfile> m_profile;
};
