/*
 * Serves interface texts from one deciphered XML tree shared through State(), and falls back to
 * the built-in resources where the tree has no text. InitLanguage reads the saved id and hands it
 * to LoadLanguage, which turns it into a path, deciphers and parses the file and puts the result
 * in place of the old tree. LoadLangString, TranslateDialog and TranslateMenu then find their
 * texts through GetLangXmlValue by section, group and id. Until InitLanguage has run, the built-in
 * texts are used; ExitLanguage drops the tree and lets InitLanguage load again.
 */
#include "app/Language.h"

#include "app/LanguageTable.h"
#include "app/RegProfile.h"
#include "engine/EngineCrypto.h"
#include "engine/EngineXml.h"
#include "platform/AppScoped.h"
#include "platform/Menu.h"
#include "platform/Resources.h"
#include "platform/WinApp.h"
#include "platform/Wnd.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QMenu>

#include <mutex>

namespace {

struct LanguageState {
    std::mutex mutex; // guards tree against lookups from worker threads
    // Null while the built-in texts are in use; currentId is then 0.
    EngineRef<IPdfEngineXmlElement> tree;
    int currentId = 0;
    // Set after the first InitLanguage even when the load failed, so a missing file is not tried
    // again on later calls.
    bool initialised = false;
    // True while TranslateDialog handles the dialog's own window: control key "0" then means the
    // dialog element itself, not a child with that id.
    bool translatingDialogItself = false;
    // Empty selects the program's folder in GetLanguageFilePath.
    QString baseDir;
};

LanguageState& State() { return AppScoped<LanguageState>(); }

// Skips leading spaces and stops at the first character that is no digit: " 12abc" gives 12, "abc"
// and "-5" give 0.
int LeadingNumber(const QString& text)
{
    int i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    int v = 0;
    bool any = false;
    // The bound is tested before a digit is added, so v stays below 1000000 and cannot overflow:
    // "1234567" stops at 123456.
    while (i < text.size() && text[i].isDigit() && v < 100000) {
        v = v * 10 + text[i].digitValue();
        any = true;
        ++i;
    }
    return any ? v : 0;
}

// Ignores case, unlike ChildById, which needs the exact id; the first match wins in both.
IPdfEngineXmlElement* ChildByName(IPdfEngineXmlElement* e, const QString& name)
{
    const int n = e->GetChildCount();
    for (int i = 0; i < n; ++i) {
        IPdfEngineXmlElement* c = e->GetChild(i);
        if (c->GetName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return nullptr;
}

IPdfEngineXmlElement* ChildById(IPdfEngineXmlElement* e, const QString& id)
{
    const int n = e->GetChildCount();
    for (int i = 0; i < n; ++i) {
        IPdfEngineXmlElement* c = e->GetChild(i);
        if (c->GetAttribute(QStringLiteral("id")) == id)
            return c;
    }
    return nullptr;
}

// The pseudo attribute "All Attrib" packs text and geometry into one string for ParseAllAttrib,
// such as "OK|||10|||20|||75|||23|||". If one of the four geometry attributes is absent, the plain
// text is returned, and the missing "|||" tells the parser so.
QString ValueOf(IPdfEngineXmlElement* e, const QString& attribute)
{
    if (attribute.compare(QLatin1String("All Attrib"), Qt::CaseInsensitive) == 0) {
        static const char* const geometry[] = {"left", "top", "width", "height"};
        bool all = true;
        for (const char* g : geometry)
            all = all && e->HasAttribute(QLatin1String(g));
        if (all) {
            QString v = UnescapeLangText(e->GetAttribute(QStringLiteral("text"))) + QStringLiteral("|||");
            for (const char* g : geometry)
                v += UnescapeLangText(e->GetAttribute(QLatin1String(g))) + QStringLiteral("|||");
            return v;
        }
    }
    return UnescapeLangText(e->GetAttribute(QStringLiteral("text")));
}

// The first direct child with that id gives its value; else the children are searched depth
// first and the first non-empty value wins.
QString FindChildValue(IPdfEngineXmlElement* e, const QString& childKey, const QString& attribute)
{
    // A direct match ends the search even when its value is empty; deeper elements with the same
    // id are then not looked at.
    if (IPdfEngineXmlElement* direct = ChildById(e, childKey))
        return ValueOf(direct, attribute);
    const int n = e->GetChildCount();
    for (int i = 0; i < n; ++i) {
        const QString v = FindChildValue(e->GetChild(i), childKey, attribute);
        if (!v.isEmpty())
            return v;
    }
    return {};
}

QString CipherKey()
{
    CRegProfile profile;
    const QString key =
        profile.GetString(QString::fromLatin1(kLangSettingsSection), QStringLiteral("LangKey"), QString());
    return key.isEmpty() ? QString::fromLatin1(kDefaultLangKey) : key;
}

// -1 marks a number that is absent or unusable.
struct AllAttrib {
    QString text;
    int left = -1, top = -1, width = -1, height = -1;
};

AllAttrib ParseAllAttrib(const QString& value)
{
    AllAttrib a;
    if (!value.contains(QLatin1String("|||"))) {
        a.text = value;
        return a;
    }
    const QStringList parts = value.split(QStringLiteral("|||"));
    // Position may be 0 but a size must be above 0; text that is not wholly a number, such as
    // "12px", gives -1 like a missing part.
    auto number = [&](int i, bool positive) {
        bool ok = false;
        const int v = i < parts.size() ? parts[i].trimmed().toInt(&ok) : -1;
        return ok && (positive ? v > 0 : v >= 0) ? v : -1;
    };
    a.text = parts.value(0);
    a.left = number(1, false);
    a.top = number(2, false);
    a.width = number(3, true);
    a.height = number(4, true);
    return a;
}

// Moves and renames one window from its entry in the tree; the caller has checked that the tree is
// loaded. An empty text leaves the caption as it is.
void TranslateDialogChild(LanguageState& st, const QString& section, const QString& dialogKey, CWnd* wnd)
{
    const QString controlKey = QString::number(wnd->GetDlgCtrlID());
    const AllAttrib a = ParseAllAttrib(GetLangXmlValue(st.tree.get(), section, QStringLiteral("Dialogs"), dialogKey,
                                                       controlKey, QStringLiteral("All Attrib")));
    if (a.left >= 0 && a.top >= 0 && a.width > 0 && a.height > 0) {
        // Left and top both 0 mean "keep the place": "OK|||0|||0|||75|||23|||" only resizes the
        // window to 75 by 23.
        if (a.left != 0 || a.top != 0)
            wnd->MoveWindow(a.left, a.top, a.width, a.height);
        else
            wnd->resize(a.width, a.height);
    }
    if (!a.text.isEmpty())
        wnd->SetWindowText(a.text);
}

// Puts back the template's submenu titles, matched by position because they are not looked up by
// command id. It stops at the shorter of the two lists and skips a position that is not a submenu
// on both sides.
void ResetMenuTexts(QMenu* menu, const std::vector<MenuItemTemplate>& items)
{
    const auto actions = menu->actions();
    for (int pos = 0; pos < int(items.size()) && pos < actions.size(); ++pos) {
        const MenuItemTemplate& t = items[size_t(pos)];
        QAction* a = actions[pos];
        if (t.kind == MenuItemTemplate::Kind::Popup && a->menu()) {
            a->setText(t.text);
            ResetMenuTexts(a->menu(), t.items);
        }
    }
}

// Restores command texts by id, so the position of a command does not matter. The recursion goes
// down the template but keeps passing the same menu, which FindAction searches.
void ResetCommandTexts(CMenu* menu, const std::vector<MenuItemTemplate>& items)
{
    for (const MenuItemTemplate& t : items) {
        if (t.kind == MenuItemTemplate::Kind::Item && t.id)
            if (QAction* a = menu->FindAction(t.id))
                a->setText(t.text);
        if (t.kind == MenuItemTemplate::Kind::Popup)
            ResetCommandTexts(menu, t.items);
    }
}

// Expects the template texts to be in place, since some keys are made from them. The key is built
// before setText replaces the text it may come from.
void TranslateMenuItems(LanguageState& st, QMenu* menu, const QString& section, const QString& menuKey,
                        const QString& parentKey)
{
    const auto actions = menu->actions();
    for (int pos = 0; pos < actions.size(); ++pos) {
        QAction* a = actions[pos];
        if (a->isSeparator())
            continue;
        QString key;
        if (a->menu()) {
            // Submenus of these two menus are keyed by their own title, with a TAB written as the
            // pair "\t" as in the language file.
            if (menuKey == QLatin1String("128") || menuKey == QLatin1String("129")) {
                key = a->text();
                key.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
            } else {
                // Elsewhere the key is the path of positions, separators counted: the third entry
                // of the menu bar is "|2", and a submenu first inside it is "|2|0".
                key = parentKey + QLatin1Char('|') + QString::number(pos);
            }
        } else {
            const UINT id = a->data().toUInt();
            if (!id)
                continue;
            key = QString::number(id);
        }
        const QString text =
            GetLangXmlValue(st.tree.get(), section, QStringLiteral("Menus"), menuKey, key, QStringLiteral("text"));
        // A missing translation leaves the built-in text standing.
        if (!text.isEmpty())
            a->setText(text);
        if (a->menu())
            TranslateMenuItems(st, a->menu(), section, menuKey, key);
    }
}

} // namespace

// Stops converting at the first backslash that starts neither pair: in "a\tb\qc\nd" the first pair
// becomes a TAB, while everything from "\q" on, the later "\n" included, is copied unchanged. A
// lone backslash at the end is kept too.
QString UnescapeLangText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\\')) {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('t')) {
            out += QLatin1Char('\t');
            ++i;
        } else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('n')) {
            out += QLatin1Char('\n');
            ++i;
        } else {
            out += text.mid(i); // the rest stays as it is
            break;
        }
    }
    return out;
}

// Walks root, section, group, then the element whose id is key; a missing step gives an empty
// string. It takes no lock itself: LoadLangString calls it with the mutex held, and locking again
// would hang.
QString GetLangXmlValue(IPdfEngineXmlElement* root, const QString& section, const QString& group, const QString& key,
                        const QString& childKey, const QString& attribute)
{
    if (!root || section.isEmpty() || group.isEmpty() || key.isEmpty())
        return {};
    IPdfEngineXmlElement* a = ChildByName(root, section);
    IPdfEngineXmlElement* b = a ? ChildByName(a, group) : nullptr;
    IPdfEngineXmlElement* c = b ? ChildById(b, key) : nullptr;
    if (!c)
        return {};
    // Strings have no child key, so the element found carries the value itself.
    if (childKey.isEmpty() || (childKey == QLatin1String("0") && State().translatingDialogItself))
        return ValueOf(c, attribute);
    return FindChildValue(c, childKey, attribute);
}

void SetLanguageBaseDir(const QString& dir) { State().baseDir = dir; }

int ReadLanguageIdSetting()
{
    CRegProfile profile;
    return LeadingNumber(
        profile.GetString(QString::fromLatin1(kLangSettingsSection), QStringLiteral("lang_id"), QString()));
}

int GetSavedLanguageId() { return ReadLanguageIdSetting(); }

void SetLanguageId(int id)
{
    CRegProfile profile;
    profile.SetString(QString::fromLatin1(kLangSettingsSection), QStringLiteral("lang_id"), QString::number(id));
}

int GetCurrentLanguageId() { return State().currentId; }

// Follows the language in use, not the saved one, so dates match the texts on screen when a new
// choice waits for the next start.
QLocale GetInterfaceLocale()
{
    const QString folder = LanguageFolderOf(LookupLanguageFileName(GetCurrentLanguageId()));
    // Folders that do not spell their locale: Japanese, the Chinese of Taiwan and Hong Kong,
    // Czech, Valencian and Latin American Spanish.
    static const QMap<QString, QString> kLocaleOf = {
        {QStringLiteral("jp_jp"), QStringLiteral("ja_JP")}, {QStringLiteral("tw_cn"), QStringLiteral("zh_TW")},
        {QStringLiteral("hk_cn"), QStringLiteral("zh_HK")}, {QStringLiteral("cz_cz"), QStringLiteral("cs_CZ")},
        {QStringLiteral("va_es"), QStringLiteral("ca_ES")}, {QStringLiteral("es_la"), QStringLiteral("es_419")}};
    // Id 0 has no file name and so no folder: the built-in texts are in use.
    if (folder.isEmpty())
        return QLocale(QLocale::English, QLocale::UnitedStates);
    const auto known = kLocaleOf.find(folder);
    if (known != kLocaleOf.end())
        return QLocale(*known);
    const qsizetype bar = folder.indexOf(QLatin1Char('_'));
    // The part after the bar is put in capitals as a territory: "de_de" becomes "de_DE".
    return QLocale(bar < 0 ? folder : folder.left(bar) + QLatin1Char('_') + folder.mid(bar + 1).toUpper());
}

// Id 15 gives <base>/lang/de_de/lang_de_de.xml. An id outside the table gives an empty path, which
// LoadLanguage treats as a failure.
QString GetLanguageFilePath(int id)
{
    // Folder and file both come from the requested id.
    const QString file = LookupLanguageFileName(id);
    if (file.isEmpty())
        return {};
    LanguageState& st = State();
    QString base = st.baseDir;
    // Without an application object, Qt's own idea of the program folder stands in.
    if (base.isEmpty())
        base = AfxGetApp() ? AfxGetApp()->GetProgramDir() : QCoreApplication::applicationDirPath();
    const QString folder = LanguageFolderOf(file);
    QString path = base + QStringLiteral("/lang/");
    if (!folder.isEmpty())
        path += folder + QLatin1Char('/');
    return path + file;
}

EngineRef<IPdfEngineXmlElement> ReadLanguageXml(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    QByteArray bytes = f.readAll();
    if (bytes.isEmpty())
        return nullptr;
    const QByteArray key = CipherKey().toUtf8();
    // RC4 deciphers in place, so bytes holds the plain XML afterwards. The key must be the one the
    // file was enciphered with, or the parser gets garbage.
    PDSDK_ArcFourCryptBlock(reinterpret_cast<unsigned char*>(bytes.data()), size_t(bytes.size()),
                            reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size()));
    EngineRef<IPdfEngineXmlElement> root(PDSDK_ParseXmlFromBuf(bytes.constData(), size_t(bytes.size())));
    // A file that parses but holds no section of ours is not a language file.
    if (root && !ChildByName(root.get(), QStringLiteral("VorelPDF")))
        root.reset();
    return root;
}

// Takes the mutex itself, so it must not be called with the mutex held: std::mutex cannot be
// locked twice by one thread.
void FreeLanguageXml()
{
    LanguageState& st = State();
    std::lock_guard lock(st.mutex);
    st.tree.reset();
    st.currentId = 0; // the built-in texts are in use
}

BOOL LoadLanguage(int id)
{
    LanguageState& st = State();
    const QString path = GetLanguageFilePath(id);
    // Both cases go back to the built-in texts, but only id 0 is a real choice: it is saved and
    // gives TRUE. An unknown id such as 99 gives FALSE and leaves the setting alone.
    if (id == 0 || path.isEmpty()) {
        FreeLanguageXml();
        if (id == 0)
            SetLanguageId(0);
        st.currentId = 0;
        return id == 0;
    }
    // Read into a local first, so the old tree is given up only once the new one has parsed.
    EngineRef<IPdfEngineXmlElement> tree = ReadLanguageXml(path);
    if (!tree) {
        // Built-in texts for this run; the user's choice stays saved for when the file returns.
        if (QFile::exists(path))
            qWarning("language file %s is damaged; it is not used", qPrintable(path));
        // The texts in use stay: the built-in ones, or a language loaded before.
        if (!st.tree)
            st.currentId = 0;
        return FALSE;
    }
    // Has to come before the lock below, which it would otherwise wait on forever, and before
    // currentId is set, because it resets that to 0.
    FreeLanguageXml();
    {
        std::lock_guard lock(st.mutex);
        st.tree = std::move(tree);
    }
    // Saved only after success, so a failed load does not replace the user's earlier choice.
    SetLanguageId(id);
    st.currentId = id;
    return TRUE;
}

void InitLanguage()
{
    LanguageState& st = State();
    if (st.tree || st.initialised)
        return;
    LoadLanguage(ReadLanguageIdSetting());
    st.initialised = true;
}

void ExitLanguage()
{
    FreeLanguageXml();
    LanguageState& st = State();
    st.initialised = false;
    st.currentId = 0;
}

// Falls back string by string: an id the language file lacks, or holds with an empty text, comes
// from the string table, so a partly translated file still works.
QString LoadLangString(const char* section, UINT id)
{
    QString result;
    LanguageState& st = State();
    {
        std::lock_guard lock(st.mutex);
        if (st.tree)
            result = GetLangXmlValue(st.tree.get(), QString::fromLatin1(section), QStringLiteral("Strings"),
                                     QString::number(id), QString(), QStringLiteral("text"));
    }
    if (result.isEmpty())
        result = LoadResString(id);
    return result;
}

// Does nothing with the built-in texts in use, as the dialog already shows them.
void TranslateDialog(const char* sectionName, CWnd* dialog, UINT dialogId)
{
    LanguageState& st = State();
    if (!dialog || !st.tree)
        return;
    const QString section = QString::fromLatin1(sectionName);
    const QString key = QString::number(dialogId);
    // Set for this one call only; left on, a later lookup with child key "0" would return the
    // dialog's own entry.
    st.translatingDialogItself = true;
    TranslateDialogChild(st, section, key, dialog);
    st.translatingDialogItself = false;
    // Qt searches the whole subtree here, so controls nested in other windows are found as well.
    const auto children = dialog->findChildren<CWnd*>();
    for (CWnd* c : children)
        if (c->GetDlgCtrlID() != 0)
            TranslateDialogChild(st, section, key, c);
}

// Can be run again on the same menu after a language change, since it starts from the template
// each time.
void TranslateMenu(const char* sectionName, CMenu* menu, UINT menuId)
{
    if (!menu || !menu->GetQMenu())
        return;
    // Done before the check for a tree, so that going back to the built-in texts also clears old
    // translations. It also restores the titles that TranslateMenuItems uses as keys.
    if (auto t = LoadMenuTemplate(menuId)) {
        ResetMenuTexts(menu->GetQMenu(), t->items);
        ResetCommandTexts(menu, t->items);
    }
    LanguageState& st = State();
    if (!st.tree)
        return;
    TranslateMenuItems(st, menu->GetQMenu(), QString::fromLatin1(sectionName), QString::number(menuId), QString());
}
