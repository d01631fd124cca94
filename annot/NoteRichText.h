#pragma once
// A comment's rich text (/RC, XHTML) kept through an edit of its plain text in the pop-up: the
// characters the edit kept keep their format (a bold word stays bold), typed ones take the format
// of the character before them.

#include <QString>

// The rich text after the plain text became `after`; empty when `rich` holds no text to keep.
QString RichTextAfterEdit(const QString& rich, const QString& after);
