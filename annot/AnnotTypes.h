#pragma once
// What hangs on an annotation's type code (IPdfEngineAnnot::GetType): its key, its display name,
// the name of its selection entry, its default colour and opacity.

#include "platform/WinTypes.h"

#include <QString>

constexpr int kAnnotTypeCount = 29; // codes 0 to 28

// String ids of the display names, indexed by code 0 to 28.
extern const UINT AnnotTypeNameIds[kAnnotTypeCount];
// Keys of the codes 1 to 29 (the entry of code c at c - 1); codes 10 to 14 share "Annot_Comment".
extern const char* const AnnotTypeKeyTable[29];

// The key of a code 1 to 29, the empty text otherwise.
QString GetAnnotTypeKey(int type);
// The localised display name of a code 0 to 28, the empty text otherwise.
QString GetAnnotTypeDisplayName(int type);
// The name of a selected annotation's entry, which is also its handler's selection-handler name;
// the empty text for a type without a handler.
QString GetAnnotTypeSelName(int type);
// Under which name a type's stored defaults live: fixed and unique per code (codes 0 to 28).
QString GetAnnotTypeSettingKey(int type);
// COLORREF (0x00BBGGRR).
COLORREF GetDefaultAnnotColor(int type);
float GetDefaultAnnotOpacity(int type);
