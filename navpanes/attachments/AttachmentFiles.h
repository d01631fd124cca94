#pragma once
// Where attachments go when they leave the document. A name from the file is reduced to a plain
// base name before it names anything on disk; an attachment opened for viewing is written into a
// private folder of this run (owner-only, removed when the program ends) as an owner-only file;
// programs and scripts are recognised so they are never handed to the desktop.

#include <QByteArray>
#include <QString>

// The last part of the name with path separators, "..", control characters and characters that
// no file system takes removed; "attachment" when nothing usable is left.
QString SafeAttachmentName(const QString& name);
// True for programs and scripts, by the name's type, the bytes' type or an executable file's
// leading bytes.
bool IsProgramOrScript(const QString& name, const QByteArray& data);
// True when the name's type or the bytes say PDF.
bool IsPdfAttachment(const QString& name, const QByteArray& data);
// A new owner-only folder inside this run's private folder; empty when none can be made.
QString NewPrivateOpenFolder();
// Writes the bytes completely to the path (through a temporary file that replaces it only once
// complete); with ownerOnly readable and writable by the owner only. False when any step failed.
bool WriteAttachmentFile(const QString& path, const QByteArray& data, bool ownerOnly);
