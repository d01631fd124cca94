#pragma once
// Permission checks of the document commands.

#include "platform/WinTypes.h"

class IDocServices;
class CWnd;

// Copy: the document's text or pictures leave it (the clipboard, translation, export, use in another
// file); Print: its pages go to paper.
enum class DocPermission { Annotate, Modify, Assemble, ModifyAnnotate, Copy, Print };

// The one place every road of a document window asks for a right before it changes the document or
// releases its content: 1 when the document grants the permission (owner access counts); otherwise
// offers the permission-password prompt and, without owner access afterwards, shows text 34135 and
// gives 0. Roads without a window (the batch run, the page-image export) ask `PdfGrants`.
int CheckDocPermission(IDocServices* doc, DocPermission permission, CWnd* owner);
