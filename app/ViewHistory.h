#pragma once
// Where the user left each recently closed file: page, position, zoom, layout and facing mode.
// Most recent first, one entry per path; the first 20 are stored.

#include <QString>

#include <memory>
#include <vector>

struct ViewHistoryEntry {
    QString FilePath;
    int Page = -1;
    float PosX = 0;
    float PosY = 0;
    float Scale = 100;
    int ShowMode = 0;
    int Facing = 1;
};

class CViewHistory {
public:
    static constexpr int kStored = 20;

    // Replaces the entry of the same path (exact comparison) and puts a copy at the front.
    void Add(const ViewHistoryEntry& entry);
    // The entry of the path, or null.
    const ViewHistoryEntry* Find(const QString& path) const;
    void Load();
    void Save() const;
    void Clear() { m_entries.clear(); }
    int GetCount() const { return int(m_entries.size()); }
    const ViewHistoryEntry& GetAt(int index) const { return *m_entries[size_t(index)]; }

private:
    std::vector<std::unique_ptr<ViewHistoryEntry>> m_entries;
};
