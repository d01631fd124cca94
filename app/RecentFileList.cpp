/*
 * Keeps the recent paths in memory and copies them to and from numbered values in the settings
 * store. Add and Remove change only the memory, so WriteList must follow for a change to last.
 */
#include "app/RecentFileList.h"

#include "app/RegProfile.h"

#include <QFileInfo>

namespace {
const QString kSection = QStringLiteral("Recent File List");
}

void CRecentFileList::Add(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString full = QFileInfo(path).absoluteFilePath();
    m_paths.removeAll(full);
    m_paths.prepend(full);
    while (m_paths.size() > kSize)
        m_paths.removeLast();
}

void CRecentFileList::Remove(int index)
{
    if (index >= 0 && index < m_paths.size())
        m_paths.removeAt(index);
}

void CRecentFileList::ReadList()
{
    m_paths.clear();
    CRegProfile profile;
    for (int i = 1; i <= kSize; ++i) {
        const QString p = profile.GetString(kSection, QStringLiteral("File%1").arg(i), QString());
        if (!p.isEmpty() && !m_paths.contains(p))
            m_paths << p;
    }
}

void CRecentFileList::WriteList() const
{
    CRegProfile profile;
    profile.DeferWrites(); // the whole list in one write
    // Cleared first, or a shorter list would leave the old tail behind: with 3 paths now and 5
    // before, File4 and File5 would come back at the next ReadList.
    profile.DeleteSection(kSection);
    for (int i = 0; i < m_paths.size(); ++i)
        profile.SetString(kSection, QStringLiteral("File%1").arg(i + 1), m_paths[i]);
    profile.Flush();
}
