#pragma once
// Where a save writes. Normally a temporary beside the target that is synced to the disk and then
// replaces the target in one step, so the target is always whole. For a caller that writes many
// files into a folder of its own and syncs them together before it takes any for saved (the
// split), the file itself, left to the system's write-back: a failed write removes it.

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <optional>

class MuSaveTarget {
public:
    MuSaveTarget(const QString& path, bool inPlaceUnsynced)
    {
        if (inPlaceUnsynced)
            m_plain.emplace(path);
        else
            m_safe.emplace(path);
    }
    MuSaveTarget(const MuSaveTarget&) = delete;
    MuSaveTarget& operator=(const MuSaveTarget&) = delete;
    ~MuSaveTarget()
    {
        if (m_plain && !m_committed)
            Cancel();
    }

    QFileDevice& Device() { return m_plain ? static_cast<QFileDevice&>(*m_plain) : *m_safe; }
    bool Open()
    {
        return m_plain ? m_plain->open(QIODevice::WriteOnly | QIODevice::Truncate) : m_safe->open(QIODevice::WriteOnly);
    }
    void Cancel()
    {
        if (m_safe) {
            m_safe->cancelWriting();
            return;
        }
        m_plain->close();
        m_plain->remove();
    }
    bool Commit()
    {
        if (m_safe)
            return m_committed = m_safe->commit();
        const bool written = m_plain->flush() && m_plain->error() == QFileDevice::NoError;
        m_plain->close();
        return m_committed = written && m_plain->error() == QFileDevice::NoError;
    }

private:
    std::optional<QSaveFile> m_safe;
    std::optional<QFile> m_plain;
    bool m_committed = false;
};
