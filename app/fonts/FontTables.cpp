#include "app/fonts/FontTables.h"

#include "platform/LogFont.h"

#include <QHash>

#include <array>

namespace FontTables {

namespace {

// The order is a contract. Courier, Helvetica and Times start at 0, 4 and 8, each followed by bold
// at +1, bold italic at +2 and italic at +3, and NumberFromAliasName computes with these offsets.
// MapPdfFont also uses 4 directly for Helvetica.
constexpr std::array<const char*, kStandardFontCount> kStandardNames = {
    "Courier",     "Courier-Bold",   "Courier-BoldOblique",   "Courier-Oblique",
    "Helvetica",   "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Oblique",
    "Times-Roman", "Times-Bold",     "Times-BoldItalic",      "Times-Italic",
    "Symbol",      "ZapfDingbats"};

// The number of an alias follows from its family and style.
int NumberFromAliasName(const QString& name)
{
    if (name == QLatin1String("ArialRoundedMTBold"))
        return 5;
    // Base is the number of the family's regular face, and the style is added below. Arial names
    // share base 4 with Helvetica. Symbol and ZapfDingbats have a single face, so they return at
    // once.
    int base = -1;
    if (name.startsWith(QLatin1String("Courier")))
        base = 0;
    else if (name.startsWith(QLatin1String("Arial")) || name.startsWith(QLatin1String("Helvetica")))
        base = 4;
    else if (name.startsWith(QLatin1String("Times")))
        base = 8;
    else if (name.startsWith(QLatin1String("Symbol")))
        return 12;
    else if (name.startsWith(QLatin1String("ZapfDingbats")))
        return 13;
    // No known family prefix. An alias with such a name would be stored as -1 and look the same as
    // a name that is not in the table.
    if (base < 0)
        return -1;
    // This has to come before the plain Bold test, because "Arial-BoldItalicMT" contains "Bold"
    // too and would end as 5 instead of 4 + 2 = 6.
    if (name.contains(QLatin1String("BoldItalic")) || name.contains(QLatin1String("BoldOblique")))
        return base + 2;
    if (name.contains(QLatin1String("Bold")))
        return base + 1;
    // Reached when the name has no Bold in it: "Courier-Oblique" gives 0 + 3 = 3.
    if (name.contains(QLatin1String("Italic")) || name.contains(QLatin1String("Oblique")))
        return base + 3;
    return base;
}

// Built on the first call and shared from then on. A new alias needs just an entry in
// StandardAliasNames, provided that it begins with one of the family prefixes.
const QHash<QString, int>& AliasMap()
{
    static const QHash<QString, int> map = [] {
        QHash<QString, int> m;
        // The key is lowered but the number is computed from the original spelling, since
        // NumberFromAliasName compares with letter case.
        for (const QString& name : StandardAliasNames())
            m.insert(name.toLower(), NumberFromAliasName(name));
        return m;
    }();
    return map;
}

// Keys must be written in lower case and ASCII, because LookupCjkFace lowers the name it is given
// but not the row. Faces are UTF-8 and must equal the listed face name for FindFont to hit.
// MapPdfFont cuts two of its three keys at the dash, so there a row with a dash can match through
// the face name alone.
struct CjkRow {
    const char* pdfName;
    const char* face;
};

// Searched in order, first match wins.
constexpr CjkRow kCjkRows[] = {
    {"dengxian", "等线"},
    {"dengxian-light", "等线 Light"},
    {"songti", "宋体"},
    {"simsun", "宋体"},
    {"microsoftyahei", "微软雅黑"},
    {"msyahei", "微软雅黑"},
    {"yahei", "微软雅黑"},
    {"microsoftyaheiui", "微软雅黑 UI"},
    {"msyaheiui", "微软雅黑 UI"},
    {"yaheiui", "微软雅黑 UI"},
    {"microsoftyaheilight", "微软雅黑 Light"},
    {"msyaheilight", "微软雅黑 Light"},
    {"yaheilight", "微软雅黑 Light"},
    {"fangsong", "仿宋"},
    {"simhei", "黑体"},
    {"youyuan", "幼圆"},
    {"kaiti", "楷体"},
    {"nsimsun", "新宋体"},
    {"lisu", "隶书"},
    {"fzstk--gbk1-0", "方正舒体"},
    {"fzytk--gbk1-0", "方正姚体"},
    {"stfontsong", "华文仿宋"},
    {"sthupo", "华文琥珀"},
    {"stkaiti", "华文楷体"},
    {"stliti", "华文隶书"},
    {"stsong", "华文宋体"},
    {"stxihei", "华文细黑"},
    {"stxinwei", "华文新魏"},
    {"stxingkai", "华文行楷"},
    {"stzhongsong", "华文中宋"},
    {"microsoftjhengheiregular", "Microsoft JhengHei"},
    {"microsoftjhengheilight", "Microsoft JhengHei Light"},
    {"microsoftjhengheiuiregular", "Microsoft JhengHei UI"},
    {"microsoftjhengheiuilight", "Microsoft JhengHei UI Light"},
    {"malgungothic", "Malgun Gothic"},
    {"malgungothic-semilight", "Malgun Gothic semilight"},
    {"ms-gothic", "MS Gothic"},
    {"gothic", "MS Gothic"},
    {"ms-pggothic", "MS PGothic"},
    {"pggothic", "MS PGothic"},
    {"ms mincho", "MS Mincho"},
    {"ms pmincho", "MS PMincho"},
    {"mincho", "MS Mincho"},
    {"pmincho", "MS PMincho"},
    {"gulim", "Gulim"},
};

} // namespace

// Takes the same numbers that LookupStandardAlias returns, so its -1 gives an empty string here
// and not a read outside the array.
QString StandardFontName(int number)
{
    if (number < 0 || number >= kStandardFontCount)
        return {};
    return QString::fromLatin1(kStandardNames[size_t(number)]);
}

const QStringList& StandardAliasNames()
{
    // Names count as aliases when they are listed here in full: "Helvetica-Black" begins like a
    // Helvetica name but has no entry and is not found. Keep the capitals of the prefixes and
    // style words, as the numbers are derived from them. LookupStyled depends on the "-Bold",
    // ",Bold" and similar forms being present.
    static const QStringList names = {"Arial",
                                      "Arial,Bold",
                                      "Arial,BoldItalic",
                                      "Arial,Italic",
                                      "Arial-Bold",
                                      "Arial-BoldItalic",
                                      "Arial-BoldItalicMT",
                                      "Arial-BoldMT",
                                      "Arial-Italic",
                                      "Arial-ItalicMT",
                                      "ArialBold",
                                      "ArialBoldItalic",
                                      "ArialItalic",
                                      "ArialMT",
                                      "ArialMT,Bold",
                                      "ArialMT,BoldItalic",
                                      "ArialMT,Italic",
                                      "ArialRoundedMTBold",
                                      "Courier",
                                      "Courier,Bold",
                                      "Courier,BoldItalic",
                                      "Courier,Italic",
                                      "Courier-Bold",
                                      "Courier-BoldOblique",
                                      "Courier-Oblique",
                                      "CourierBold",
                                      "CourierBoldItalic",
                                      "CourierItalic",
                                      "CourierNew",
                                      "CourierNew,Bold",
                                      "CourierNew,BoldItalic",
                                      "CourierNew,Italic",
                                      "CourierNew-Bold",
                                      "CourierNew-BoldItalic",
                                      "CourierNew-Italic",
                                      "CourierNewBold",
                                      "CourierNewBoldItalic",
                                      "CourierNewItalic",
                                      "CourierNewPS-BoldItalicMT",
                                      "CourierNewPS-BoldMT",
                                      "CourierNewPS-ItalicMT",
                                      "CourierNewPSMT",
                                      "CourierStd",
                                      "CourierStd-Bold",
                                      "CourierStd-BoldOblique",
                                      "CourierStd-Oblique",
                                      "Helvetica",
                                      "Helvetica,Bold",
                                      "Helvetica,BoldItalic",
                                      "Helvetica,Italic",
                                      "Helvetica-Bold",
                                      "Helvetica-BoldItalic",
                                      "Helvetica-BoldOblique",
                                      "Helvetica-Italic",
                                      "Helvetica-Oblique",
                                      "HelveticaBold",
                                      "HelveticaBoldItalic",
                                      "HelveticaItalic",
                                      "Symbol",
                                      "SymbolMT",
                                      "Times-Bold",
                                      "Times-BoldItalic",
                                      "Times-Italic",
                                      "Times-Roman",
                                      "TimesBold",
                                      "TimesBoldItalic",
                                      "TimesItalic",
                                      "TimesNewRoman",
                                      "TimesNewRoman,Bold",
                                      "TimesNewRoman,BoldItalic",
                                      "TimesNewRoman,Italic",
                                      "TimesNewRoman-Bold",
                                      "TimesNewRoman-BoldItalic",
                                      "TimesNewRoman-Italic",
                                      "TimesNewRomanBold",
                                      "TimesNewRomanBoldItalic",
                                      "TimesNewRomanItalic",
                                      "TimesNewRomanPS",
                                      "TimesNewRomanPS-Bold",
                                      "TimesNewRomanPS-BoldItalic",
                                      "TimesNewRomanPS-BoldItalicMT",
                                      "TimesNewRomanPS-BoldMT",
                                      "TimesNewRomanPS-Italic",
                                      "TimesNewRomanPS-ItalicMT",
                                      "TimesNewRomanPSMT",
                                      "TimesNewRomanPSMT,Bold",
                                      "TimesNewRomanPSMT,BoldItalic",
                                      "TimesNewRomanPSMT,Italic",
                                      "ZapfDingbats"};
    return names;
}

// "arialmt" and "ArialMT" both give 4. The whole name has to match, so a subset tag must be
// removed first.
int LookupStandardAlias(const QString& pdfName) { return AliasMap().value(pdfName.toLower(), -1); }

// The comparison covers the whole name: "SimSun" finds "宋体", but "SimSun-Bold" finds nothing until
// the caller cuts the style off. Spaces count as well, so "ms mincho" needs its space.
QString LookupCjkFace(const QString& pdfName)
{
    const QString key = pdfName.toLower();
    for (const CjkRow& row : kCjkRows)
        if (key == QLatin1String(row.pdfName))
            return QString::fromUtf8(row.face);
    return {};
}

// Looks for the key anywhere in the name and respects letter case: "MyriadPro-Regular" gives
// "Calibri", while "Myriad Pro" with a space gives nothing. The substitute may be absent from the
// machine, which MapPdfFont handles through InstalledFaceFor.
QString FamilySubstitute(const QString& family)
{
    if (family.contains(QLatin1String("MyriadPro")))
        return QStringLiteral("Calibri");
    if (family.contains(QLatin1String("Minion")))
        return QStringLiteral("Times New Roman");
    return {};
}

// MapPdfFont uses this to decide whether a record's PostScript name takes part in its first scan,
// and MatchInstalled to refuse CJK faces when the character set is DEFAULT_CHARSET.
bool IsCjkCharset(int charset)
{
    return charset == SHIFTJIS_CHARSET || charset == HANGUL_CHARSET || charset == GB2312_CHARSET ||
           charset == CHINESEBIG5_CHARSET;
}

int CharsetForCodePage(int codePage)
{
    switch (codePage) {
    case 1256:
    case 864:
        return ARABIC_CHARSET;
    case 1253:
        return GREEK_CHARSET;
    case 1257:
        return BALTIC_CHARSET;
    case 855:
    case 866:
        return RUSSIAN_CHARSET;
    case 1254:
        return TURKISH_CHARSET;
    case 874:
        return THAI_CHARSET;
    case 936:
        return GB2312_CHARSET;
    case 950:
        return CHINESEBIG5_CHARSET;
    case 932:
        return SHIFTJIS_CHARSET;
    case 949:
        return HANGUL_CHARSET;
    // Code pages such as 1250 and 1252 have no case above and end here, so ANSI faces lead the
    // list for them.
    default:
        return ANSI_CHARSET;
    }
}

// These are wishes that InstalledFaceFor replaces when the face is absent.
QString DefaultFaceForCharset(int charset)
{
    switch (charset) {
    case SHIFTJIS_CHARSET:
        return QStringLiteral("Meiryo");
    case HANGUL_CHARSET:
        return QStringLiteral("Malgun Gothic");
    case GB2312_CHARSET:
        return QStringLiteral("SimSun");
    case CHINESEBIG5_CHARSET:
        return QStringLiteral("Microsoft JhengHei");
    case THAI_CHARSET:
        return QStringLiteral("Leelawadee");
    // Greek, Arabic, Cyrillic and the other character sets without a case share the Latin default.
    default:
        return QStringLiteral("Arial");
    }
}

QString DefaultFaceForCodePage(int codePage)
{
    switch (codePage) {
    case 874:
        return QStringLiteral("Leelawadee");
    case 932:
        return QStringLiteral("Meiryo");
    case 936:
        return QStringLiteral("SimSun");
    case 949:
        return QStringLiteral("Malgun Gothic");
    case 950:
        return QStringLiteral("Microsoft JhengHei");
    default:
        return QStringLiteral("Arial");
    }
}

// InstalledFaceFor takes the first entry that FindFont knows, so the order is the preference.
// Names must be spelled as the system lists them, including letter case; a misspelled entry is
// silently passed over.
QStringList FallbackFacesForCharset(int charset)
{
    switch (charset) {
    // Each list ends with the face the program's install brings, which holds every letter of the
    // four scripts: a face that lacks some (kana without kanji) would leave the rest to another.
    case SHIFTJIS_CHARSET:
        return {"Noto Sans CJK JP", "Noto Sans JP", "IPAGothic",          "IPAexGothic",
                "TakaoGothic",      "VL Gothic",    "Droid Sans Fallback"};
    case HANGUL_CHARSET:
        return {"Noto Sans CJK KR", "Noto Sans KR", "NanumGothic", "UnDotum", "Baekmuk Gulim", "Droid Sans Fallback"};
    // This list leads with a serif face, which is closer to the serif design of SimSun, the
    // default face for the set.
    case GB2312_CHARSET:
        return {"Noto Serif CJK SC", "Noto Sans CJK SC",    "AR PL UMing CN",
                "WenQuanYi Zen Hei", "WenQuanYi Micro Hei", "Droid Sans Fallback"};
    case CHINESEBIG5_CHARSET:
        return {"Noto Sans CJK TC", "Noto Serif CJK TC", "AR PL UMing TW", "WenQuanYi Zen Hei", "Droid Sans Fallback"};
    // These lists do not end with the common CJK fallback of the four above. If none of the
    // entries is installed, InstalledFaceFor goes on to the system's match.
    case THAI_CHARSET:
        return {"Noto Sans Thai", "Loma", "Garuda", "Norasi", "TlwgTypo"};
    case SYMBOL_CHARSET:
        return {"Standard Symbols PS", "D050000L", "DejaVu Sans"};
    // Serves ANSI and every character set without a case. Liberation Sans and Arimo have the same
    // character widths as Arial, so text measured for Arial keeps its line lengths.
    default:
        return {"Liberation Sans", "Arimo", "Nimbus Sans", "FreeSans", "DejaVu Sans", "Noto Sans"};
    }
}

} // namespace FontTables
