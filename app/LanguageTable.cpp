/*
 * Maps a language id to its table row, its file name and the folder that holds the file. The
 * folder is not stored but cut out of the file name, so the two cannot disagree. An unknown id
 * gives an empty file name, which in turn gives an empty folder.
 */
#include "app/LanguageTable.h"

// The ids are what the settings store, so renumbering a row would change the language of existing
// users. The code column is no key: "pt" stands in two rows, and Greek has "gr" while its folder
// is "el_gr".
const std::array<LanguageRow, 39> LanguageTable = {{
    {1, "ae", "Arabic", "lang_ar_ae.xml"},
    {2, "bg", "Bulgarian", "lang_bg_bg.xml"},
    {3, "hu", "Hungarian", "lang_hu_hu.xml"},
    {4, "ca", "Catalan", "lang_ca_es.xml"},
    {5, "cz", "Czech", "lang_cz_cz.xml"},
    {6, "zh", "Chinese-Simplified", "lang_zh_cn.xml"},
    {7, "tw", "Chinese-Traditional", "lang_tw_cn.xml"},
    {8, "da", "Danish", "lang_da_dk.xml"},
    {9, "nl", "Dutch", "lang_nl_nl.xml"},
    {10, "en", "English", "lang_en_us.xml"},
    {11, "et", "Estonian", "lang_et_ee.xml"},
    {12, "fi", "Finnish", "lang_fi_fi.xml"},
    {13, "fr", "French", "lang_fr_fr.xml"},
    {14, "gl", "Galician", "lang_gl_es.xml"},
    {15, "de", "German", "lang_de_de.xml"},
    {16, "gr", "Greek", "lang_el_gr.xml"},
    {17, "it", "Italian", "lang_it_it.xml"},
    {18, "kr", "Korean", "lang_ko_kr.xml"},
    {19, "lv", "Latvian", "lang_lv_lv.xml"},
    {20, "lt", "Lithuanian", "lang_lt_lt.xml"},
    {21, "no", "Norwegian", "lang_nb_no.xml"},
    {22, "pl", "Polish", "lang_pl_pl.xml"},
    {23, "pt", "Portuguese", "lang_pt_pt.xml"},
    {24, "pt", "Portuguese_Brazilian", "lang_pt_br.xml"},
    {25, "ro", "Romanian", "lang_ro_ro.xml"},
    {26, "ru", "Russian", "lang_ru_ru.xml"},
    {27, "si", "Slovenian", "lang_sl_si.xml"},
    {28, "es", "Spanish", "lang_es_es.xml"},
    {29, "se", "Swedish", "lang_sv_se.xml"},
    {30, "tr", "Turkish", "lang_tr_tr.xml"},
    {31, "he", "Hebrew", "lang_he_il.xml"},
    {32, "jp", "Japanese", "lang_jp_jp.xml"},
    {33, "th", "Thai", "lang_th_th.xml"},
    {34, "va", "Valencian", "lang_va_es.xml"},
    {35, "ie", "Ireland", "lang_ga_ie.xml"},
    {36, "hk", "Hong Kong", "lang_hk_cn.xml"},
    {37, "rs", "Serbian", "lang_sr_rs.xml"},
    {38, "es_la", "Spanish_Latin American", "lang_es_la.xml"},
    {39, "en_in", "Englis_Indian", "lang_en_in.xml"},
}};

// The pointer leads into the constant table, so it stays valid and must not be freed.
const LanguageRow* FindLanguageRow(int id)
{
    for (const LanguageRow& r : LanguageTable)
        if (r.id == id)
            return &r;
    return nullptr;
}

QString LookupLanguageFileName(int id)
{
    const LanguageRow* r = FindLanguageRow(id);
    return r ? QString::fromLatin1(r->fileName) : QString();
}

QString LanguageFolderOf(const QString& fileName)
{
    const qsizetype start = fileName.indexOf(QLatin1String("lang_"));
    const qsizetype end = fileName.lastIndexOf(QLatin1String(".xml"));
    // Also covers a missing ".xml", where end is -1. For "lang_pt_br.xml" start is 0 and end is
    // 10, so five characters from 5 on are taken: "pt_br".
    if (start < 0 || end < start + 5)
        return {};
    return fileName.mid(start + 5, end - start - 5);
}
