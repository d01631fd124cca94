#pragma once
// The interface languages: id (1..39 in table order; 0 means the built-in texts), code, English
// name and language file name.

#include <QString>

#include <array>
#include <cstdint>

struct LanguageRow {
    std::uint16_t id;
    const char* code;
    const char* englishName;
    const char* fileName;
};

extern const std::array<LanguageRow, 39> LanguageTable;

// The row of id, or null.
const LanguageRow* FindLanguageRow(int id);
// File name of id ("" for an id not in the table).
QString LookupLanguageFileName(int id);
// Folder part of a language file name: the text between "lang_" and ".xml" ("de_de").
QString LanguageFolderOf(const QString& fileName);
