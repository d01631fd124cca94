#pragma once
// The parts of one split are written into a staging folder beside their names, left to the
// system's write-back, and moved to their names together once one sync of the file system has put
// them all on the disk: a part under its name is complete, also after a crash or a power loss, and a
// split that ends before that leaves only the staging folder, which the next start removes. One
// sync for the whole split instead of one per part.

#include "platform/WriteRecords.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class CSplitStage {
public:
    // Stages the parts that go into `folder`; without a staging folder there (none could be made)
    // every part is written to its name and synced on its own.
    explicit CSplitStage(const QString& folder);
    CSplitStage(const CSplitStage&) = delete;
    CSplitStage& operator=(const CSplitStage&) = delete;

    const QString& Folder() const { return m_target; }
    // Whether parts are staged (written unsynced, to the path PathFor gives).
    bool Staged() const { return m_folder && m_folder->isValid(); }
    // Where to write the part that is to have the name `target`: in the staging folder when parts
    // are staged, else `target` itself. It counts as written once Written() is called.
    QString PathFor(const QString& target);
    void Written();
    // Puts every written part on the disk and gives each its name. Those not moved (a sync or a
    // rename that failed) go into `lost`; false then, with the system's reason in `error`.
    bool Publish(QStringList* lost, QString* error);

private:
    QString m_target;
    std::unique_ptr<RecordedTempFolder> m_folder;
    std::pair<QString, QString> m_pending;              // staged path, name
    std::vector<std::pair<QString, QString>> m_written; // of the parts written
    int m_count = 0;
};
