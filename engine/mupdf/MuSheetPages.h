#pragma once
// The sheets of a print file as a PDF document of their own. A printed page is placed as a form
// copied from its document (each document's objects copied once per file, so pages sharing fonts
// and images share their copies), its printed annotations as their appearance forms; pictures,
// lines and text are drawn as plain content. Grey pages keep their vectors: the page is drawn in
// an isolated group on white and its colour taken away by a saturation blend over it.
//
// Sheet lengths are points with the origin at the sheet's top left, y downward. Every method
// throws mu::Error on a library failure and is called outside mu::Call.

#include "engine/mupdf/MuGraftMap.h"
#include "engine/mupdf/MuPdf.h"
#include "engine/mupdf/design/MuDesignFonts.h"

#include <QString>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace mu {

class SheetPages {
public:
    SheetPages();
    ~SheetPages();
    SheetPages(const SheetPages&) = delete;
    SheetPages& operator=(const SheetPages&) = delete;

    void BeginSheet(float width, float height);
    bool InSheet() const { return m_contents != nullptr; }
    // `page` through `pageToSheet` (the page's own space to the sheet) inside `clip` (empty: none):
    // its contents when `contents` is set, then `annots` (of that page, as the print chose them).
    void PlacePage(pdf_page* page, bool contents, const std::vector<pdf_annot*>& annots, fz_matrix pageToSheet,
                   fz_rect clip, bool grayscale);
    void DrawImage(fz_image* image, fz_rect where, fz_rect clip);
    void DrawLine(fz_point from, fz_point to, float width);
    // Black text with its baseline's start at (x, y).
    void DrawText(float x, float y, const QString& text, float size);
    void EndSheet();
    // The whole file, compressed, unused objects left out.
    void Write(fz_output* out);

private:
    struct PlacedForm {
        pdf_obj* form = nullptr; // in m_doc
        fz_rect box = fz_empty_rect;
    };
    GraftMap& MapFor(pdf_document* src);
    void CopyLayers(pdf_document* src, GraftMap& map);
    const PlacedForm& PageForm(pdf_page* page);
    // The drawing of the page and its annotations in the page's own space: operators into `ops`,
    // names into `resources`; `box` grows by what is drawn.
    void AppendPage(pdf_page* page, bool contents, const std::vector<pdf_annot*>& annots, pdf_obj* resources,
                    std::string& ops, fz_rect* box);
    pdf_obj* GreyGroup(pdf_page* page, bool contents, const std::vector<pdf_annot*>& annots);
    std::string AddResource(pdf_obj* resources, pdf_obj* kind, pdf_obj* ref);
    void Append(const std::string& ops);

    pdf_document* m_doc = nullptr;
    fz_buffer* m_contents = nullptr; // of the sheet being drawn
    pdf_obj* m_resources = nullptr;
    fz_rect m_sheet = fz_empty_rect;
    int m_names = 0;
    std::map<pdf_document*, std::unique_ptr<GraftMap>> m_maps;
    std::map<std::pair<pdf_document*, int>, PlacedForm> m_forms; // by source page object
    design::DesignFonts m_fonts;
    bool m_fontSet = false;
};

} // namespace mu
