#pragma once
// The print dialog's and its panels' texts, from the language file's print section.

#include "app/Language.h"

inline QString PrintText(UINT id) { return LoadLangString("BrxPDFEdt", id); }
