#pragma once
// Interface texts of the controls by string id, with the language file's text when one is loaded.

#include "platform/WinTypes.h"

#include <QString>

QString ControlText(UINT id);
