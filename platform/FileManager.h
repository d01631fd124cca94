#pragma once
// The desktop's file manager: showing an output file or folder to the user.

#include <QString>
#include <functional>

// Shows the file selected in its folder (the desktop's show-item call), else opens the folder.
void ShowFileInFileManager(const QString& path);
// Opens a folder in the file manager.
void OpenFolderInFileManager(const QString& folder);

// Tests and the driver take the requests ("show" or "open", absolute path) instead of a desktop;
// an empty function restores the desktop. Without a handler a session without a desktop
// (offscreen) shows nothing.
void SetFileManagerHandler(std::function<void(const QString& verb, const QString& path)> handler);
