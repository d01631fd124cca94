#pragma once
// The program's cursors by resource id (resources/cursors/cursors.xml): pictures with a hot spot,
// or a shape the desktop draws itself. An unknown id gives the arrow.

#include "platform/WinTypes.h"

#include <QCursor>

class QWidget;

QCursor LoadProgramCursor(UINT id);
// Sets cursor `id` on the window (nothing without a window).
void SetProgramCursor(QWidget* window, UINT id);
