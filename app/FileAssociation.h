#pragma once
// The program as the desktop's handler of PDF files: an XDG desktop entry for the program and
// the default application for the file type in the user's mimeapps.list.

#include "platform/WinTypes.h"

#include <QString>
#include <QStringList>

// Installs the desktop entry of progId (e.g. "VorelPDF.document" -> vorelpdf.desktop, under
// $XDG_DATA_HOME/applications) that opens files with programPath, and makes it the user's default
// for the MIME type of extension. FALSE when an argument is empty, the program does not exist or
// a file could not be written.
BOOL RegisterProgId(const QString& progId, const QString& extension, const QString& programPath);
// The desktop file name used for a ProgID.
QString DesktopFileNameForProgId(const QString& progId);
