#pragma once
// Fonts of stamped texts. A standard face is written as a standard font without its file; any
// other face is found on the machine and embedded once per document; characters a face lacks
// come from the library's fallback fonts.

#include "engine/mupdf/design/MuDesignCache.h"

#include <QString>

#include <map>
#include <string>
#include <vector>

namespace mu::design {

// One piece of a line drawn with one font.
struct TextRun {
    std::string resource; // font resource name in the form
    std::string codes;    // hex codes for Tj
    float width = 0;      // in points at the run's size
};

struct EncodedLine {
    std::vector<TextRun> runs;
    float width = 0;
};

class DesignFonts {
public:
    ~DesignFonts();
    void Clear(fz_context* ctx);
    // Drops the objects made for a document that goes away (a preview's scratch copy).
    void ForgetDocument(fz_context* ctx, pdf_document* doc);

    // Loads the face (once). A face that cannot be found becomes Helvetica.
    void SetFace(fz_context* ctx, const QString& face);
    // Encodes one line at `size` points for `doc`; adds the fonts it uses to `fontDict`.
    EncodedLine Encode(fz_context* ctx, pdf_document* doc, pdf_obj* fontDict, const QString& line, float size);
    float Ascender(fz_context* ctx) const;
    float Descender(fz_context* ctx) const;
    // The standard font name a face maps to, or empty.
    static std::string StandardName(const QString& face);

private:
    pdf_obj* SimpleFont(fz_context* ctx, pdf_document* doc);
    pdf_obj* CidFont(fz_context* ctx, pdf_document* doc, fz_font* font);
    std::string ResourceFor(fz_context* ctx, pdf_obj* fontDict, pdf_obj* ref);

    QString m_face;
    std::string m_standard; // non-empty when the face is a standard font
    fz_font* m_font = nullptr;
    std::map<std::string, MadeObject> m_made; // "std" or a font pointer -> font object
    std::map<std::string, fz_font*> m_loaded; // face -> font
};

} // namespace mu::design
