#pragma once
// Writing a file so that its old content survives every failure: the new content goes to a fresh, unpredictable
// work folder beside the target and replaces the target by one rename only when it is complete. Each save is
// recorded in the program's data folder before its work folder is made, and holds a lock on the record while
// it runs: a save that was killed leaves its work folder behind, and the next start (or the next save or open
// of the same file) removes it.

#include <QString>
#include <QStringList>

#include <functional>

// NotWritable: the target exists and this user may not write it; FolderNotWritable: the
// target's folder takes no new file, so it cannot be replaced safely. Nothing was written in
// either case (a save then offers to save a copy elsewhere).
enum class WriteOutcome { Written, Cancelled, Failed, NotWritable, FolderNotWritable };

struct WriteResult {
    WriteOutcome outcome = WriteOutcome::Failed;
    QString error; // for Failed: what went wrong, in words for the user
};

// Runs writer on a temporary path beside target (the file a symbolic link leads to: the link
// stays and that file is replaced); the writer returns its own outcome. Only a Written outcome with
// a non-empty file replaces the target (keeping the target's mode bits, and its owner and group where this user
// may set them); in every other case the temporary file is removed and the target is untouched. Every name the
// file system takes for the target can be written: the work folder's name is cut to fit.
WriteResult WriteBesideThenReplace(const QString& target,
                                   const std::function<WriteOutcome(const QString& tempPath)>& writer);

// Removes what saves of target that did not finish left beside it (their work folders, unlocked, and
// the temporary files of earlier versions); the number removed.
int RemoveStaleWrites(const QString& target);

// The same for every file of these folders (the folders of recent files at start-up): saves killed
// there leave nothing behind for long, whichever file they were writing.
int RemoveStaleWritesIn(const QStringList& folders);

// The absolute name of `path` as the system reads it: a ".." or "." in its folder part is taken after
// the links before it (that folder then named canonically); the last name stays as given, so that a
// last link stays a link. A name without such parts is only made absolute.
QString AbsoluteNameAsReached(const QString& path);

// The file the system reaches through `path`: itself, or the file its symbolic links lead to (which
// need not exist), each ".." taken after the link before it is followed; empty when the links go
// round in a circle.
QString ResolveLinks(const QString& path);

// Whether the program may write a file it names at `path` inside the folder the user chose: a
// name that is no symbolic link, or one whose links end at an existing file inside `folder` (a chain
// that returns into it). A link that leads out of the folder, one that leads nowhere (the file
// would be made where it points) and a loop are refused.
bool LeadsInsideFolder(const QString& path, const QString& folder);

// Removes what the recorded saves and other recorded work (platform/WriteRecords.h) that are no
// longer running left behind (in `recordFolder`, the program's own by default), wherever their files
// are: the saves' work folders and the named temporary files and folders; the number removed.
int RemoveUnfinishedSaves(const QString& recordFolder = QString());
// The folder where saves are recorded while they run.
QString SaveRecordFolder();
