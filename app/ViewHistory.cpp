/*
 * Keeps a newest-first list of view records in memory and copies it to and from numbered profile
 * sections. Add drops the old record of a path before inserting the new one at the front, and Find
 * scans from there. Save numbers the sections in list order and Load appends them in the same
 * order, so recency survives a restart. The list in memory has no limit; kStored applies only to
 * loading and saving.
 */
#include "app/ViewHistory.h"

#include "app/RegProfile.h"

namespace {
QString EntrySection(int number) { return QStringLiteral("History\\%1").arg(number); }
} // namespace

void CViewHistory::Add(const ViewHistoryEntry& entry)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if ((*it)->FilePath == entry.FilePath) {
            m_entries.erase(it);
            break;
        }
    m_entries.insert(m_entries.begin(), std::make_unique<ViewHistoryEntry>(entry));
}

// The pointer stays good while other entries are added, since the vector moves only the owning
// pointers; it dangles once its own entry is replaced or the list is cleared or reloaded.
const ViewHistoryEntry* CViewHistory::Find(const QString& path) const
{
    for (const auto& e : m_entries)
        if (e->FilePath == path)
            return e.get();
    return nullptr;
}

void CViewHistory::Load()
{
    Clear();
    CRegProfile profile;
    // The sub-key count can serve as the last number because Save numbers from 1 without gaps; 25
    // sub-keys give n = 20.
    const int n = std::min(profile.GetSubKeyCount(QStringLiteral("History")), kStored);
    for (int i = 1; i <= n; ++i) {
        const QString section = EntrySection(i);
        ViewHistoryEntry e;
        e.FilePath = profile.GetString(section, QStringLiteral("FilePath"), QString());
        if (e.FilePath.isEmpty())
            continue;
        e.Page = profile.GetInt(section, QStringLiteral("Page"), -1);
        e.ShowMode = profile.GetInt(section, QStringLiteral("ShowMode"), 0);
        e.Facing = profile.GetInt(section, QStringLiteral("Facing"), 1);
        e.PosX = float(profile.GetFloat(section, QStringLiteral("PosX"), 0));
        e.PosY = float(profile.GetFloat(section, QStringLiteral("PosY"), 0));
        e.Scale = float(profile.GetFloat(section, QStringLiteral("Scale"), 100));
        m_entries.push_back(std::make_unique<ViewHistoryEntry>(e));
    }
}

void CViewHistory::Save() const
{
    CRegProfile profile;
    profile.DeferWrites(); // the whole history in one write
    // Without this, a list shrunk from 5 entries to 3 would leave sections 4 and 5 for Load to
    // read back.
    profile.DeleteSection(QStringLiteral("History"));
    int number = 1;
    for (const auto& e : m_entries) {
        if (number > kStored)
            break;
        const QString section = EntrySection(number++);
        profile.SetString(section, QStringLiteral("FilePath"), e->FilePath);
        profile.SetInt(section, QStringLiteral("Page"), e->Page);
        profile.SetInt(section, QStringLiteral("ShowMode"), e->ShowMode);
        profile.SetInt(section, QStringLiteral("Facing"), e->Facing);
        profile.SetFloat(section, QStringLiteral("PosX"), e->PosX);
        profile.SetFloat(section, QStringLiteral("PosY"), e->PosY);
        profile.SetFloat(section, QStringLiteral("Scale"), e->Scale);
    }
    profile.Flush();
}
