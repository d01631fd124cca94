/*
 * Maps numeric service types and language keys to display names and to the codes the services
 * expect. Two constant tables hold the data, and the lookups scan them for a matching type or key.
 * Display names are loaded by the row's string id at each call, so the tables themselves hold no
 * translated text.
 */
#include "online/TranslationTables.h"

#include "app/Language.h"
#include "resources/ResourceIds.h"

const TranslationServiceRow TranslationServiceTable[3] = {
    {IDS_GOOGLE, "Google", kTranslateGoogle},
    {IDS_BAIDU, "Baidu", kTranslateBaidu},
    {IDS_YOUDAO, "Youdao", kTranslateYoudao},
};

// The three codes after the key are Baidu's, Google's and Youdao's, in that order; swapping two
// still compiles, as all are plain strings. A key is not an index: 4, 24 and 36 have no row, and
// key 10 stands last.
const TranslationLanguageRow TranslationLanguageTable[35] = {
    {IDS_AUTO_DETECT, "Auto detect", 0, "auto", "", "auto"},
    {IDS_ARABIC, "Arabic", 1, "ara", "ar", "ar"},
    {IDS_BULGARIAN, "Bulgarian", 2, "bul", "bg", "bg"},
    {IDS_HUNGARIAN, "Hungarian", 3, "hu", "hu", "hu"},
    {IDS_CZECH, "Czech", 5, "cs", "cs", "cs"},
    {IDS_CHINESE_SIMPLIFIED, "Chinese-Simplified", 6, "zh", "zh", "zh-CHS"},
    {IDS_CHINESE_TRADITIONAL, "Chinese-Traditional", 7, "cht", "zh_TW", "zh-CHT"},
    {IDS_DANISH, "Danish", 8, "dan", "da", "da"},
    {IDS_DUTCH, "Dutch", 9, "nl", "nl", "nl"},
    {IDS_ESTONIAN, "Estonian", 11, "est", "et", "et"},
    {IDS_FINNISH, "Finnish", 12, "fin", "fi", "fi"},
    {IDS_FRENCH, "French", 13, "fra", "fr", "fr"},
    {IDS_GALICIAN, "Galician", 14, "glg", "gl", "gl"},
    {IDS_GERMAN, "German", 15, "de", "de", "de"},
    {IDS_GREEK, "Greek", 16, "el", "el", "el"},
    {IDS_ITALIAN, "Italian", 17, "it", "it", "it"},
    {IDS_KOREAN, "Korean", 18, "kor", "ko", "ko"},
    {IDS_LATVIAN, "Latvian", 19, "lav", "lv", "lv"},
    {IDS_LITHUANIAN, "Lithuanian", 20, "lit", "lt", "lt"},
    {IDS_NORWEGIAN, "Norwegian", 21, "nor", "no", "no"},
    {IDS_POLISH, "Polish", 22, "pl", "pl", "pl"},
    {IDS_PORTUGUESE, "Portuguese", 23, "pt", "pt", "pt"},
    {IDS_ROMANIAN, "Romanian", 25, "rom", "ro", "ro"},
    {IDS_RUSSIAN, "Russian", 26, "ru", "ru", "ru"},
    {IDS_SLOVENIAN, "Slovenian", 27, "slo", "sl", "sl"},
    {IDS_SPANISH, "Spanish", 28, "spa", "es", "es"},
    {IDS_SWEDISH, "Swedish", 29, "swe", "sv", "sv"},
    {IDS_TURKISH, "Turkish", 30, "tr", "tr", "tr"},
    {IDS_HEBREW, "Hebrew", 31, "heb", "he", "he"},
    {IDS_JAPANESE, "Japanese", 32, "jp", "ja", "ja"},
    {IDS_THAI, "Thai", 33, "th", "th", "th"},
    {IDS_VALENCIAN, "Valencian", 34, "cat", "ca", "ca"},
    {IDS_IRELAND, "Ireland", 35, "gle", "ga", "ga"},
    {IDS_SERBIAN, "Serbian", 37, "srp", "sr", "sr-Cyrl"},
    {IDS_ENGLISH, "English", 10, "en", "en", "en"},
};

QString GetTranslationLanguageCode(int serviceType, int languageKey)
{
    // Tested before the next check, which would otherwise answer "en" for these types.
    if (serviceType == 2 || serviceType == 3 || serviceType == 5)
        return QString();
    // Types such as 0 or 7 end here, before the table is searched.
    if (serviceType != kTranslateGoogle && serviceType != kTranslateBaidu && serviceType != kTranslateYoudao)
        return QStringLiteral("en");
    for (const TranslationLanguageRow& row : TranslationLanguageTable) {
        if (row.key != languageKey)
            continue;
        // Only three types get this far, so the last branch is Youdao. Key 7 gives "cht" for
        // Baidu, "zh_TW" for Google and "zh-CHT" for Youdao.
        const char* code = serviceType == kTranslateBaidu    ? row.baidu
                           : serviceType == kTranslateGoogle ? row.google
                                                             : row.youdao;
        return QString::fromLatin1(code);
    }
    // Reached when no row has the key, as with 24.
    return QStringLiteral("en");
}

QString GetTranslationServiceName(int serviceType)
{
    // Types 2, 3 and 5 have no row, so they get an empty name.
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
