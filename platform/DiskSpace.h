#pragma once
// Telling a full disk from other write failures, so that the user reads why a file was not written.

#include <QString>

// The reason to show when writing `path` failed with the system's text: a full disk (no space
// left, or the user's quota reached) is said in words; any other failure keeps the system's text.
QString WriteFailureText(const QString& path, const QString& systemText);

// Whether writing `path` failed for want of room (the system's text says so, or its file system is
// all but full).
bool WriteFailedForSpace(const QString& path, const QString& systemText);
