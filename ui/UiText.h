#pragma once
// Interface texts of section "VorelPDF" by id: the language file's text, else the program's own.

#include "platform/WinTypes.h"

#include <QString>

QString LoadUiText(UINT id);
