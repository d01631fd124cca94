#pragma once
// The user's standard folders: the program's application-data folder ("VorelPDF" under the
// user's data home, made on demand), the documents folder and the temporary folder.

#include <QString>

// Made when missing; empty when it cannot be made.
QString GetAppDataFolder();
// The user's documents folder, else the home folder.
QString GetDocumentsFolder();
// The program's cache folder ("VorelPDF" under the user's cache home, made on demand): what can
// be made again at any time. Empty when it cannot be made.
QString GetCacheFolder();
