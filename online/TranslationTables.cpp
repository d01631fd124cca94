#include "online/TranslationTables.h"

#include "app/Language.h"

const TranslationServiceRow TranslationServiceTable[3] = {
    {34187, "Google", kTranslateGoogle},
    {34190, "Baidu", kTranslateBaidu},
    {34192, "Youdao", kTranslateYoudao},
};

const TranslationLanguageRow TranslationLanguageTable[35] = {
    {34227, "Auto detect", 0, "auto", "", "auto"},
    {34193, "Arabic", 1, "ara", "ar", "ar"},
    {34194, "Bulgarian", 2, "bul", "bg", "bg"},
    {34195, "Hungarian", 3, "hu", "hu", "hu"},
    {34196, "Czech", 5, "cs", "cs", "cs"},
    {34197, "Chinese-Simplified", 6, "zh", "zh", "zh-CHS"},
    {34198, "Chinese-Traditional", 7, "cht", "zh_TW", "zh-CHT"},
    {34199, "Danish", 8, "dan", "da", "da"},
    {34200, "Dutch", 9, "nl", "nl", "nl"},
    {34201, "Estonian", 11, "est", "et", "et"},
    {34202, "Finnish", 12, "fin", "fi", "fi"},
    {34203, "French", 13, "fra", "fr", "fr"},
    {34204, "Galician", 14, "glg", "gl", "gl"},
    {34205, "German", 15, "de", "de", "de"},
    {34206, "Greek", 16, "el", "el", "el"},
    {34207, "Italian", 17, "it", "it", "it"},
    {34208, "Korean", 18, "kor", "ko", "ko"},
    {34209, "Latvian", 19, "lav", "lv", "lv"},
    {34210, "Lithuanian", 20, "lit", "lt", "lt"},
    {34211, "Norwegian", 21, "nor", "no", "no"},
    {34212, "Polish", 22, "pl", "pl", "pl"},
    {34213, "Portuguese", 23, "pt", "pt", "pt"},
    {34214, "Romanian", 25, "rom", "ro", "ro"},
    {34215, "Russian", 26, "ru", "ru", "ru"},
    {34216, "Slovenian", 27, "slo", "sl", "sl"},
    {34217, "Spanish", 28, "spa", "es", "es"},
    {34218, "Swedish", 29, "swe", "sv", "sv"},
    {34219, "Turkish", 30, "tr", "tr", "tr"},
    {34220, "Hebrew", 31, "heb", "he", "he"},
    {34221, "Japanese", 32, "jp", "ja", "ja"},
    {34222, "Thai", 33, "th", "th", "th"},
    {34223, "Valencian", 34, "cat", "ca", "ca"},
    {34224, "Ireland", 35, "gle", "ga", "ga"},
    {34225, "Serbian", 37, "srp", "sr", "sr-Cyrl"},
    {34226, "English", 10, "en", "en", "en"},
};

QString GetTranslationLanguageCode(int serviceType, int languageKey)
{
    if (serviceType == 2 || serviceType == 3 || serviceType == 5)
        return QString();
    if (serviceType != kTranslateGoogle && serviceType != kTranslateBaidu && serviceType != kTranslateYoudao)
        return QStringLiteral("en");
    for (const TranslationLanguageRow& row : TranslationLanguageTable) {
        if (row.key != languageKey)
            continue;
        const char* code = serviceType == kTranslateBaidu    ? row.baidu
                           : serviceType == kTranslateGoogle ? row.google
                                                             : row.youdao;
        return QString::fromLatin1(code);
    }
    return QStringLiteral("en");
}

QString GetTranslationServiceName(int serviceType)
{
    for (const TranslationServiceRow& row : TranslationServiceTable)
        if (row.type == serviceType)
            return LoadLangString("VorelPDF", row.nameId);
    return QString();
}

QString GetTranslationLanguageName(int languageKey)
{
    for (const TranslationLanguageRow& row : TranslationLanguageTable)
        if (row.key == languageKey)
            return LoadLangString("VorelPDF", row.nameId);
    return QString();
}
