#pragma once
// Records of the work that leaves files behind when the program is killed: each record lives in the
// program's data folder, is made and locked before anything it names exists and goes when the work
// ends. A record whose lock can be taken belongs to work that did not end (killed, crashed, power
// lost): the next start removes what it names. A record names saved files (whose work folders are
// found beside them by their shape) and temporary files or folders by their exact path.

#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>

// The folder where the records are kept (made when missing); empty when there is none.
QString WriteRecordFolder();

class WriteRecord {
public:
    // Makes the record in `folder` (the program's own when empty), locked while this object lives.
    explicit WriteRecord(const QString& folder = QString());
    ~WriteRecord(); // removes the record
    WriteRecord(const WriteRecord&) = delete;
    WriteRecord& operator=(const WriteRecord&) = delete;

    bool Valid() const { return m_fd >= 0; }
    // A file being saved: the start removes its stale work folders.
    bool NameSavedFile(const QString& target);
    // A temporary file or folder: the start removes it. Written to the disk before it returns.
    bool NameTemporary(const QString& path);
    // The temporary no longer exists (it was removed or renamed into place).
    bool ForgetTemporary(const QString& path);

private:
    bool Rewrite();

    int m_fd = -1;
    QByteArray m_path;
    QList<QByteArray> m_lines;
};

// Removes what the records of ended work name (in `folder`, the program's own when empty), then the
// records: temporary files and folders themselves; for saved files, `removeSaveLeftovers` is asked
// (and its count added). Records of running work are left. The number of things removed.
int RemoveAbandonedWork(const QString& folder, const std::function<int(const QString& savedFile)>& removeSaveLeftovers);

// A named temporary file, recorded before it exists and removed with its record when this object
// goes (unless it was renamed into place first). Made owner-only and exclusively under a fresh name
// "<prefix><6 letters or digits><suffix>" in `folder`.
class RecordedTempFile : public QFile {
public:
    RecordedTempFile() = default;
    ~RecordedTempFile() override;
    RecordedTempFile(const RecordedTempFile&) = delete;
    RecordedTempFile& operator=(const RecordedTempFile&) = delete;

    // Makes and opens the file for reading and writing; false (errno set) when it cannot be made.
    bool Create(const QString& folder, const QString& prefix, const QString& suffix);
    // Renames the finished file over `target` in one step; false (errno set, the file kept) on failure.
    bool RenameOver(const QString& target);
    // Closes and removes the file now.
    void Remove();

private:
    WriteRecord m_record;
    QString m_name;
};

// A named temporary folder, recorded before it exists and removed with its content and record when
// this object goes. Made owner-only under "<prefix><6 letters or digits>" in `parent`.
class RecordedTempFolder {
public:
    RecordedTempFolder(const QString& parent, const QString& prefix);
    ~RecordedTempFolder();
    RecordedTempFolder(const RecordedTempFolder&) = delete;
    RecordedTempFolder& operator=(const RecordedTempFolder&) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    QString filePath(const QString& name) const { return m_path + QLatin1Char('/') + name; }

private:
    WriteRecord m_record;
    QString m_path;
};

// An open file without a name, in `folder` when its file system allows one, else in the temporary
// folder, else a file removed as soon as it was made: what it holds is reachable only through the
// descriptor (-1 when none could be made), and goes when the last descriptor closes.
int OpenNamelessFile(const QString& folder);
