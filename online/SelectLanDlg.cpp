/*
 * Shows the languages as a checkable list and keeps the choice as one comma-separated text of
 * table keys. Opening the dialog splits the stored text and checks the matching rows; OK rebuilds
 * the text from the checked rows and writes it back. Each list item carries its table row, which
 * links the translated name on screen to the key that is stored.
 */
#include "online/SelectLanDlg.h"

#include "app/Language.h"
#include "app/RegProfile.h"
#include "resources/ResourceIds.h"

#include <QListWidget>
#include <QSet>

// The settings hold these keys, so renaming one makes a stored choice of it go unrecognised.
// Reordering rows changes only the list and the order of keys in the result.
const OcrLanguage OcrLanguageTable[29] = {
    {"ChinesePRC", IDS_OCR_LANG_CHINESE_SIMPLIFIED},
    {"ChineseTaiwan", IDS_OCR_LANG_CHINESE_TRADITIONAL},
    {"English", IDS_OCR_LANG_ENGLISH},
    {"French", IDS_OCR_LANG_FRENCH},
    {"German", IDS_OCR_LANG_GERMAN},
    {"Italian", IDS_OCR_LANG_ITALIAN},
    {"Japanese", IDS_OCR_LANG_JAPANESE},
    {"PortugueseStandard", IDS_OCR_LANG_PORTUGUESE},
    {"Spanish", IDS_OCR_LANG_SPANISH},
    {"Czech", IDS_OCR_LANG_CZECH},
    {"Danish", IDS_OCR_LANG_DANISH},
    {"Dutch", IDS_OCR_LANG_DUTCH},
    {"Estonian", IDS_OCR_LANG_ESTONIAN},
    {"Faeroese", IDS_OCR_LANG_FAEROESE},
    {"Finnish", IDS_OCR_LANG_FINNISH},
    {"Hebrew", IDS_OCR_LANG_HEBREW},
    {"Hungarian", IDS_OCR_LANG_HUNGARIAN},
    {"Icelandic", IDS_OCR_LANG_ICELANDIC},
    {"Korean", IDS_OCR_LANG_KOREAN},
    {"Latvian", IDS_OCR_LANG_LATVIAN},
    {"Lithuanian", IDS_OCR_LANG_LITHUANIAN},
    {"Norwegian", IDS_OCR_LANG_NORWEGIAN},
    {"Polish", IDS_OCR_LANG_POLISH},
    {"Romanian", IDS_OCR_LANG_ROMANIAN},
    {"Russian", IDS_OCR_LANG_RUSSIAN},
    {"Slovak", IDS_OCR_LANG_SLOVAK},
    {"Swedish", IDS_OCR_LANG_SWEDISH},
    {"Thai", IDS_OCR_LANG_THAI},
    {"Turkish", IDS_OCR_LANG_TURKISH},
};

QString OcrLanguagesOrDefault(const QString& chosen) { return chosen.isEmpty() ? QStringLiteral("English") : chosen; }

QString RememberedOcrLanguages()
{
    return CRegProfile().GetString(QString::fromLatin1(CSelectLanDlg::kSettingSection),
                                   QString::fromLatin1(CSelectLanDlg::kSettingName), QString());
}

CSelectLanDlg::CSelectLanDlg(CWnd* parent) : CSkinnedDialogFrame(IDD_SELECT_LANGUAGE, parent) {}

BOOL CSelectLanDlg::OnInitDialog()
{
    CSkinnedDialogFrame::OnInitDialog();
    SetCaption(windowTitle());
    MoveBodyBelowCaption();
    CWnd* place = GetDlgItem(IDC_SELECT_LANGUAGE_LIST_PLACE);
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFrameShape(QFrame::Box);
    // The template's placeholder only lends its rectangle; it is hidden so that it does not show
    // together with the list.
    if (place) {
        m_list->setGeometry(place->geometry());
        place->hide();
    }
    // Only keys of the table count: a hand-edited setting checks nothing unknown.
    QSet<QString> remembered;
    // A stored "English,French," gives two keys: the empty part after the last comma is skipped,
    // and spaces around a key are trimmed.
    for (const QString& key : RememberedOcrLanguages().split(QLatin1Char(','), Qt::SkipEmptyParts))
        remembered.insert(key.trimmed());
    for (int row = 0; row < int(std::size(OcrLanguageTable)); ++row) {
        auto* item = new QListWidgetItem(LoadLangString(OcrLanguageTable[row].textId), m_list);
        // The row lets OnOK reach the key without comparing translated names.
        item->setData(Qt::UserRole, row);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(remembered.contains(QString::fromLatin1(OcrLanguageTable[row].key)) ? Qt::Checked
                                                                                                : Qt::Unchecked);
    }
    m_list->show();
    m_list->setFocus();
    return TRUE;
}

void CSelectLanDlg::OnOK()
{
    // The text is rebuilt from nothing: with English and German checked it becomes
    // "English,German,". With no box checked it stays empty, and the settings are written all the
    // same.
    m_strLanguages.clear();
    for (int i = 0; m_list && i < m_list->count(); ++i) {
        const QListWidgetItem* item = m_list->item(i);
        const int row = item->data(Qt::UserRole).toInt();
        if (item->checkState() == Qt::Checked && row >= 0 && row < int(std::size(OcrLanguageTable)))
            m_strLanguages += QString::fromLatin1(OcrLanguageTable[row].key) + QLatin1Char(',');
    }
    CRegProfile().SetString(QString::fromLatin1(kSettingSection), QString::fromLatin1(kSettingName),
                            m_strLanguages.isEmpty() ? QString() : m_strLanguages);
    // Called last, so that the result is complete when the base class handles OK.
    CSkinnedDialogFrame::OnOK();
}

#include "moc_SelectLanDlg.cpp"
