#pragma once
// The installed face a character comes from when the page's font lacks it: the font's own family
// where it is installed, else the nearest face of the same design (serif, sans or typewriter),
// weight and slant; none when neither is installed, so the keystroke is refused rather than drawn
// as a letter that does not belong in the word.

#include "engine/mupdf/para/MuParaFonts.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

namespace mupara {

enum class Design { Unknown, Serif, Sans, Mono };

// What a font's name (and its descriptor's flags, 0 when there are none) says of it.
struct FontLook {
    QString family;        // without subset prefix and style: "LMRoman10", "DejaVuSans", "CMR10"
    QStringList installed; // installed families of that design, best first
    Design design = Design::Unknown;
    bool bold = false, italic = false;
};
FontLook LookOf(const QString& fontName, int flags);

// A font's family as its name says: without subset prefix and style ("ABCDEF+LMRoman10-Regular"
// -> "LMRoman10").
QString FamilyOf(const QString& fontName);

// The design a family name says ("DejaVu Serif", "Liberation Sans", "CMU Typewriter Text").
Design DesignOfName(const QString& name);

// The language and the design (serif with serif, sans with sans) a font's or face's names say a
// CJK face is made for: Hangul or kana in a localised name, a region ("KR", "SC"), or the names its
// makers give their faces (Myeongjo and Batang Korean serif, Mincho Japanese serif, Song and Ming
// Chinese serif; Gothic, Dotum, Kaku Gothic and Hei sans).
enum class CjkLanguage { Unknown, Korean, Japanese, Chinese };
CjkLanguage CjkLanguageOfNames(const QStringList& names);
Design CjkDesignOfNames(const QStringList& names);

// How the face of a CJK character `c` typed beside text in the font `fontName` is chosen: among the
// installed faces fontconfig sorts nearest to `near` that hold it, the first that `takes`, made for
// the language of its text (Hangul is Korean and kana Japanese whatever the font) and of the font's
// design. `takes` is empty when the font's name says neither: then any face near it will do.
struct CjkChoice {
    QString near;
    std::function<bool(const InstalledFace&)> takes;
};
CjkChoice CjkChoiceFor(char32_t c, const QString& fontName);

// Whether an installed face ("path#index") has the font's advances.
using SameMetrics = std::function<bool(const std::string& file)>;

// A face ("path#index") for `c` beside text in the font `fontName` (an installed face's family or
// a page font's name with its descriptor `flags`; `bold` and `italic` add what the caller knows of
// it); empty when none keeps the word believable. After the font's own family comes a face with
// its metrics (`sameMetrics` judges the faces fontconfig puts near the family; TrueType before
// CFF), so that the line keeps its length; then one of its design. Letters of scripts the font is
// not made for come from any face near it that holds them.
std::string LookalikeFace(char32_t c, const QString& fontName, int flags, bool bold, bool italic,
                          const SameMetrics& sameMetrics = {});

} // namespace mupara
