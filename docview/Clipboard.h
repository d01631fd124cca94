#pragma once
// Plain Unicode text on the system clipboard.

#include <QString>

// Replaces the clipboard's contents with text; an empty text leaves the clipboard empty. false
// when there is no clipboard to reach (no GUI application).
bool CopyTextToClipboard(const QString& text);
