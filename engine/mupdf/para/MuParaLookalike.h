#pragma once
// The installed face a character comes from when the page's font lacks it: the font's own family
// where it is installed, else the nearest face of the same design (serif, sans or typewriter),
// weight and slant; none when neither is installed, so the keystroke is refused rather than drawn
// as a letter that does not belong in the word.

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
