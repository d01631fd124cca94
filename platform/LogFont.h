#pragma once
// A font description as the font lists exchange it: face name, character set, height, weight
// and style. Character sets keep their classic numbers (0 ANSI, 2 symbol, 128 Shift-JIS,
// 129 Hangul, 134 GB2312, 136 Big5, 161 Greek, 162 Turkish, 163 Vietnamese, 177 Hebrew,
// 178 Arabic, 186 Baltic, 204 Cyrillic, 222 Thai, 238 East European).

#include "platform/WinTypes.h"

#include <QFont>

constexpr BYTE ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, SHIFTJIS_CHARSET = 128, HANGUL_CHARSET = 129,
               GB2312_CHARSET = 134, CHINESEBIG5_CHARSET = 136, GREEK_CHARSET = 161, TURKISH_CHARSET = 162,
               VIETNAMESE_CHARSET = 163, HEBREW_CHARSET = 177, ARABIC_CHARSET = 178, BALTIC_CHARSET = 186,
               RUSSIAN_CHARSET = 204, THAI_CHARSET = 222, EASTEUROPE_CHARSET = 238;
constexpr LONG FW_NORMAL = 400, FW_BOLD = 700;

struct LOGFONTW {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfWeight = FW_NORMAL;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfCharSet = DEFAULT_CHARSET;
    QString lfFaceName;
};
