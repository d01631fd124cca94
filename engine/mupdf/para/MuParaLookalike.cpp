#include "engine/mupdf/para/MuParaLookalike.h"

#include "engine/mupdf/para/MuParaCjk.h"
#include "engine/mupdf/para/MuParaFonts.h"
#include <QChar>
#include <QRegularExpression>
#include <algorithm>
#include <initializer_list>
#include <vector>

namespace mupara {

namespace {

QString Squeezed(const QString& s) { return QString(s).remove(QLatin1Char(' ')).toLower(); }

// The faces of the TeX fonts, by the name's letters before the design size ("CMBX12"). Math italic
// letters are the text italic's.
struct TexFace {
    const char* letters;
    Design design;
    bool bold, italic;
};
constexpr TexFace kTexFaces[] = {
    {"CMR", Design::Serif, false, false},  {"CMBX", Design::Serif, true, false},  {"CMB", Design::Serif, true, false},
    {"CMTI", Design::Serif, false, true},  {"CMSL", Design::Serif, false, true},  {"CMBXTI", Design::Serif, true, true},
    {"CMBXSL", Design::Serif, true, true}, {"CMSS", Design::Sans, false, false},  {"CMSSBX", Design::Sans, true, false},
    {"CMSSI", Design::Sans, false, true},  {"CMTT", Design::Mono, false, false},  {"CMITT", Design::Mono, false, true},
    {"CMSLTT", Design::Mono, false, true}, {"SFRM", Design::Serif, false, false}, {"SFBX", Design::Serif, true, false},
    {"SFTI", Design::Serif, false, true},  {"SFSL", Design::Serif, false, true},  {"SFBI", Design::Serif, true, true},
    {"SFSS", Design::Sans, false, false},  {"SFSX", Design::Sans, true, false},   {"SFSI", Design::Sans, false, true},
    {"SFTT", Design::Mono, false, false},  {"SFIT", Design::Mono, false, true},   {"CMMI", Design::Serif, false, true},
    {"CMMIB", Design::Serif, true, true},
};

// Computer Modern as installed: its Unicode cut, then Latin Modern (the same designs).
QStringList ComputerModern(Design d)
{
    switch (d) {
    case Design::Serif:
        return {QStringLiteral("CMU Serif"), QStringLiteral("Latin Modern Roman")};
    case Design::Sans:
        return {QStringLiteral("CMU Sans Serif"), QStringLiteral("Latin Modern Sans")};
    case Design::Mono:
        return {QStringLiteral("CMU Typewriter Text"), QStringLiteral("Latin Modern Mono")};
    case Design::Unknown:
        break;
    }
    return {};
}

// What may follow an installed family's name in a font's name and still name that family.
bool FamilyTail(const QString& tail)
{
    static const QRegularExpression kTail(QStringLiteral(
        "^(ps)?(mt)?(std|pro)?(regular|roman|book|medium|bold|italic|oblique|bolditalic|boldoblique)?$"));
    return kTail.match(tail).hasMatch();
}

// Whether an installed face is made for symbols rather than text (a maths face, whose Latin
// letters may share a text face's metrics, or a symbol or dingbat face).
bool SymbolFace(const InstalledFace& f)
{
    return std::any_of(f.families.begin(), f.families.end(), [](const QString& name) {
        return NameHas(name, {"Math", "Symbol", "Dingbat", "Emoji", "Ornament"});
    });
}

Design DesignOfFace(const InstalledFace& f)
{
    if (f.mono)
        return Design::Mono;
    for (const QString& name : f.families)
        if (const Design d = DesignOfName(name); d != Design::Unknown)
            return d;
    return Design::Unknown;
}

// Whether typed text of `c`'s script belongs in a face made for Latin text, so its look must match.
// CJK punctuation and full-width forms (of the common script) belong with the ideographs.
bool LooksMatter(char32_t c)
{
    if (IsCjk(c))
        return false;
    switch (QChar::script(c)) {
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Common:
    case QChar::Script_Inherited:
        return true;
    default:
        return false;
    }
}

bool AnyOf(const QString& s, bool (*in)(char32_t))
{
    const std::u32string text = s.toStdU32String();
    return std::any_of(text.begin(), text.end(), [in](char32_t c) { return in(c); });
}

bool IsKana(char32_t c) { return c >= 0x3040 && c <= 0x30FF; }

// The words of a font's or face's name, in small letters: parted at spaces, hyphens, digits and
// where a capital starts a word ("HeiseiKakuGo-W5": heisei, kaku, go, w; "MHei": m, hei).
QStringList NameWords(const QString& name)
{
    QStringList words;
    QString word;
    for (int i = 0; i < name.size(); ++i) {
        const QChar ch = name[i];
        const bool startsWord = ch.isUpper() && !word.isEmpty() &&
                                (word.back().isLower() || (i + 1 < name.size() && name[i + 1].isLower()));
        if (!ch.isLetter() || startsWord) {
            if (!word.isEmpty())
                words << word.toLower();
            word.clear();
        }
        if (ch.isLetter())
            word += ch;
    }
    if (!word.isEmpty())
        words << word.toLower();
    return words;
}

// Whether a name holds one of `keys` (small letters): a key of four letters or more anywhere in
// it, spaces and hyphens aside ("HYSMyeongJo", "MS-PGothic" holds "mspgothic"); a shorter one as
// a word of its own ("KozMinPr6N" holds "min", "HeiseiMin" too, but "Heisei" no "hei").
bool Names(const QString& name, std::initializer_list<const char*> keys)
{
    static const QRegularExpression kParts(QStringLiteral("[ _-]"));
    const QString squeezed = QString(name).remove(kParts).toLower();
    const QStringList words = NameWords(name);
    for (const char* k : keys) {
        const QString key = QString::fromUtf8(k);
        if (key.size() >= 4 || key.front().unicode() > 0x7F ? squeezed.contains(key) : words.contains(key))
            return true;
    }
    return false;
}

} // namespace

CjkLanguage CjkLanguageOfNames(const QStringList& names)
{
    for (const QString& n : names) {
        // The script of a localised name, then a region the name gives, then its makers' names.
        if (AnyOf(n, IsHangul))
            return CjkLanguage::Korean;
        if (AnyOf(n, IsKana))
            return CjkLanguage::Japanese;
        if (Names(n, {"kr", "kor", "k", "cjkkr", "korea"}))
            return CjkLanguage::Korean;
        if (Names(n, {"jp", "ja", "cjkjp", "japan"}))
            return CjkLanguage::Japanese;
        if (Names(n, {"sc", "tc", "cn", "tw", "hk", "gb", "cns", "cjksc", "cjktc", "cjkhk", "china", "chinese"}))
            return CjkLanguage::Chinese;
        if (Names(n, {"myeongjo", "myungjo", "batang", "dotum", "gulim", "gungsuh", "nanum", "baekmuk", "malgun", "hy",
                      "applesdgothic", "applegothic"}))
            return CjkLanguage::Korean;
        if (Names(n, {"mincho",    "ryumin", "heisei",   "kozuka",    "koz",      "hiragino",  "hira",       "meiryo",
                      "takao",     "ipa",    "ipaex",    "gothicbbb", "msgothic", "mspgothic", "msuigothic", "msmincho",
                      "mspmincho", "yu",     "vlgothic", "vlpgothic", "sazanami", "明朝"}))
            return CjkLanguage::Japanese;
        if (Names(n, {"song", "sung",   "ming",   "heiti",   "kaiti", "fangsong", "fandol", "wenquanyi",
                      "arpl", "simsun", "simhei", "mingliu", "yahei", "jhenghei", "hei",    "kai",
                      "sun",  "宋体",   "宋體",   "黑体",    "黑體",  "楷体",     "明體"}))
            return CjkLanguage::Chinese;
    }
    return CjkLanguage::Unknown;
}

Design CjkDesignOfNames(const QStringList& names)
{
    // Myeongjo, Batang, Mincho, Song and Ming (and the brush Kai and FangSong) end their strokes in
    // serifs; Gothic, Dotum, Gulim, Hei and Kaku Gothic have none.
    for (const QString& n : names) {
        if (Names(n, {"myeongjo", "myungjo", "batang", "gungsuh", "mincho", "ryumin", "min",      "song",
                      "sung",     "sun",     "ming",   "kai",     "kaiti",  "fang",   "fangsong", "serif",
                      "명조",     "바탕",    "明朝",   "宋",      "明體",   "楷"}))
            return Design::Serif;
        if (Names(n, {"gothic", "dotum", "gulim", "go", "hei", "heiti", "kaku", "sans", "meiryo", "고딕", "돋움",
                      "굴림", "ゴシック", "黑", "黒"}))
            return Design::Sans;
    }
    return Design::Unknown;
}

CjkChoice CjkChoiceFor(char32_t c, const QString& fontName)
{
    CjkChoice out;
    const QString name = fontName.size() > 7 && fontName[6] == QLatin1Char('+') ? fontName.mid(7) : fontName;
    const CjkLanguage language = IsHangul(c) ? CjkLanguage::Korean
                                 : IsKana(c) ? CjkLanguage::Japanese
                                             : CjkLanguageOfNames({name});
    const Design design = CjkDesignOfNames({name});
    if (language == CjkLanguage::Unknown && design == Design::Unknown)
        return out;
    out.near = design == Design::Serif  ? QStringLiteral("serif")
               : design == Design::Sans ? QStringLiteral("sans-serif")
                                        : FamilyOf(name);
    out.takes = [language, design](const InstalledFace& f) {
        return (design == Design::Unknown || CjkDesignOfNames(f.families) == design) &&
               (language == CjkLanguage::Unknown || CjkLanguageOfNames(f.families) == language);
    };
    return out;
}

namespace {

// A face for a CJK character `c` typed beside text in the font `fontName`: of that font's design
// and made for the language of its text; empty when no installed face is both.
std::string CjkFace(char32_t c, const QString& fontName, bool bold, bool italic)
{
    const CjkChoice choice = CjkChoiceFor(c, fontName);
    if (!choice.takes)
        return {};
    return FindFaceWhere(choice.near, bold, italic, c, choice.takes);
}

} // namespace

QString FamilyOf(const QString& fontName)
{
    QString name = fontName;
    if (name.size() > 7 && name[6] == QLatin1Char('+'))
        name = name.mid(7);
    return name.section(QLatin1Char('-'), 0, 0).section(QLatin1Char(','), 0, 0);
}

Design DesignOfName(const QString& name)
{
    if (NameHas(name, {"Mono", "Courier", "Typewriter", "Consol", "Code"}))
        return Design::Mono;
    if (NameHas(name, {"Sans", "Arial", "Helvetica", "Verdana", "Tahoma", "Calibri", "Gothic", "Grotesk", "Arimo",
                       "Roboto", "Lato", "Cantarell", "Frutiger", "Myriad", "Univers", "Futura", "Segoe"}))
        return Design::Sans;
    if (NameHas(name, {"Serif", "Roman", "Times", "Georgia", "Garamond", "Palatino", "Cambria", "Tinos", "Charter",
                       "Century", "Bodoni", "Minion", "Baskerville", "Caslon", "Utopia", "Antiqua", "NimbusRom"}))
        return Design::Serif;
    return Design::Unknown;
}

FontLook LookOf(const QString& fontName, int flags)
{
    constexpr int kFixedPitch = 1 << 0, kSerif = 1 << 1, kItalic = 1 << 6, kForceBold = 1 << 18;
    FontLook look;
    look.family = FamilyOf(fontName);
    const QString style = fontName.mid(fontName.indexOf(look.family) + look.family.size());
    look.bold = NameHas(style, {"Bold", "Black", "Heavy", "Semibold", "Demi"}) || (flags & kForceBold);
    look.italic = NameHas(style, {"Italic", "Oblique", "Ital", "Slant"}) || (flags & kItalic);
    static const QRegularExpression kDesignSize(QStringLiteral("^([A-Z]+)[0-9]+$"));
    if (const auto m = kDesignSize.match(look.family.toUpper()); m.hasMatch())
        for (const TexFace& t : kTexFaces)
            if (m.captured(1) == QLatin1String(t.letters)) {
                look.design = t.design;
                look.bold = t.bold;
                look.italic = t.italic;
                look.installed = ComputerModern(t.design);
                return look;
            }
    const QString key = Squeezed(look.family);
    QString best;
    for (const QString& fam : InstalledFamilies()) {
        const QString k = Squeezed(fam);
        if (k.size() >= 4 && key.startsWith(k) && FamilyTail(key.mid(k.size())) && k.size() > Squeezed(best).size())
            best = fam;
    }
    if (!best.isEmpty())
        look.installed << best;
    look.design = DesignOfName(look.family);
    if (look.design == Design::Unknown && !best.isEmpty())
        look.design = DesignOfName(best);
    if (look.design == Design::Unknown)
        look.design = (flags & kFixedPitch) ? Design::Mono : (flags & kSerif) ? Design::Serif : Design::Unknown;
    return look;
}

namespace {

// How many of the faces fontconfig sorts nearest to a family have their advances compared with
// the font's: its metric-compatible aliases come first.
constexpr size_t kMetricCandidates = 8;

// A family name as fontconfig knows it, from a PostScript family ("ArialMT", "TimesNewRomanPSMT"):
// fontconfig compares family names without spaces or letter case.
QString FontconfigFamily(const QString& family)
{
    static const QRegularExpression kPsTail(QStringLiteral("(PS)?MT$|PS$"));
    QString name = family;
    name.remove(kPsTail);
    return name.size() >= 4 ? name : family;
}

// A face of the font's metrics near its family, in its cut: TrueType first; empty for none. A face
// made for symbols only for a character no text face holds.
std::string MetricFace(char32_t c, const FontLook& look, bool bold, bool italic, const SameMetrics& sameMetrics,
                       bool symbols = false)
{
    if (!sameMetrics || look.family.isEmpty())
        return {};
    const std::vector<FoundFace> near = FindFacesWhere(
        FontconfigFamily(look.family), bold, italic, c,
        [&](const InstalledFace& f) {
            const Design d = DesignOfFace(f);
            return f.bold == bold && f.italic == italic && (symbols || !SymbolFace(f)) &&
                   (look.design == Design::Unknown || d == Design::Unknown || d == look.design);
        },
        kMetricCandidates);
    std::string cff;
    for (const FoundFace& f : near) {
        if (!sameMetrics(f.file))
            continue;
        if (f.trueType)
            return f.file;
        if (cff.empty())
            cff = f.file;
    }
    if (cff.empty() && !symbols &&
        FindFaceWhere(QString(), bold, italic, c, [](const InstalledFace& f) { return !SymbolFace(f); }).empty())
        return MetricFace(c, look, bold, italic, sameMetrics, true);
    return cff;
}

} // namespace

std::string LookalikeFace(char32_t c, const QString& fontName, int flags, bool bold, bool italic,
                          const SameMetrics& sameMetrics)
{
    FontLook look = LookOf(fontName, flags);
    if (!LooksMatter(c)) {
        // CJK text comes from a face of the paragraph's own design and language where one is
        // installed (a Myeongjo paragraph takes a Korean serif face, not a Japanese sans one).
        if (IsCjk(c) || IsHangul(c))
            if (std::string file = CjkFace(c, fontName, bold || look.bold, italic || look.italic); !file.empty())
                return file;
        return FaceFor(c, look.family, bold || look.bold, italic || look.italic);
    }
    bold |= look.bold;
    italic |= look.italic;
    const auto sameCut = [bold, italic](const InstalledFace& f) { return f.bold == bold && f.italic == italic; };
    for (const QString& fam : look.installed) {
        const std::string file =
            FindFaceWhere(fam, bold, italic, c, [&](const InstalledFace& f) { return f.HasFamily(fam) && sameCut(f); });
        if (!file.empty())
            return file;
    }
    if (std::string file = MetricFace(c, look, bold, italic, sameMetrics); !file.empty())
        return file;
    if (look.design == Design::Unknown)
        return {};
    const QString generic = look.design == Design::Serif  ? QStringLiteral("serif")
                            : look.design == Design::Sans ? QStringLiteral("sans-serif")
                                                          : QStringLiteral("monospace");
    return FindFaceWhere(generic, bold, italic, c,
                         [&](const InstalledFace& f) { return sameCut(f) && DesignOfFace(f) == look.design; });
}

} // namespace mupara
