#pragma once
// The permissions a finished file gets when it takes its place through a rename: a temporary file
// is made owner-only, and that mode would otherwise survive as the mode of the user's output.

#include <QString>

#include <sys/types.h>

// The mode a new file of this user gets (0666 less the process's umask), read without changing
// the umask (other threads may be creating files).
mode_t NewFileMode();

// Gives `temp` the mode of `target` when it exists, else the mode of a new file; false when the
// mode could not be set.
bool SetModeForReplacing(const QString& temp, const QString& target);

// The mode a new file copied from `source` gets, as cp gives it: the source's read and write bits
// within the umask, so that a copy of an owner-only file stays owner-only; a new file's mode when
// the source cannot be read (a document made here).
mode_t CopyModeOf(const QString& source);

// Gives `path`, a file just made from `source`, that mode; false when it could not be set.
bool GiveCopyMode(const QString& path, const QString& source);
