/*
 * Maps an annotation's type code to its fixed texts, colour and opacity, mostly through tables
 * indexed by that code. The lookups check the range before they index and answer an unknown code
 * with an empty text or a fallback value. The tables do not share one numbering: setting keys and
 * display names cover 0 to 28, while the type keys cover 1 to 29. A new code therefore needs an
 * entry at the matching place in each table that covers it.
 */
#include "annot/AnnotTypes.h"

#include "app/Language.h"
#include "resources/ResourceIds.h"

namespace {

struct TypeRow {
    const char* settingKey; // the English display name: never translated, so stored defaults
                            // survive a change of the interface language
    COLORREF colour;
};

// Row order is the type code. The texts, Unknow and Wigget included, are part of the stored
// section names, so changing one cuts off the defaults saved under it. Colours are 0x00BBGGRR:
// 0x36EEFF is red FF, green EE, blue 36, a yellow, and 0x0000FF is pure red.
constexpr TypeRow kRows[kAnnotTypeCount] = {
    {"Unknow", 0x36EEFF},         {"Sticky Note", 0x36EEFF}, {"Link", 0x36EEFF},
    {"Typewriter", 0x0000FF},     {"Line", 0x0000FF},        {"Rectangle", 0x0000FF},
    {"Oval", 0x0000FF},           {"Polygon", 0x0000FF},     {"Polyline", 0x0000FF},
    {"Pencil", 0x0000FF},         {"Highlight", 0x36EEFF},   {"Underline", 0x008000},
    {"Squiggly", 0x3636EF},       {"Strikeout", 0x0000FF},   {"Caret", 0x800080},
    {"Stamp", 0x36EEFF},          {"Popup", 0x36EEFF},       {"File Attachment", 0x36EEFF},
    {"Sound", 0x36EEFF},          {"Movie", 0x36EEFF},       {"Wigget", 0x36EEFF},
    {"Screen", 0x36EEFF},         {"Trapnet", 0x36EEFF},     {"Printmark", 0x36EEFF},
    {"Watermark", 0x36EEFF},      {"3D", 0x36EEFF},          {"Replace", 0x800080},
    {"Highlight Area", 0x36EEFF}, {"Text Box", 0x0000FF},
};

bool IsCode(int type) { return type >= 0 && type < kAnnotTypeCount; }

} // namespace

// Must stay in the order of kRows, as both are indexed by the same code.
const UINT AnnotTypeNameIds[kAnnotTypeCount] = {
    IDS_ANNOT_TYPE_UNKNOWN,        IDS_ANNOT_TYPE_STICKY_NOTE, IDS_ANNOT_TYPE_LINK,
    IDS_ANNOT_TYPE_TYPEWRITER,     IDS_ANNOT_TYPE_LINE,        IDS_ANNOT_TYPE_RECTANGLE,
    IDS_ANNOT_TYPE_OVAL,           IDS_ANNOT_TYPE_POLYGON,     IDS_ANNOT_TYPE_POLYLINE,
    IDS_ANNOT_TYPE_PENCIL,         IDS_ANNOT_TYPE_HIGHLIGHT,   IDS_ANNOT_TYPE_UNDERLINE,
    IDS_ANNOT_TYPE_SQUIGGLY,       IDS_ANNOT_TYPE_STRIKEOUT,   IDS_ANNOT_TYPE_CARET,
    IDS_ANNOT_TYPE_STAMP,          IDS_ANNOT_TYPE_POPUP,       IDS_ANNOT_TYPE_FILE_ATTACHMENT,
    IDS_ANNOT_TYPE_SOUND,          IDS_ANNOT_TYPE_MOVIE,       IDS_ANNOT_TYPE_WIDGET,
    IDS_ANNOT_TYPE_SCREEN,         IDS_ANNOT_TYPE_TRAPNET,     IDS_ANNOT_TYPE_PRINTMARK,
    IDS_ANNOT_TYPE_WATERMARK,      IDS_ANNOT_TYPE_3D,          IDS_ANNOT_TYPE_REPLACE,
    IDS_ANNOT_TYPE_HIGHLIGHT_AREA, IDS_ANNOT_TYPE_TEXT_BOX};

const char* const AnnotTypeKeyTable[29] = {
    "Annot_Note",    "Annot_Link",           "Annot_FreeText", "Annot_Line",      "Annot_Rect",
    "Annot_Oval",    "Annot_Polygon",        "Annot_PolyLine", "Annot_Ink",       "Annot_Comment",
    "Annot_Comment", "Annot_Comment",        "Annot_Comment",  "Annot_Comment",   "Annot_Stamp",
    "Annot_Popup",   "Annot_FileAttachment", "Annot_Sound",    "Annot_Movie",     "Annot_Widget",
    "Annot_Screen",  "Annot_PrintMark",      "Annot_TrapNet",  "Annot_WaterMark", "Annot_3D",
    "Annot_Replace", "Annot_HilightArea",    "Annot_TextBox",  "Annot_APK",
};

QString GetAnnotTypeKey(int type)
{
    // The table starts at code 1, hence the shift: code 1 reads entry 0, Annot_Note, and code 29
    // reads entry 28, Annot_APK.
    return type >= 1 && type <= 29 ? QString::fromLatin1(AnnotTypeKeyTable[type - 1]) : QString();
}

QString GetAnnotTypeDisplayName(int type)
{
    return IsCode(type) ? LoadLangString("VorelPDF", AnnotTypeNameIds[type]) : QString();
}

QString GetAnnotTypeSelName(int type)
{
    // Some names differ from the type keys, such as Annot_Ellipse against Annot_Oval for code 6,
    // so the two are not interchangeable. The empty entry 0 only keeps the index equal to the
    // code.
    static const char* const kNames[] = {
        "",           "Annot_StickNote", "Annot_Link",    "Annot_FreeText", "Annot_Line",
        "Annot_Rect", "Annot_Ellipse",   "Annot_Polygon", "Annot_Polyline", "Annot_Ink"};
    if (type >= 1 && type <= 9)
        return QString::fromLatin1(kNames[type]);
    if (type >= 10 && type <= 14)
        return QStringLiteral("Annot_Comment");
    return QString();
}

QString GetAnnotTypeSettingKey(int type)
{
    return IsCode(type) ? QString::fromLatin1(kRows[type].settingKey) : QString();
}

COLORREF GetDefaultAnnotColor(int type) { return IsCode(type) ? kRows[type].colour : 0x36EEFF; }

// Codes 0 to 3 start at 0.8, which the settings turn into 80 percent; other codes, unknown ones
// included, are opaque.
float GetDefaultAnnotOpacity(int type) { return type >= 0 && type <= 3 ? 0.8f : 1.0f; }
