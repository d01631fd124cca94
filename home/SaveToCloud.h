#pragma once
// Save to Cloud: uploads a document's file as a new cloud file under its file name, with the
// modal progress popup; the upload runs off the user-interface thread and the popup cancels it.

#include <QString>

class CWnd;

// 1 uploaded; 0 failed (the user was told) or cancelled or not signed in.
int SaveFileToCloud(CWnd* frame, const QString& path);
