#pragma once
// Writing a file so that its old content survives every failure: the new content goes to a fresh, unpredictable
// work folder beside the target and replaces the target by one rename only when it is complete. A save that is
// killed leaves its work folder behind; the next save or open of the same file removes it.

#include <QString>

#include <functional>

enum class WriteOutcome { Written, Cancelled, Failed };

struct WriteResult {
    WriteOutcome outcome = WriteOutcome::Failed;
    QString error; // for Failed: what went wrong, in words for the user
};

// Runs writer on a temporary path beside target; the writer returns its own outcome. Only a Written outcome with
// a non-empty file replaces the target (keeping the target's permissions); in every other case the temporary file
// is removed and the target is untouched.
WriteResult WriteBesideThenReplace(const QString& target,
                                   const std::function<WriteOutcome(const QString& tempPath)>& writer);

// Removes what saves of target that did not finish left beside it (their work folders, unlocked, and
// the temporary files of earlier versions); the number removed.
int RemoveStaleWrites(const QString& target);
