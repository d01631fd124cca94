#pragma once
// Permission checks of the document commands.

#include "platform/WinTypes.h"

class IDocServices;
class CWnd;

enum class DocPermission { Annotate, Modify, Assemble, ModifyAnnotate };

// 1 when the document grants the permission (owner access counts); otherwise offers the
// permission-password prompt and, without owner access afterwards, shows text 34135 and gives 0.
int CheckDocPermission(IDocServices* doc, DocPermission permission, CWnd* owner);
