/*
 * Collects the parts of a split under numbered temporary paths and later renames them together.
 * For each part the caller asks PathFor for a path, writes the file there, then calls Written;
 * Publish follows the last part. Without a staging folder, Written and Publish do nothing.
 */
#include "pages/SplitStage.h"

#include "platform/FolderSync.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

CSplitStage::CSplitStage(const QString& folder)
    : m_target(folder), m_folder(std::make_unique<RecordedTempFolder>(folder, QStringLiteral(".split-")))
{
}

// Calling this again without Written replaces the pending pair, so a part that failed is not
// published.
QString CSplitStage::PathFor(const QString& target)
{
    if (!Staged())
        return target;
    // Numbered, not named: a part's name may be as long as the system allows.
    m_pending = {m_folder->filePath(QStringLiteral("%1.pdf").arg(++m_count)), target};
    return m_pending.first;
}

void CSplitStage::Written()
{
    if (Staged() && !m_pending.first.isEmpty())
        m_written.push_back(std::exchange(m_pending, {}));
}

bool CSplitStage::Publish(QStringList* lost, QString* error)
{
    if (!Staged() || m_written.empty())
        return true;
    const auto failAll = [&](int why) {
        for (const auto& [staged, target] : m_written)
            lost->append(target);
        *error = QString::fromLocal8Bit(std::strerror(why));
        return false;
    };
    // Every part's bytes reach the disk before any part has its name.
    if (!SyncFileSystemOf(m_folder->path()))
        return failAll(errno);
    int failed = 0;
    // One failed rename does not stop the others; the last failure's reason is reported.
    for (const auto& [staged, target] : m_written) {
        if (std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData()) != 0) {
            failed = errno;
            lost->append(target);
        }
    }
    // A failure here adds nothing to `lost`, and an earlier rename error keeps precedence.
    if (!SyncFolderEntries(m_target) && failed == 0)
        failed = errno;
    m_written.clear();
    if (failed != 0)
        *error = QString::fromLocal8Bit(std::strerror(failed));
    return failed == 0;
}
