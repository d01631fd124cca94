// Language files: the file the build enciphers, hand-made files, damaged and foreign ones,
// fallback to the built-in texts, and translation of dialogs and menus.
#include "app/Language.h"
#include "app/LanguageTable.h"
#include "app/PdfDate.h"
#include "app/RegProfile.h"
#include "engine/EngineCrypto.h"
#include "engine/EngineXml.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/Menu.h"
#include "platform/Resources.h"
#include "platform/Wnd.h"
#include "tests/common/TestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QMap>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QCoreApplication::setOrganizationName("VorelPDFTest");
        QCoreApplication::setApplicationName(QUuid::createUuid().toString(QUuid::WithoutBraces));
        FreeLanguageXml();
        SetLanguageBaseDir(m_dir.path());
    }
    void TearDown() override
    {
        FreeLanguageXml();
        SetLanguageBaseDir(QString());
        QCoreApplication::setOrganizationName(QString());
    }

public:
    // Writes an enciphered language file for id under the test's base folder.
    void WriteLanguage(int id, const QByteArray& xml, const char* key = kDefaultLangKey)
    {
        QByteArray data = xml;
        PDSDK_ArcFourCryptBlock(reinterpret_cast<unsigned char*>(data.data()), size_t(data.size()),
                                reinterpret_cast<const unsigned char*>(key), strlen(key));
        WriteRaw(id, data);
    }
    void WriteRaw(int id, const QByteArray& data)
    {
        const QString path = GetLanguageFilePath(id);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    QTemporaryDir m_dir;
};

const QByteArray kGerman = R"(<?xml version="1.0" encoding="UTF-8"?>
<lang><vorelpdf><STRINGS>
  <s id="57344" text="Kestrionex DE"/>
  <s id="65001" text="Zeile\nzwei\tTab"/>
  <s id="65002" text="C:\data\n bleibt"/>
  <s id="65003" text=""/>
  <s id="65004" text="Ελληνικά 中文 Grüße"/>
</STRINGS>
<Dialogs>
  <d id="100" text="Über">
    <c id="1205" text="Version" left="0" top="0" width="120" height="30"/>
    <group id="9"><c id="1206" text="Tief" left="5" top="6" width="70" height="20"/></group>
    <c id="1207" text="Nur Text" left="1" top="1" width="0" height="20"/>
  </d>
</Dialogs>
<Menus>
  <m id="9101">
    <p id="|0" text="&amp;Datei">
      <i id="57601" text="&amp;Öffnen..."/>
      <p id="|0|1" text="Zuletzt"><i id="33010" text="Eins"/></p>
    </p>
  </m>
</Menus></vorelpdf></lang>)";

TEST_F(LanguageTest, TableHasThirtyNineLanguagesWithTheirFolders)
{
    EXPECT_EQ(LanguageTable.size(), 39u);
    for (size_t i = 0; i < LanguageTable.size(); ++i)
        EXPECT_EQ(LanguageTable[i].id, i + 1);
    EXPECT_EQ(LookupLanguageFileName(15), QString("lang_de_de.xml"));
    EXPECT_EQ(LookupLanguageFileName(0), QString());
    EXPECT_EQ(LookupLanguageFileName(40), QString());
    EXPECT_EQ(LanguageFolderOf("lang_es_la.xml"), QString("es_la"));
    // Folder and file come from the same (requested) id.
    EXPECT_EQ(GetLanguageFilePath(15), m_dir.path() + "/lang/de_de/lang_de_de.xml");
    EXPECT_EQ(GetLanguageFilePath(32), m_dir.path() + "/lang/jp_jp/lang_jp_jp.xml");
}

TEST_F(LanguageTest, TheBuildsEnglishFileDeciphersAndMatchesTheBuiltInTexts)
{
    SetLanguageBaseDir(vtest::BuildDir() + "/bin");
    const QString path = GetLanguageFilePath(10);
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    const EngineRef<IPdfEngineXmlElement> root = ReadLanguageXml(path);
    ASSERT_NE(root, nullptr);
    IPdfEngineXmlElement* strings = root->FindChild("VorelPDF")->FindChild("Strings");
    ASSERT_NE(strings, nullptr);
    ASSERT_GT(strings->GetChildCount(), 3);
    for (int i = 0; i < strings->GetChildCount(); ++i) {
        IPdfEngineXmlElement* s = strings->GetChild(i);
        EXPECT_EQ(UnescapeLangText(s->GetAttribute("text")), LoadResString(UINT(s->GetAttributeInt("id"))))
            << s->GetAttributeInt("id");
    }

    ASSERT_TRUE(LoadLanguage(10));
    EXPECT_EQ(GetCurrentLanguageId(), 10);
    EXPECT_EQ(GetSavedLanguageId(), 10);
    EXPECT_EQ(LoadLangString(57344), QString("Kestrionex"));
    EXPECT_TRUE(LoadLangString(130).startsWith("\nPDF\nPDF\n")) << "line breaks survive the file's escapes";
}

TEST_F(LanguageTest, StringsComeFromTheFileAndFallBackToTheStringTable)
{
    WriteLanguage(15, kGerman);
    ASSERT_TRUE(LoadLanguage(15));
    EXPECT_EQ(LoadLangString(57344), QString("Kestrionex DE")) << "section and group names ignore case";
    EXPECT_EQ(LoadLangString(65001), QString("Zeile\nzwei\tTab"));
    EXPECT_EQ(LoadLangString(65002), QString("C:\\data\\n bleibt")) << "unescaping stops at the first other pair";
    EXPECT_EQ(LoadLangString(65004), QString::fromUtf8("Ελληνικά 中文 Grüße")) << "texts are UTF-8";
    EXPECT_EQ(LoadLangString(130), LoadResString(130)) << "missing in the file: the string table";
    EXPECT_EQ(LoadLangString(65003), LoadResString(65003)) << "empty in the file: the string table";
    EXPECT_EQ(LoadLangString("BrxPDFEdt", 57344), LoadResString(57344)) << "another section";

    // Id 0 means the built-in texts.
    ASSERT_TRUE(LoadLanguage(0));
    EXPECT_EQ(LoadLangString(57344), QString("Kestrionex"));
    EXPECT_EQ(GetSavedLanguageId(), 0);
}

TEST_F(LanguageTest, DamagedForeignOrMissingFilesKeepBuiltInTextsAndTheUsersChoice)
{
    struct Case {
        const char* what;
        std::function<void(LanguageTest*)> write;
    };
    const Case cases[] = {
        {"missing", [](LanguageTest*) {}},
        {"empty", [](LanguageTest* t) { t->WriteRaw(15, QByteArray()); }},
        {"truncated", [](LanguageTest* t) { t->WriteLanguage(15, kGerman.left(kGerman.size() / 2)); }},
        {"not enciphered", [](LanguageTest* t) { t->WriteRaw(15, kGerman); }},
        {"other key", [](LanguageTest* t) { t->WriteLanguage(15, kGerman, "WrongKey123456"); }},
        {"foreign xml",
         [](LanguageTest* t) { t->WriteLanguage(15, "<html><body><p id=\"57344\" text=\"x\"/></body></html>"); }},
    };
    for (const Case& c : cases) {
        QDir(m_dir.path() + "/lang").removeRecursively();
        SetLanguageId(15); // the user chose German earlier
        c.write(this);
        EXPECT_FALSE(LoadLanguage(15)) << c.what;
        EXPECT_EQ(GetCurrentLanguageId(), 0) << c.what;
        EXPECT_EQ(LoadLangString(57344), QString("Kestrionex")) << c.what;
        EXPECT_EQ(GetSavedLanguageId(), 15) << c.what << ": the choice is not overwritten";
    }
    // A damaged file does not replace one already loaded.
    WriteLanguage(15, kGerman);
    ASSERT_TRUE(LoadLanguage(15));
    WriteRaw(13, "garbage");
    EXPECT_FALSE(LoadLanguage(13));
    EXPECT_EQ(LoadLangString(57344), QString("Kestrionex DE"));
    EXPECT_EQ(GetCurrentLanguageId(), 15);
    // A language chosen for the next start is saved; the one in use stays current until then.
    SetLanguageId(13);
    EXPECT_EQ(GetSavedLanguageId(), 13);
    EXPECT_EQ(GetCurrentLanguageId(), 15);
    EXPECT_EQ(GetLanguageFilePath(GetCurrentLanguageId()), GetLanguageFilePath(15));
}

TEST_F(LanguageTest, TheCipherKeyIsASettingWithTheBuiltInDefault)
{
    CRegProfile p;
    p.SetString(kLangSettingsSection, "LangKey", "AnotherKey42");
    WriteLanguage(15, kGerman, "AnotherKey42");
    EXPECT_TRUE(LoadLanguage(15));
    EXPECT_EQ(LoadLangString(57344), QString("Kestrionex DE"));
    p.SetString(kLangSettingsSection, "LangKey", QString());
    EXPECT_FALSE(LoadLanguage(15)) << "the default key does not open a file made with another";
}

TEST_F(LanguageTest, SavedIdIsReadFromItsLeadingNumber)
{
    CRegProfile p;
    const struct {
        const char* text;
        int id;
    } cases[] = {{"15", 15}, {"7abc", 7}, {"abc", 0}, {"", 0}, {" 3", 3}};
    for (const auto& c : cases) {
        p.SetString(kLangSettingsSection, "lang_id", c.text);
        EXPECT_EQ(ReadLanguageIdSetting(), c.id) << c.text;
    }
    // InitLanguage loads the saved language once.
    WriteLanguage(15, kGerman);
    p.SetString(kLangSettingsSection, "lang_id", "15");
    InitLanguage();
    EXPECT_EQ(LoadLangString(57344), QString("Kestrionex DE"));
}

TEST_F(LanguageTest, UnescapeTable)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"a\\tb", "a\tb"},
                 {"a\\nb\\tc", "a\nb\tc"},
                 {"a\\xb\\nc", "a\\xb\\nc"},
                 {"end\\", "end\\"},
                 {"plain", "plain"}};
    for (const auto& c : cases)
        EXPECT_EQ(UnescapeLangText(c.in), QString(c.out)) << c.in;
}

TEST_F(LanguageTest, DialogsGetTextsAndGeometryFromTheirEntry)
{
    WriteLanguage(15, kGerman);
    ASSERT_TRUE(LoadLanguage(15));
    CWnd dialog;
    dialog.resize(400, 300);
    auto make = [&](int id, QRect r) {
        auto* w = new CWnd(&dialog);
        w->SetDlgCtrlID(id);
        w->setGeometry(r);
        w->SetWindowText("orig");
        return w;
    };
    CWnd* version = make(1205, QRect(10, 10, 50, 12));
    CWnd* deep = make(1206, QRect(10, 30, 50, 12));
    CWnd* textOnly = make(1207, QRect(10, 50, 50, 12));
    CWnd* untouched = make(1300, QRect(10, 70, 50, 12));
    TranslateDialog("VorelPDF", &dialog, 100);
    EXPECT_EQ(dialog.GetWindowText(), QString::fromUtf8("Über"));
    EXPECT_EQ(version->GetWindowText(), QString("Version"));
    EXPECT_EQ(version->geometry(), QRect(10, 10, 120, 30)) << "left and top 0: size only";
    EXPECT_EQ(deep->GetWindowText(), QString("Tief")) << "controls are found at any depth";
    EXPECT_EQ(deep->geometry(), QRect(5, 6, 70, 20));
    EXPECT_EQ(textOnly->GetWindowText(), QString("Nur Text"));
    EXPECT_EQ(textOnly->geometry(), QRect(10, 50, 50, 12)) << "width 0: text only";
    EXPECT_EQ(untouched->GetWindowText(), QString("orig"));
}

TEST_F(LanguageTest, MenusAreTranslatedByCommandIdAndPositionPath)
{
    CMenu menu;
    menu.CreatePopupMenu();
    CMenu file, recent;
    file.CreatePopupMenu();
    recent.CreatePopupMenu();
    file.AppendMenu(MF_STRING, 57601, "&Open...");
    recent.AppendMenu(MF_STRING, 33010, "One");
    file.AppendMenu(MF_POPUP, UINT_PTR(&recent), "Recent");
    file.AppendMenu(MF_SEPARATOR);
    file.AppendMenu(MF_STRING, 57603, "&Save");
    menu.AppendMenu(MF_POPUP, UINT_PTR(&file), "&File");

    TranslateMenu("VorelPDF", &menu, 9101);
    EXPECT_EQ(menu.GetMenuString(0, MF_BYPOSITION), QString("&File")) << "no file loaded: resource texts";

    WriteLanguage(15, kGerman);
    ASSERT_TRUE(LoadLanguage(15));
    TranslateMenu("VorelPDF", &menu, 9101);
    CMenu* sub = menu.GetSubMenu(0);
    EXPECT_EQ(menu.GetMenuString(0, MF_BYPOSITION), QString("&Datei"));
    EXPECT_EQ(sub->GetMenuString(57601, MF_BYCOMMAND), QString::fromUtf8("&Öffnen..."));
    EXPECT_EQ(sub->GetMenuString(1, MF_BYPOSITION), QString("Zuletzt"));
    EXPECT_EQ(sub->GetSubMenu(1)->GetMenuString(0, MF_BYPOSITION), QString("Eins"));
    EXPECT_EQ(sub->GetMenuString(57603, MF_BYCOMMAND), QString("&Save")) << "absent from the file: unchanged";
}

// The texts of a language file by where they sit: section, group and the chain of ids.
QMap<QString, QString> TextsOf(IPdfEngineXmlElement* element, const QString& key = QString())
{
    QMap<QString, QString> texts;
    for (int i = 0; i < element->GetChildCount(); ++i) {
        IPdfEngineXmlElement* child = element->GetChild(i);
        const QString id = child->HasAttribute("id") ? child->GetAttribute("id") : child->GetName();
        const QString childKey = key + "/" + id;
        if (child->HasAttribute("text"))
            texts.insert(childKey, child->GetAttribute("text"));
        texts.insert(TextsOf(child, childKey));
    }
    return texts;
}

// The texts of the English file the build enciphers beside the program, by where they sit.
QMap<QString, QString> BuiltEnglishTexts()
{
    SetLanguageBaseDir(vtest::BuildDir() + "/bin");
    const EngineRef<IPdfEngineXmlElement> root = ReadLanguageXml(GetLanguageFilePath(10));
    return root ? TextsOf(root.get()) : QMap<QString, QString>();
}

// Menus and dialog controls take a single '&' as the mark of an accelerator ("&&" is a plain
// one); the string table and dialog captions are drawn as they stand, where '&' is the word
// ("Header&Footer").
bool TakesMnemonic(const QString& key)
{
    static const QRegularExpression control("/Dialogs/[^/]+/");
    return key.contains("/Menus/") || key.contains(control);
}

// What a translation must keep of a text: its placeholders, line breaks, tabs, the shortcut after
// a tab, and whether it has an accelerator.
QString KeptPartsOf(QString text, bool mnemonic)
{
    QStringList placeholders;
    static const QRegularExpression placeholder(R"(%[-0-9.]*[a-zA-Z]|%[0-9]|%%)");
    for (auto it = placeholder.globalMatch(text); it.hasNext();)
        placeholders << it.next().captured();
    placeholders.sort();
    const qsizetype tab = text.indexOf("\\t");
    const QString shortcut = tab < 0 ? QString() : text.mid(tab + 2);
    const bool accelerator = mnemonic && text.remove("&&").contains('&');
    return QString("%1 | %2 line breaks | %3 tabs | shortcut '%4' | accelerator %5")
        .arg(placeholders.join(' '))
        .arg(text.count("\\n"))
        .arg(text.count("\\t"))
        .arg(shortcut)
        .arg(accelerator);
}

// A '&' at a word's start in a text drawn as it stands: an accelerator mark the reader sees.
bool HasStrayAccelerator(const QString& text)
{
    static const QRegularExpression stray(R"((?<![\p{L}\p{N}&])&[\p{L}\p{N}])");
    return QString(text).remove("&&").contains(stray);
}

TEST(LanguageTextRules, KnowAPlainAmpersandFromAnAccelerator)
{
    struct Case {
        const char* text;
        bool mnemonic, accelerator, stray; // stray: asked of texts drawn as they stand
    } const cases[] = {
        {"&Open...", true, true, false},
        {"Cu&t", true, true, false},
        {"Search && Replace", true, false, false},
        {"Header&Footer", false, false, false},
        {"Kopf- & Fu\u00DFzeile", false, false, false},
        {"\u9875\u7709&\u9875\u811A", false, false, false},
        {"&\u041A\u043E\u043B\u043E\u043D", false, false, true},
        {"\u00DCst/Alt &Bilgi", false, false, true},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(KeptPartsOf(text, c.mnemonic).endsWith("accelerator 1"), c.accelerator);
        if (!c.mnemonic) {
            EXPECT_EQ(HasStrayAccelerator(text), c.stray);
        }
    }
    EXPECT_TRUE(TakesMnemonic("/VorelPDF/Menus/441/|0/32859"));
    EXPECT_TRUE(TakesMnemonic("/VorelPDF/Dialogs/557/1028"));
    EXPECT_FALSE(TakesMnemonic("/VorelPDF/Dialogs/557"));
    EXPECT_FALSE(TakesMnemonic("/VorelPDF/Strings/12789"));
}

// A stop, question or exclamation mark, semicolon or comma between two words without a blank
// ("document.To", "Inserting,deleting"); file names and numbers ("a.pdf", "1,3,5") are not words.
bool MissesBlankAfterStop(const QString& text)
{
    static const QRegularExpression missing(R"(\p{Ll}[.!?;]\p{Lu}|\p{Ll},\p{L})");
    return text.contains(missing);
}

// The words a reader sees of a text: escapes, placeholders ("%1", "[FSIZE]") and accelerator
// marks taken out; names in capitals and identifiers in CamelCase ("ViewContext") are not words,
// nor are words in other scripts (the languages' own names).
QStringList ReadableWords(QString text, bool mnemonic)
{
    static const QRegularExpression escapes(R"(\\[nt])"), placeholders(R"(%[-0-9.]*[a-zA-Z]|%[0-9]|\[[A-Z_]+\])"),
        word(R"(\p{L}+(?:'\p{L}+)?)"), camel(R"(\p{Ll}\p{Lu})");
    text.replace(escapes, " ").replace(placeholders, " ");
    text = mnemonic ? text.replace("&&", " ").remove('&') : text.replace('&', ' ');
    QStringList words;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured();
        const bool ascii = std::all_of(w.begin(), w.end(), [](QChar c) { return c.unicode() < 128; });
        if (ascii && w != w.toUpper() && !w.contains(camel))
            words << w;
    }
    return words;
}

// The program's own words that a dictionary does not hold: names, file types, units, keys.
const char* const kOwnWords[] = {
    "Kestrionex", "Radedaru",  "Vored",     "Youdao",    "Ctrl",    "Esc",       "pdf",   "png",
    "jpg",        "jpeg",      "jpe",       "tif",       "gif",     "bmp",       "txt",   "docx",
    "xlsx",       "pptx",      "ofd",       "Png",       "Jpeg",    "Gif",       "PDFs",  "Polyline",
    "Unstar",     "grayscale", "cancelled", "oversized", "Trapnet", "Printmark", "Picas", "Halfletter",
    "Valencian",  "Deutsch",   "Italiano",  "https",     "http",    "xdg",       "utils", "Clr",
};

TEST_F(LanguageTest, DatesAreWrittenAsTheInterfaceLanguageWritesThem)
{
    SetLanguageBaseDir(vtest::BuildDir() + "/bin");
    const CPdfDate created("D:20230224120000"); // local time: the same day in every zone
    const struct {
        int language;
        const char* date;
    } cases[] = {{10, "Friday, February 24, 2023"},
                 {15, "Freitag, 24. Februar 2023"},
                 {13, "vendredi 24 f\u00E9vrier 2023"},
                 {32, "2023\u5E742\u670824\u65E5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(LoadLanguage(c.language));
        const QString shown = CPdfDate::FormatForDisplay(created, true, false);
        EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.date))) << shown.toStdString();
    }
}

TEST_F(LanguageTest, EnglishTextsAreSpeltAndSpaced)
{
    const QMap<QString, QString> english = BuiltEnglishTexts();

    QMap<QString, QString> whereSeen; // word -> a text's key it is in
    for (auto it = english.begin(); it != english.end(); ++it) {
        EXPECT_FALSE(MissesBlankAfterStop(it.value())) << it.key().toStdString() << ": " << it.value().toStdString();
        for (const QString& w : ReadableWords(it.value(), TakesMnemonic(it.key())))
            whereSeen.insert(w, it.key());
    }
    ASSERT_GT(whereSeen.size(), 1000);

    QProcess hunspell;
    hunspell.start("hunspell", {"-d", "en_US", "-l"});
    ASSERT_TRUE(hunspell.waitForStarted()) << "hunspell with hunspell-en-us is needed (scripts/install-deps.sh --test)";
    hunspell.write(QStringList(whereSeen.keys()).join('\n').toUtf8() + '\n');
    hunspell.closeWriteChannel();
    ASSERT_TRUE(hunspell.waitForFinished(120000));
    ASSERT_EQ(hunspell.exitCode(), 0) << hunspell.readAllStandardError().toStdString();
    QSet<QString> own;
    for (const char* w : kOwnWords)
        own.insert(w);
    const QStringList unknown = QString::fromUtf8(hunspell.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    for (const QString& w : unknown)
        EXPECT_TRUE(own.contains(w)) << "\"" << w.toStdString() << "\" in " << whereSeen.value(w).toStdString() << ": "
                                     << english.value(whereSeen.value(w)).toStdString();
    // The list holds only words the texts still use.
    for (const QString& w : own)
        EXPECT_TRUE(unknown.contains(w)) << w.toStdString() << " is no longer used or the dictionary knows it";
}

TEST(LanguageTextRules, FindTheFaultsTheyDescribe)
{
    EXPECT_TRUE(MissesBlankAfterStop("this document.To remove"));
    EXPECT_TRUE(MissesBlankAfterStop("Inserting,deleting"));
    EXPECT_FALSE(MissesBlankAfterStop("e.g. 1,3,5,7-10 in report.pdf. Next"));
    EXPECT_EQ(ReadableWords("Cu&t %1 [FSIZE] ViewContext PDF Header&Footer\\nTürkçe file's", true),
              QStringList({"Cut", "file's"}))
        << "names and identifiers are not words";
    EXPECT_EQ(ReadableWords("Header&Footer", false), QStringList({"Header", "Footer"}));
}

TEST_F(LanguageTest, EveryLanguageTheMenuOffersShipsEveryTextTranslated)
{
    const QMap<QString, QString> english = BuiltEnglishTexts();
    ASSERT_GT(english.size(), 1000);

    // The ids of the languages the More Settings menu lists besides English.
    const int offered[] = {13, 15, 17, 28, 23, 6, 7, 32, 30, 26};
    static const QRegularExpression word("[a-z]{4}");
    for (int id : offered) {
        SCOPED_TRACE(LookupLanguageFileName(id).toStdString());
        const EngineRef<IPdfEngineXmlElement> root = ReadLanguageXml(GetLanguageFilePath(id));
        if (!root) {
            ADD_FAILURE() << "the file is missing or does not decipher";
            continue;
        }
        const QMap<QString, QString> translated = TextsOf(root.get());
        int untranslated = 0, worded = 0;
        for (auto it = english.begin(); it != english.end(); ++it) {
            const auto found = translated.find(it.key());
            if (found == translated.end()) {
                ADD_FAILURE() << "missing " << it.key().toStdString();
                continue;
            }
            if (!it.value().trimmed().isEmpty()) {
                EXPECT_FALSE(found->trimmed().isEmpty()) << it.key().toStdString();
            }
            const bool mnemonic = TakesMnemonic(it.key());
            EXPECT_EQ(KeptPartsOf(*found, mnemonic), KeptPartsOf(it.value(), mnemonic))
                << it.key().toStdString() << ": " << found->toStdString();
            if (!mnemonic) {
                EXPECT_FALSE(HasStrayAccelerator(*found)) << it.key().toStdString() << ": " << found->toStdString();
            }
            EXPECT_FALSE(MissesBlankAfterStop(*found)) << it.key().toStdString() << ": " << found->toStdString();
            if (it.value().contains(word)) {
                ++worded;
                untranslated += *found == it.value();
            }
        }
        for (auto it = translated.begin(); it != translated.end(); ++it)
            EXPECT_TRUE(english.contains(it.key())) << "not a text of the program: " << it.key().toStdString();
        // Names and codes stay as they are; the rest is translated.
        EXPECT_LT(untranslated, worded / 10) << untranslated << " of " << worded << " worded texts left in English";

        EXPECT_TRUE(LoadLanguage(id));
        EXPECT_EQ(LoadLangString(57344), QString("Kestrionex"));
        EXPECT_NE(LoadLangString(306), LoadResString(306)) << "the Edit category's name comes from the file";
    }
}

// Every label of the four largest dialogs (print with its four layout panels, watermark, header
// and footer, Bates numbering), of the crop settings and of the open password page shows whole in
// every language the menu offers: its text, in the dialog's font, fits the control where the
// language file puts it.
TEST_F(LanguageTest, LabelsOfTheLargestDialogsShowWholeInEveryLanguage)
{
    SetLanguageBaseDir(vtest::BuildDir() + "/bin");
    SetDialogInitHook([](CDialog* dialog, UINT id) { TranslateDialog("VorelPDF", dialog, id); });
    // The skinned control classes live above this layer: the dialogs get plain windows in their
    // place (same geometry and text), and the warnings about them are let pass quietly.
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (previous && !message.contains("no control class"))
            previous(type, context, message);
    });
    struct Restore {
        ~Restore()
        {
            SetDialogInitHook({});
            qInstallMessageHandler(previous);
        }
    } restore;
    // What a control draws before its text: a radio button's or check box's mark and the gap after
    // it (the skinned check box's is larger). Labels do not take '&' as a mnemonic; buttons do.
    const QMap<QString, int> lead = {{"static", 0}, {"radio", 20}, {"checkbox", 20}, {"cbrxedtradiobutton", 25}};
    const UINT dialogs[] = {551, 311, 313, 315, 317, 555, 557, 559, 445, 565};
    const int offered[] = {13, 15, 17, 28, 23, 6, 7, 32, 30, 26};
    for (int language : offered) {
        ASSERT_TRUE(LoadLanguage(language)) << language;
        for (UINT id : dialogs) {
            const auto layout = LoadDialogTemplate(id);
            ASSERT_TRUE(layout) << id;
            CDialog dialog(id);
            ASSERT_TRUE(dialog.Create(id));
            const QFontMetrics metrics(dialog.font());
            for (const DialogControlTemplate& item : layout->controls) {
                CWnd* control = item.id ? dialog.GetDlgItem(item.id) : nullptr;
                if (!control || !lead.contains(item.className) || item.height > 12 ||
                    item.HasStyle(QStringLiteral("hidden")))
                    continue;
                QString text = control->GetWindowText();
                if (text.startsWith('['))
                    continue; // a placeholder the dialog replaces with its own control
                if (item.className != QLatin1String("static"))
                    text.replace("&&", "\x01").remove('&').replace('\x01', '&');
                // A pixel spare: a label wraps its last word (or CJK character) away when the text
                // is as wide as the control.
                EXPECT_LT(metrics.horizontalAdvance(text) + lead[item.className], control->width())
                    << LookupLanguageFileName(language).toStdString() << ", dialog " << id << ", control " << item.id
                    << ": " << text.toStdString();
                // A label's first line starts at its top edge (or, centred, half its spare height
                // lower): the marks over capitals (Ö, É, İ) that rise above the line's ascent need
                // the label to start the line lower, and the line still to end inside it.
                if (const auto* label = dynamic_cast<const CStatic*>(control);
                    label && !text.isEmpty() && !text.contains('\n')) {
                    const int top = item.HasStyle(QStringLiteral("vcenter"))
                                        ? std::max(0, (control->height() - metrics.height()) / 2)
                                        : label->TextTop();
                    EXPECT_LE(-metrics.tightBoundingRect(text).top(), metrics.ascent() + top)
                        << LookupLanguageFileName(language).toStdString() << ", dialog " << id << ", control "
                        << item.id << ": " << text.toStdString() << " rises above its label";
                    EXPECT_LE(top + metrics.height(), control->height() + 1)
                        << LookupLanguageFileName(language).toStdString() << ", dialog " << id << ", control "
                        << item.id << ": " << text.toStdString() << " ends below its label";
                }
            }
        }
    }
}

} // namespace
