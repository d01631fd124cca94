#pragma once
// The pictures a watermark or background draws: an image file or a page of a PDF file, added to
// the document once and shared by every stamped page.

#include "engine/mupdf/design/MuDesignCache.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <string>

namespace mu::design {

// Images larger than this many pixels are refused (about 8,000 x 8,000).
constexpr long long kMaxSourcePixels = 64LL * 1000 * 1000;

class DesignSources {
public:
    ~DesignSources() = default;
    void Clear(fz_context* ctx);
    void ForgetDocument(fz_context* ctx, pdf_document* doc);
    // The image object and its size in points. Throws when the file is not an image or too big.
    pdf_obj* Image(fz_context* ctx, pdf_document* doc, const QString& path, float* width, float* height);
    // A form holding the page (0-based) of a PDF file, opened with the password when it needs one;
    // its box in *box. Throws when the file does not open, the password is wrong or the page is
    // missing.
    pdf_obj* PdfPage(fz_context* ctx, pdf_document* doc, const QString& path, const QByteArray& password, int page,
                     fz_rect* box);

private:
    struct Made : MadeObject {
        float w = 0, h = 0;
        fz_rect box = fz_empty_rect;
    };
    Made* Find(fz_context* ctx, pdf_document* doc, const std::string& key);
    std::map<std::string, Made> m_made;
};

} // namespace mu::design
