#pragma once
// Writing a file so that its old content survives every failure: the new content goes to a fresh, unpredictable
// file in the target's folder and replaces the target by one rename only when it is complete.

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
