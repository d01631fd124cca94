#pragma once
// The translation services offered to the user and the languages with the code each service
// expects. Language keys are the ids of the user-interface languages.
#include <QString>

// Service types with a client: 1 (key in a GET query), 4 (MD5-signed form), 6 (SHA-256-signed form).
constexpr int kTranslateGoogle = 1;
constexpr int kTranslateBaidu = 4;
constexpr int kTranslateYoudao = 6;

struct TranslationServiceRow {
    unsigned nameId;
    const char* fallback;
    int type;
};
struct TranslationLanguageRow {
    unsigned nameId;
    const char* fallback;
    int key;
    const char* baidu;
    const char* google;
    const char* youdao;
};

extern const TranslationServiceRow TranslationServiceTable[3];
extern const TranslationLanguageRow TranslationLanguageTable[35];

// The code of a language key for a service: "en" for a key no row has and for a type outside
// 1..6; empty for the types without a client (2, 3, 5).
QString GetTranslationLanguageCode(int serviceType, int languageKey);
// Display names; empty when no row has the type or key.
QString GetTranslationServiceName(int serviceType);
QString GetTranslationLanguageName(int languageKey);
