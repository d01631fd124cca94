#pragma once
// Why a file did not open, as far as the file itself tells, and what the user is told about it.

#include <QString>

enum class OpenFailure {
    kMissing,      // no such file or folder
    kNoPermission, // the file is there, this user may not read it
    kUnreadable,   // another error of the file system
    kEmpty,        // 0 bytes
    kNotPdf,       // no PDF header where a PDF file has one
    kDamaged,      // a PDF file the engine could not read, repair included
};

// Looks at the file again: whether it can be read, its size and its first bytes.
OpenFailure DiagnoseOpenFailure(const QString& path);

// The cause and what the user can do, naming the file by its name.
QString OpenFailureMessage(OpenFailure why, const QString& fileName);
