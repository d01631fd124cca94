#pragma once
// Where batch outputs go and what they are called: numbered names that replace nothing, and the
// checked replacement of a source that the user chose to change in place.

#include <QSet>
#include <QString>

#include <functional>

class IPdfEngineDocument;

// The base name of a file: its name without the last extension ("" when nothing is left).
QString BatchBaseName(const QString& path);

// "<folder>/<stem><ext>", or with 1, 2, ... after the stem when that exists or is one of
// `sources`; empty when no free name is left. The folder needs no trailing separator.
QString FreeOutputPath(const QString& folder, const QString& stem, const QString& ext,
                       const QSet<QString>& sources = {});

// The pages of a PDF file opened with the UTF-8 password; -1 when it does not open.
int BatchPageCount(const QString& path, const QByteArray& password = {});

// A folder "<parent>/<name>" that does not exist yet, or with 1 .. 1000 after the name; empty
// when all are taken.
QString FreeFolderPath(const QString& parent, const QString& name);

// Writes `doc` to `target`, which may be the file `doc` was read from: through a temporary file
// beside it that is reopened and must have `expectedPages` pages before it replaces the target.
// Empty on success, else the reason (the target is then as it was). `written` sees the temporary
// file before the check (tests damage it there as a full disk would).
// `password` (UTF-8) opens the new file when the document keeps its encryption. A new target made
// from the one file `copyOf` gets that file's mode within the umask, as a copy does; otherwise the
// mode of a new file of the user (a target written over keeps its own).
QString SaveDocumentChecked(IPdfEngineDocument* doc, const QString& target, int expectedPages,
                            const std::function<void(const QString&)>& written = {}, const QByteArray& password = {},
                            const QString& copyOf = {});

// Puts the finished file `temp` in the place of `target` once it opens as a PDF with at least one
// page (and `expectedPages` pages when that is not negative). `temp` is removed either way.
QString ReplaceWithChecked(const QString& temp, const QString& target, int expectedPages,
                           const QByteArray& password = {}, const QString& copyOf = {});
