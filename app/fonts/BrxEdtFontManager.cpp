/*
 * Keeps a sorted list of installed font faces and matches the names found in PDF fonts against it.
 * AddFaces builds m_fonts, and the lookups return indexes into that vector, or -1 for no match, so
 * the list has to be filled before they can find a face. MapPdfFont tries the alias table, then
 * the list, then the CJK names, and at last settles for a face of the right character set. The
 * default-font getters go through InstalledFaceFor, which swaps an absent face for an installed
 * one where it can.
 */
#include "app/fonts/BrxEdtFontManager.h"

#include "app/fonts/FontTables.h"

#include <QFontInfo>

#include <map>

namespace {

// "ABCDEF+ArialMT" -> "ArialMT" for subset fonts.
QString Strip(const QString& name, bool subset)
{
    // The position of the plus sign is tested, not the six characters before it. The size must
    // exceed 7 so that something remains after the tag: "ABCDEF+" alone comes back unchanged.
    if (subset && name.size() > 7 && name.at(6) == u'+')
        return name.mid(7);
    return name;
}

QString CutAtDash(const QString& name)
{
    // "SimSun-Bold" gives "SimSun". A dash at position 0 does not count, since cutting there would
    // leave an empty name.
    const qsizetype dash = name.indexOf(u'-');
    return dash > 0 ? name.left(dash) : name;
}

// Standard number of name + one of the style suffixes; -1 when none is an alias.
int LookupStyled(const QString& name, bool italic, bool bold)
{
    QStringList suffixes;
    if (italic && bold) {
        if (!(name.contains(QLatin1String("BoldItalic")) && name.contains(QLatin1String("BoldOblique"))))
            suffixes = {"-BoldOblique", ",BoldItalic"};
    } else if (italic) {
        if (!(name.contains(QLatin1String("Italic")) && name.contains(QLatin1String("Oblique"))))
            suffixes = {"-Oblique", ",Italic"};
    } else if (bold) {
        // A name that already contains Bold gets no suffix, so the result is -1 and the caller
        // goes on to its next name or step.
        if (!name.contains(QLatin1String("Bold")))
            suffixes = {"-Bold", ",Bold"};
    }
    // The dash form is tried before the comma form. "TimesNewRoman" in bold italic misses as
    // "TimesNewRoman-BoldOblique", then hits as "TimesNewRoman,BoldItalic", which is number 10.
    for (const QString& suffix : suffixes)
        if (const int n = FontTables::LookupStandardAlias(name + suffix); n >= 0)
            return n;
    return -1;
}

} // namespace

// The list starts empty; until EnumInstalledFonts or AddFaces has run, the Find methods return -1.
CBrxEdtFontManager::CBrxEdtFontManager(int ansiCodePage) : m_codePage(ansiCodePage) {}

CBrxEdtFontManager::~CBrxEdtFontManager() = default;

// A repeated call adds just the families that are new since the last one, because AddFaces skips
// known names.
void CBrxEdtFontManager::EnumInstalledFonts() { AddFaces(EnumerateInstalledFaces()); }

void CBrxEdtFontManager::AddFaces(const std::vector<InstalledFace>& faces)
{
    // The nested maps do the sorting, by character set and then by face name. A second call sorts
    // old and new faces together, so an index held from before may then name another face.
    std::map<int, std::map<QString, std::unique_ptr<FontRecord>>> grouping;
    // Faces already listed stay where they are and are not added twice.
    std::vector<std::unique_ptr<FontRecord>> kept = std::move(m_fonts);
    m_fonts.clear();
    for (auto& rec : kept)
        grouping[rec->logFont.lfCharSet][rec->logFont.lfFaceName] = std::move(rec);
    // The moved-from pointers in kept are empty now, but its size still gives the number of old
    // records and so the next unused key.
    int count = int(kept.size());
    // Searches every character set, so a face name occurs once in the whole list and its first
    // entry wins.
    auto known = [&](const QString& face) {
        for (const auto& [cs, byName] : grouping)
            if (byName.count(face))
                return true;
        return false;
    };
    for (const InstalledFace& face : faces) {
        if (face.faceName.isEmpty() || face.faceName.startsWith(u'@') || known(face.faceName))
            continue;
        auto rec = std::make_unique<FontRecord>();
        // Keys follow the order of adding, not the position in m_fonts: with 3 records kept, the
        // next key is 3 + 14 = 17. Starting at 14 keeps them clear of the standard font numbers,
        // which ApplyFont relies on.
        rec->key = count + FontTables::kStandardFontCount;
        rec->logFont.lfCharSet = BYTE(face.charset);
        rec->logFont.lfFaceName = face.faceName;
        rec->postScriptName = face.postScriptName;
        grouping[face.charset][face.faceName] = std::move(rec);
        ++count;
    }
    // The lookups take the first match, so putting this group in front gives its faces priority.
    const int preferred = FontTables::CharsetForCodePage(m_codePage);
    if (auto it = grouping.find(preferred); it != grouping.end()) {
        for (auto& [name, rec] : it->second)
            m_fonts.push_back(std::move(rec));
        // The group's pointers have been moved out; left in the map, they would be appended again
        // below as null records.
        grouping.erase(it);
    }
    for (auto& [charset, byName] : grouping)
        for (auto& [name, rec] : byName)
            m_fonts.push_back(std::move(rec));
}

int CBrxEdtFontManager::FindFont(const QString& faceName) const
{
    if (faceName.isEmpty())
        return -1;
    QString noSpaces = faceName;
    noSpaces.remove(u' ');
    // Both names of a record are tested before the next record, so an earlier PostScript match
    // beats a later face-name match. The comparison respects letter case.
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        const FontRecord& r = *m_fonts[i];
        if (r.logFont.lfFaceName == faceName)
            return int(i);
        if (!r.postScriptName.isEmpty() && (r.postScriptName == faceName || r.postScriptName == noSpaces))
            return int(i);
    }
    return -1;
}

// "DejaVuSans-Bold" or "LiberationSerif,Bold": the face whose name without spaces (letter case
// counts, as in PostScript names: "cmr10" is another font than "CMR10"), or whose
// PostScript name before its style, is the part before the style; -1 when none is.
int CBrxEdtFontManager::FindFamilyOfPostScriptName(const QString& name) const
{
    // A name that begins with a dash or comma leaves an empty family, which must not be compared
    // with the list.
    const QString family = name.section(u'-', 0, 0).section(u',', 0, 0);
    if (family.isEmpty())
        return -1;
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        const FontRecord& r = *m_fonts[i];
        if (QString(r.logFont.lfFaceName).remove(u' ') == family ||
            (!r.postScriptName.isEmpty() && r.postScriptName.section(u'-', 0, 0) == family))
            return int(i);
    }
    return -1;
}

// The argument is a character set and has nothing to do with FontRecord::key. The result is the
// first face of that set, which is the first in name order.
int CBrxEdtFontManager::FindFontByKey(int charset) const
{
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i]->logFont.lfCharSet == charset)
            return int(i);
    return -1;
}

// The installed face fontconfig substitutes for a face that is not installed, when it suits the
// character set; -1 otherwise.
int CBrxEdtFontManager::MatchInstalled(const QString& face, int charset) const
{
    if (face.isEmpty())
        return -1;
    QFont request(face);
    request.setStyleStrategy(QFont::NoFontMerging);
    // QFontInfo reports the family really chosen for the request, which can differ from the one
    // asked for; FindFont turns it back into a list index.
    const int index = FindFont(QFontInfo(request).family());
    if (index < 0)
        return -1;
    const int found = m_fonts[size_t(index)]->logFont.lfCharSet;
    // DEFAULT_CHARSET accepts any face that is not CJK; another character set has to be met
    // exactly.
    if (charset < 0 || found == charset || (charset == DEFAULT_CHARSET && !FontTables::IsCjkCharset(found)))
        return index;
    return -1;
}

// The steps run from the most to the least specific match, and the first hit returns. The unnamed
// int parameter has no effect.
PdfFontMatch CBrxEdtFontManager::MapPdfFont(const PdfFontNames& font, int charset, int, bool italic, bool bold,
                                            bool cjkFallback, bool useSubstitutes) const
{
    // The subset tag has to go first, because the tables and the list are compared with bare
    // names.
    const QString name = Strip(font.name, font.subset);
    const QString family = Strip(font.familyName, font.subset);
    const QString faceName = Strip(font.faceName, font.subset);

    // 1. A styled standard font through the alias table.
    if (italic || bold)
        for (const QString& n : {name, family, faceName})
            if (!n.isEmpty())
                if (const int standard = LookupStyled(n, italic, bold); standard >= 0)
                    return {PdfFontMatch::kStandard, standard};

    // 2. The installed faces by family, substitute, face and CJK PostScript names.
    QString substitute = useSubstitutes ? FontTables::FamilySubstitute(family) : QString();
    if (!substitute.isEmpty() && FindFont(substitute) < 0)
        substitute = InstalledFaceFor(substitute, -1);
    // The loop condition ends the scan once this is set, so the first record that matches in any
    // way decides, whichever of the names it matched.
    int remembered = -1;
    for (size_t i = 0; i < m_fonts.size() && remembered < 0; ++i) {
        const FontRecord& r = *m_fonts[i];
        const QString& face = r.logFont.lfFaceName;
        // Here PostScript names count for CJK faces alone; those of other faces are compared in
        // FindFont at step 6.
        if (FontTables::IsCjkCharset(r.logFont.lfCharSet) && !r.postScriptName.isEmpty()) {
            if (!family.isEmpty() && r.postScriptName == family)
                return {PdfFontMatch::kInstalled, int(i)};
            if (!faceName.isEmpty() && r.postScriptName == faceName) {
                remembered = int(i);
                break;
            }
        }
        if (!family.isEmpty() && face == family)
            return {PdfFontMatch::kInstalled, int(i)};
        if (!substitute.isEmpty() && face == substitute)
            return {PdfFontMatch::kInstalled, int(i)};
        if (!faceName.isEmpty() && face == faceName)
            remembered = int(i);
    }
    if (remembered >= 0)
        return {PdfFontMatch::kInstalled, remembered};

    // 3. CJK names of the producers.
    QString target;
    QString spaceless = name;
    spaceless.remove(u' ');
    // The face name is passed uncut, so table rows that contain a dash, such as
    // "malgungothic-semilight", can match through it.
    for (const QString& key : {CutAtDash(spaceless), CutAtDash(family), faceName}) {
        if (key.isEmpty())
            continue;
        target = FontTables::LookupCjkFace(key);
        if (!target.isEmpty())
            break;
    }

    // 4. A face of the script.
    if (target.isEmpty() && cjkFallback) {
        // These names are requests, not guarantees: if the face is absent, step 6 still takes the
        // first one listed under the same character set.
        switch (charset) {
        case SHIFTJIS_CHARSET:
            target = QStringLiteral("MS Gothic");
            break;
        case HANGUL_CHARSET:
            target = QStringLiteral("Gulim");
            break;
        case GB2312_CHARSET:
            target = QStringLiteral("宋体");
            break;
        case CHINESEBIG5_CHARSET:
            target = faceName.contains(QLatin1String("MSung")) ? QStringLiteral("MingLiu") : QStringLiteral("PMingLiU");
            break;
        default:
            break;
        }
    }
    // 5. The font's own name.
    if (target.isEmpty())
        target = name;

    // 6. Installed here (also by a PostScript name of another weight of the family), or the first
    // of the script. The face fontconfig would draw in its place is not taken: it is not the font
    // the page uses, and the font box would name it instead.
    int index = FindFont(target);
    // Handles a styled name such as "LiberationSerif,Bold", which is listed as "Liberation Serif".
    if (index < 0)
        index = FindFamilyOfPostScriptName(target);
    if (index < 0 && charset >= 0)
        index = FindFontByKey(charset);
    if (index >= 0)
        return {PdfFontMatch::kInstalled, index};
    // Number 4 is Helvetica in the standard font table.
    if (cjkFallback)
        return {PdfFontMatch::kStandard, 4};
    // The default result has kind kNone and number -1, so callers that pass cjkFallback as false
    // must expect no match.
    return {};
}

// "SimSun" in any letter case becomes "宋体"; a name without a table row is returned unchanged.
QString CBrxEdtFontManager::LookupRealName(const QString& name) const
{
    const QString face = FontTables::LookupCjkFace(name);
    return face.isEmpty() ? name : face;
}

// Returns 0 for a bad index or a null target, otherwise whatever the target returns.
int CBrxEdtFontManager::ApplyFont(IFontApplyTarget* target, int index) const
{
    const FontRecord* rec = GetRecord(index);
    if (!rec || !target)
        return 0;
    if (rec->key >= FontTables::kStandardFontCount)
        return target->SetFontFromDescription(rec->logFont, 0, 1);
    return target->SetStandardFont(FontTables::StandardFontName(rec->key), 1);
}

int CBrxEdtFontManager::GetFontCount() const { return int(m_fonts.size()); }

// The manager keeps ownership. AddFaces moves the owning pointers and not the records, so a
// returned pointer outlives a later call even if its index changes.
const CBrxEdtFontManager::FontRecord* CBrxEdtFontManager::GetRecord(int index) const
{
    if (index < 0 || index >= int(m_fonts.size()))
        return nullptr;
    return m_fonts[size_t(index)].get();
}

// Null for an index out of range, so check the result before use.
const LOGFONTW* CBrxEdtFontManager::GetFontInfo(int index) const
{
    const FontRecord* rec = GetRecord(index);
    return rec ? &rec->logFont : nullptr;
}

QString CBrxEdtFontManager::InstalledFaceFor(const QString& face, int charset) const
{
    if (FindFont(face) >= 0)
        return face;
    const int lookupCharset = charset < 0 ? ANSI_CHARSET : charset;
    // The listed face name is returned instead of the candidate, since FindFont may have matched a
    // PostScript name.
    for (const QString& candidate : FontTables::FallbackFacesForCharset(lookupCharset))
        if (const int i = FindFont(candidate); i >= 0)
            return m_fonts[size_t(i)]->logFont.lfFaceName;
    if (const int i = MatchInstalled(face, lookupCharset); i >= 0)
        return m_fonts[size_t(i)]->logFont.lfFaceName;
    if (const int i = FindFontByKey(lookupCharset); i >= 0)
        return m_fonts[size_t(i)]->logFont.lfFaceName;
    // Nothing of that script here: the classic name still lets text shaping find a fallback.
    return face;
}

QString CBrxEdtFontManager::GetDefaultFontForCharset(int charset) const
{
    return InstalledFaceFor(FontTables::DefaultFaceForCharset(charset), charset);
}

QString CBrxEdtFontManager::GetDefaultFontForCodePage() const
{
    return InstalledFaceFor(FontTables::DefaultFaceForCodePage(m_codePage), FontTables::CharsetForCodePage(m_codePage));
}
