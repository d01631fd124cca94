#pragma once
// Fonts of paragraph text: the fonts of a page (measured and encoded through their own encoding,
// so only characters they really hold are written with them) and installed faces found by
// fontconfig, embedded as Identity-H fonts with a ToUnicode map when text needs them. Call with
// the document lock held.

#include "engine/mupdf/MuPdf.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace mupara {

struct PageFont {
    pdf_font_desc* desc = nullptr;
    bool simple = false, identity = false;
    bool reverseBuilt = false;
    std::map<char32_t, std::string> codes; // Unicode -> character code bytes
    QString name;
};

struct Face {
    fz_font* font = nullptr;
    QString file, family;
    bool bold = false, italic = false;
};

// A font of a page copied out of its document (into a document of its own), so that text shown in
// it can be put back after the page lost it: a save drops the fonts nothing uses and reads the
// document again from the file.
struct KeptFont;
using KeptFonts = std::map<std::string, std::shared_ptr<const KeptFont>>; // by resource name

class FontCache {
public:
    FontCache() = default;
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;
    ~FontCache();
    void Reset(pdf_document* doc, pdf_obj* pageObj);

    PageFont* Page(const std::string& resource);
    // Code bytes for a character in a font of the page; empty when the font cannot show it.
    std::string Encode(const std::string& resource, char32_t c);
    float PageAdvance(const std::string& resource, const std::string& code); // per point of size

    // An installed face by file ("path#index"), loaded once.
    Face* FaceOf(const std::string& file);
    float FaceAdvance(const std::string& file, char32_t c);
    // Embeds the part of a face that shows `chars` (glyph ids kept) as a new font of the page;
    // the whole face when it cannot be cut down. Its resource name, or empty.
    std::string Embed(const std::string& file, const std::u32string& chars);
    // A standard font (one of the 14 every reader has) as a font of the page, added when needed;
    // its resource name, or empty.
    std::string Standard(const std::string& baseFont);
    // Removes fonts this editor added to the page that no text names any more. Their objects are
    // remembered: an undo may put back text that shows them.
    void Prune(const std::set<std::string>& used);
    // Copies of the fonts among `names` that this editor added to the page (those Prune may drop),
    // as the page holds them now; one copy per font while the document stays the same.
    KeptFonts Keep(const std::set<std::string>& names);
    // Gives the page back those of `names` that it lacks now: a font Prune removed, else the copy
    // in `kept`. False when one of `names` is still not a font of the page, or is another font
    // than the copy kept under that name.
    bool Revive(const std::set<std::string>& names, const KeptFonts& kept = {});

    pdf_document* Doc() const { return m_doc; }

private:
    pdf_document* m_doc = nullptr;
    pdf_obj* m_page = nullptr;
    std::map<std::string, std::unique_ptr<PageFont>> m_pageFonts;
    std::map<std::string, std::unique_ptr<Face>> m_faces;
    std::map<std::pair<std::string, std::u32string>, std::string> m_cuts; // (face, characters) -> font
    std::map<std::string, int> m_pruned;                   // resource name -> object number of a font Prune removed
    std::map<int, std::shared_ptr<const KeptFont>> m_kept; // object number -> its copy
};

// The standard face of a family for a weight and slant ("Helvetica-BoldOblique"); empty when
// `name` is not of a standard family.
std::string StandardVariant(const QString& name, bool bold, bool italic);

// Installed faces (fontconfig). A file "path#index", or empty when none fits.
std::string FindFace(const QString& family, bool bold, bool italic, char32_t mustHave, bool exactFamily);
// What fontconfig says of an installed face.
struct InstalledFace {
    QStringList families;
    bool bold = false, italic = false, mono = false;
    bool HasFamily(const QString& family) const;
};
// The nearest installed face to `family` (a name or a generic one such as "serif") that holds
// `mustHave` (0: anything) and that `accept` takes.
std::string FindFaceWhere(const QString& family, bool bold, bool italic, char32_t mustHave,
                          const std::function<bool(const InstalledFace&)>& accept);
// Every installed family name.
QStringList InstalledFamilies();
// The characters an installed face ("path#index") has glyphs for, as a test; null when the file
// cannot be read.
std::function<bool(char32_t)> FaceCoverage(const std::string& file);
// The installed face that holds `c`, near to `family`.
std::string FaceFor(char32_t c, const QString& family, bool bold, bool italic);

} // namespace mupara
