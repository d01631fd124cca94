#pragma once
// The keys that nudge a selected annotation or page object by one point, and by how much (page
// points, y growing upwards): the arrows each way; Page Up and Page Down both move down, like the
// Down arrow, for annotations and page objects alike.

#include "platform/WinTypes.h"

// The move of a nudge key; false for any other key (the move is then zero).
bool NudgeOfKey(UINT key, float* dx, float* dy);
