#pragma once

#include <QChar>

// Scripts written without spaces between words (Chinese, Japanese kana, Yi): every character may
// start or end a word.
inline bool IsUnspacedScript(char32_t c)
{
    switch (QChar::script(c)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Bopomofo:
    case QChar::Script_Yi:
        return true;
    default:
        return false;
    }
}
