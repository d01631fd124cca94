#pragma once
// Interface texts from the language file of the chosen language, falling back to the program's
// own string table, dialog and menu resources. The file lies at <program dir>/lang/<folder>/
// <file> (see LanguageTable), enciphered with RC4 under the key of the setting
// "CmnSettings\Lan"/"LangKey". A language change is saved at once and shown after a restart.

#include "engine/EngineHandles.h"
#include "engine/EngineXml.h"
#include "platform/WinTypes.h"

#include <QLocale>
#include <QString>

class CWnd;
class CMenu;

constexpr const char* kLangSettingsSection = "CmnSettings\\Lan";
constexpr const char* kDefaultLangKey = "Kx7mQw2Rt9Zb4e";

// Start-up: loads the saved language once.
void InitLanguage();
// Shut-down, while the engine is still loaded: frees the loaded texts, so that an application
// started again in this process (a restart inside the driver) loads the saved language afresh.
void ExitLanguage();
// The saved language id (0 when none or the text has no leading number).
int ReadLanguageIdSetting();
int GetSavedLanguageId();
// Saves id as the user's choice, for the next start; the texts in use (and the current id) stay
// until a language is loaded.
void SetLanguageId(int id);
// The language whose texts are in use now (0: built-in texts).
int GetCurrentLanguageId();
// How the interface language writes dates and numbers: the locale of the language in use (the
// built-in texts are American English), not the system's.
QLocale GetInterfaceLocale();
// Loads the file of id. TRUE when its texts are in use; on failure the built-in texts stay and
// the saved choice is left as it is.
BOOL LoadLanguage(int id);
QString GetLanguageFilePath(int id);
// Deciphers and parses a language file; null when it is missing, empty, damaged or not a
// language file.
EngineRef<IPdfEngineXmlElement> ReadLanguageXml(const QString& path);
void FreeLanguageXml();
// Folder holding the "lang" tree (the program's folder unless set, e.g. by tests).
void SetLanguageBaseDir(const QString& dir);

QString LoadLangString(const char* section, UINT id);
inline QString LoadLangString(UINT id) { return LoadLangString("VorelPDF", id); }
void TranslateDialog(const char* section, CWnd* dialog, UINT dialogId);
void TranslateMenu(const char* section, CMenu* menu, UINT menuId);

// The general lookup of the three above (empty when missing).
QString GetLangXmlValue(IPdfEngineXmlElement* root, const QString& section, const QString& group, const QString& key,
                        const QString& childKey, const QString& attribute);
// "\t" and "\n" pairs to TAB and line feed, up to the first other backslash pair.
QString UnescapeLangText(const QString& text);
