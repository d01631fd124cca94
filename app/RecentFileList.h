#pragma once
// The recent-file list: most recent first, at most 16 paths, stored as "File1".."File16" in the
// section "Recent File List".

#include <QString>
#include <QStringList>

class CRecentFileList {
public:
    static constexpr int kSize = 16;

    void Add(const QString& path); // moves an existing entry to the front
    void Remove(int index);
    int GetSize() const { return int(m_paths.size()); }
    QString operator[](int index) const { return m_paths.value(index); }
    const QStringList& Paths() const { return m_paths; }
    void ReadList();
    void WriteList() const;

private:
    QStringList m_paths;
};
