#pragma once
// Fonts of paragraph text: the fonts of a page (measured and encoded through their own encoding,
// so only characters they really hold are written with them) and installed faces found by
// fontconfig, embedded as Identity-H fonts with a ToUnicode map when text needs them. Call with
// the document lock held.

#include "engine/mupdf/MuPdf.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace mupara {

// Whether a font's name holds one of the words, in any case ("Bold", "Italic" ...).
bool NameHas(const QString& name, std::initializer_list<const char*> words);

struct PageFont {
    pdf_font_desc* desc = nullptr;
    bool simple = false, identity = false;
    bool cmapped = false; // a CID font under a horizontal CMap other than Identity-H
    bool reverseBuilt = false;
    std::map<char32_t, std::string> codes; // Unicode -> character code bytes
    const char* collection = nullptr;      // the Unicode CMap of the collection it is known by, if any
    QString name;
    // What the name says of the face, looked at once: every glyph's style asks.
    bool boldName = false, italicName = false;
    bool twinKnown = false;
    std::string twin; // the installed face that is this font, once looked for
};

struct Face {
    fz_font* font = nullptr;
    QString file, family;
    bool bold = false, italic = false;
};

// A face added to the page for the characters the page's fonts lack: one font per face and page,
// grown (its glyph ids kept) when text needs more of the face.
struct AddedFace {
    std::string name;     // resource name
    std::u32string chars; // the characters it holds, sorted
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
    // Whether an installed face has the advances of a font of the page for the characters that
    // font holds (its metrics stand in for the font's: a line keeps its length).
    bool SameMetrics(const std::string& resource, const std::string& file);
    // The installed face that is a font of the page: the same PostScript name, and every character
    // the font holds is a glyph of the face with the same advance. Empty when none is.
    std::string InstalledTwin(const std::string& resource);
    // The page's font of a face that shows `chars` (glyph ids kept, so text written with it before
    // stays right when it grows): one font per face and page, added or grown here; the whole face
    // when it cannot be cut down. Its resource name, or empty.
    std::string Embed(const std::string& file, const std::u32string& chars);
    // A standard font (one of the 14 every reader has) as a font of the page, added when needed;
    // its resource name, or empty.
    std::string Standard(const std::string& baseFont);
    // Whether `resource` is a font this editor added to the page (Embed, Standard); `face`
    // receives the installed face it was cut from (empty for a standard font).
    bool AddedHere(const std::string& resource, std::string* face) const;
    // Removes fonts this editor added to the page that no text names any more: those of them the
    // page's own resources hold that `inUse` (given them) does not answer. Their objects are
    // remembered: an undo may put back text that shows them.
    void Prune(const std::function<std::set<std::string>(const std::set<std::string>&)>& inUse);
    // Copies of the fonts among `names` that this editor added to the page (those Prune may drop),
    // as the page holds them now; one copy per font while the document stays the same.
    KeptFonts Keep(const std::set<std::string>& names);
    // Gives the page back those of `names` that it lacks now: a font Prune removed, else the copy
    // in `kept`. False when one of `names` is still not a font of the page, or is another font
    // than the copy kept under that name.
    bool Revive(const std::set<std::string>& names, const KeptFonts& kept = {});

    pdf_document* Doc() const { return m_doc; }

private:
    struct Agreement {
        int compared = 0;  // characters the font holds (word gaps and controls aside)
        int missing = 0;   // of them, without a glyph in the face
        int differing = 0; // of the others, with another advance
    };
    Agreement Compare(const std::string& resource, const std::string& file);
    // A font of the page with its map from Unicode to codes built; null when text cannot be
    // written in it.
    PageFont* Mapped(const std::string& resource);

    pdf_document* m_doc = nullptr;
    pdf_obj* m_page = nullptr;
    int m_pageNum = 0; // the page's object number
    std::map<std::string, std::unique_ptr<PageFont>> m_pageFonts;
    std::map<std::string, std::unique_ptr<Face>> m_faces;
    std::map<std::string, AddedFace> m_added;                          // face file -> its font on the page
    std::set<std::string> m_standard;                                  // standard fonts added (resource names)
    std::map<std::pair<std::string, std::string>, bool> m_sameMetrics; // (resource, face) -> verdict
    std::map<std::string, int> m_pruned;                   // resource name -> object number of a font Prune removed
    std::map<int, std::shared_ptr<const KeptFont>> m_kept; // object number -> its copy
};

// Fonts this editor adds to a page are named "VF<n>" (cut from installed faces) and "VS<n>"
// (standard fonts), also when a later session reads them back from the page.
bool AddedByEditor(const char* name);

// The standard face of a family for a weight and slant ("Helvetica-BoldOblique"); empty when
// `name` is not of a standard family.
std::string StandardVariant(const QString& name, bool bold, bool italic);

// Installed faces (fontconfig). A file "path#index", or empty when none fits.
// The installed faces whose PostScript name is `name` (letter case counts).
std::vector<std::string> FacesNamed(const QString& postScriptName);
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
// Up to `limit` installed faces in the order FindFaceWhere tries them, each with whether it is
// TrueType (embedded as FontFile2, which every reader takes) rather than CFF.
struct FoundFace {
    std::string file;
    bool trueType = false;
};
std::vector<FoundFace> FindFacesWhere(const QString& family, bool bold, bool italic, char32_t mustHave,
                                      const std::function<bool(const InstalledFace&)>& accept, size_t limit);
// Every installed family name.
QStringList InstalledFamilies();
// The characters an installed face ("path#index") has glyphs for, as a test; null when the file
// cannot be read.
std::function<bool(char32_t)> FaceCoverage(const std::string& file);
// The installed face that holds `c`, near to `family`.
std::string FaceFor(char32_t c, const QString& family, bool bold, bool italic);

} // namespace mupara
