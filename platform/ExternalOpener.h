#pragma once
// The one road out of the program: web addresses handed to the desktop's browser, folders and
// output files shown in its file manager, and a document's attachment (after the user agreed)
// handed to the program the desktop opens its type with. Nothing else in the program starts a browser, a file manager
// or a process for a document's sake. Tests and the scripted driver replace the desktop with a hook that records what
// it was asked.

#include <QString>
#include <QUrl>

#include <functional>

enum class ExternalOpenKind { WebAddress, Folder, FileInFolder, File };

// Hands an http or https address to the desktop. Any other scheme, or an address without a host,
// is refused (false) and nothing is started.
bool OpenWebAddressExternally(const QUrl& url);
// Shows an existing folder in the file manager; false for anything that is not a folder. A file's
// folder is shown with RevealFileFolder.
bool OpenFolderExternally(const QString& folder);
// Shows the folder that holds the file (the file itself is never opened).
bool RevealFileFolder(const QString& filePath);
// Shows an output file selected in its folder (the file manager's show-item call, else its folder
// opens); the file itself is never opened. False for anything that is not an existing file.
bool ShowFileInFolder(const QString& filePath);

// Opens an existing file with the desktop's program for its type. Callers check first that the file
// is no program or script; false for anything that is not an existing file.
bool OpenFileExternally(const QString& filePath);

// Replaces the desktop: the hook gets every request that passed the checks above (the web address
// fully encoded, a folder or file as an absolute path) and answers whether it was carried out. An empty
// function restores the desktop.
using ExternalOpenHook = std::function<bool(ExternalOpenKind kind, const QString& target)>;
void SetExternalOpenHook(ExternalOpenHook hook);
