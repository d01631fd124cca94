/*
 * Builds a new PDF sheet by sheet, placing pages of other documents, images, lines and text on
 * each sheet. BeginSheet opens a content buffer and a resource dictionary, the drawing methods
 * append PDF operators to the one and enter what they use in the other, and EndSheet turns both
 * into a page; Write needs every sheet ended. Source pages become form objects, grafted through
 * one map per source document and cached, so a page placed repeatedly is stored once. Coordinates
 * on a sheet run downward from its top left.
 */
#include "engine/mupdf/MuSheetPages.h"

#include "engine/PdfNumber.h"
#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuGraft.h"
#include "engine/mupdf/MuOwned.h"

namespace mu {

namespace {

// A space follows every number, the last too, so the caller can append the operator directly.
void AppendNumbers(std::string& ops, std::initializer_list<double> values)
{
    for (double v : values) {
        AppendPdfNumber(ops, v);
        ops += ' ';
    }
}

// The operator multiplies into the current matrix and lasts until the enclosing Q, so callers that
// need it undone open a q first.
void AppendMatrix(std::string& ops, fz_matrix m)
{
    AppendNumbers(ops, {m.a, m.b, m.c, m.d, m.e, m.f});
    ops += "cm\n";
}

// The operator wants a corner and a size: the rectangle from (10, 20) to (110, 70) gives 10 20 100
// 50. `paint` may hold several operators, as in "f Q", which also closes a q opened by the caller.
void AppendRect(std::string& ops, fz_rect r, const char* paint)
{
    AppendNumbers(ops, {r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0});
    ops += "re ";
    ops += paint;
    ops += '\n';
}

// An empty rectangle means no clipping, not that everything is clipped away.
void AppendClip(std::string& ops, fz_rect clip)
{
    if (!fz_is_empty_rect(clip))
        AppendRect(ops, clip, "W n");
}

// The annotation is drawn at all by the library's own run of it (which the preview uses): hidden
// ones, ones hidden from view or by their layer, and form fields without a type or name are not.
bool AnnotDrawn(fz_context* ctx, pdf_annot* annot)
{
    pdf_obj* obj = pdf_annot_obj(ctx, annot);
    const int flags = pdf_annot_flags(ctx, annot);
    if (flags & (PDF_ANNOT_IS_INVISIBLE | PDF_ANNOT_IS_HIDDEN | PDF_ANNOT_IS_NO_VIEW))
        return false;
    // Both keys may be set on a parent field, hence the inheritable lookup.
    if (pdf_name_eq(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Subtype)), PDF_NAME(Widget)) &&
        (!pdf_dict_get_inheritable(ctx, obj, PDF_NAME(FT)) || !pdf_dict_get_inheritable(ctx, obj, PDF_NAME(T))))
        return false;
    pdf_document* doc = pdf_get_bound_document(ctx, obj);
    return !pdf_is_ocg_hidden(ctx, doc, nullptr, "View", pdf_dict_get(ctx, obj, PDF_NAME(OC)));
}

} // namespace

SheetPages::SheetPages()
{
    fz_context* ctx = Ctx();
    Call(ctx, [&] { m_doc = pdf_create_document(ctx); });
}

SheetPages::~SheetPages()
{
    // What was made in the document is released before the document itself.
    fz_context* ctx = Ctx();
    for (auto& [key, placed] : m_forms)
        pdf_drop_obj(ctx, placed.form); // by hand: the cache holds plain references
    m_fonts.Clear(ctx);
    fz_drop_buffer(ctx, m_contents); // by hand: a sheet left open
    pdf_drop_obj(ctx, m_resources);  // by hand: a sheet left open
    DropPdfDocument(ctx, m_doc);
}

// Returns the name without its slash. The dictionary takes a reference of its own, so the caller
// still drops the one it holds.
std::string SheetPages::AddResource(pdf_obj* resources, pdf_obj* kind, pdf_obj* ref)
{
    fz_context* ctx = Ctx();
    char name[24];
    // The counter runs on across sheets and grey groups, so no name repeats in any dictionary: R1,
    // R2 and so on.
    std::snprintf(name, sizeof name, "R%d", ++m_names);
    Call(ctx, [&] {
        pdf_obj* dict = pdf_dict_get(ctx, resources, kind);
        if (!dict)
            dict = pdf_dict_put_dict(ctx, resources, kind, 4);
        pdf_dict_puts(ctx, dict, name, ref);
    });
    return name;
}

// Needs an open sheet, since the buffer exists only between BeginSheet and EndSheet; the public
// drawing methods check this first.
void SheetPages::Append(const std::string& ops)
{
    fz_context* ctx = Ctx();
    Call(ctx, [&] { fz_append_data(ctx, m_contents, ops.data(), ops.size()); });
}

void SheetPages::BeginSheet(float width, float height)
{
    fz_context* ctx = Ctx();
    // A second start would overwrite the open sheet's buffer and dictionary and leak them.
    if (InSheet())
        throw Error(FZ_ERROR_GENERIC, "a sheet is already open");
    Call(ctx, [&] {
        m_contents = fz_new_buffer(ctx, 4096);
        m_resources = pdf_new_dict(ctx, m_doc, 4);
    });
    m_sheet = fz_make_rect(0, 0, width, height);
    // The sheet's space with y downward, as the layout measures it.
    std::string ops;
    // With a height of 842, y = 0 lands at 842, the top edge in PDF space. No q precedes this, so
    // it holds for the whole sheet, and each drawing must restore the state it changes.
    AppendMatrix(ops, fz_make_matrix(1, 0, 0, -1, 0, height));
    Append(ops);
}

void SheetPages::EndSheet()
{
    fz_context* ctx = Ctx();
    if (!InSheet())
        throw Error(FZ_ERROR_GENERIC, "no sheet is open");
    Owned<pdf_obj> page(ctx);
    // Adding only creates the page object; inserting it at the current page count puts it last in
    // the page tree.
    Call(ctx, [&] {
        page.reset(pdf_add_page(ctx, m_doc, m_sheet, 0, m_resources, m_contents));
        pdf_insert_page(ctx, m_doc, pdf_count_pages(ctx, m_doc), page);
    });
    // Nulling the members as they are dropped keeps the destructor from dropping them again.
    fz_drop_buffer(ctx, std::exchange(m_contents, nullptr)); // by hand: the sheet's own
    pdf_drop_obj(ctx, std::exchange(m_resources, nullptr));  // by hand: the sheet's own
}

// The key is the document's address, so a source must stay open as long as this object is in use:
// another document at the same address would get the old one's map.
GraftMap& SheetPages::MapFor(pdf_document* src)
{
    auto it = m_maps.find(src);
    if (it != m_maps.end())
        return *it->second;
    GraftMap& map = *m_maps.emplace(src, std::make_unique<GraftMap>(m_doc)).first->second;
    CopyLayers(src, map);
    return map;
}

void SheetPages::CopyLayers(pdf_document* src, GraftMap& map)
{
    // The layers of the document come along with the state they print in: shown or hidden for
    // every reader of the file, whatever it draws for viewing.
    fz_context* ctx = Ctx();
    // Runs once per source, from MapFor, so no layer is listed twice. The lists are created only
    // when absent because several sources add to the same ones. With three layers of which one is
    // hidden in print, OCGs gains three entries and OFF one.
    Call(ctx, [&] {
        pdf_obj* ocgs = pdf_dict_getp(ctx, pdf_trailer(ctx, src), "Root/OCProperties/OCGs");
        const int n = pdf_array_len(ctx, ocgs);
        if (n == 0)
            return;
        pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, m_doc), PDF_NAME(Root));
        pdf_obj* props = pdf_dict_get(ctx, root, PDF_NAME(OCProperties));
        if (!props)
            props = pdf_dict_put_dict(ctx, root, PDF_NAME(OCProperties), 2);
        pdf_obj* all = pdf_dict_get(ctx, props, PDF_NAME(OCGs));
        if (!all)
            all = pdf_dict_put_array(ctx, props, PDF_NAME(OCGs), n);
        pdf_obj* config = pdf_dict_get(ctx, props, PDF_NAME(D));
        if (!config)
            config = pdf_dict_put_dict(ctx, props, PDF_NAME(D), 2);
        pdf_obj* off = pdf_dict_get(ctx, config, PDF_NAME(OFF));
        if (!off)
            off = pdf_dict_put_array(ctx, config, PDF_NAME(OFF), 2);
        for (int i = 0; i < n; ++i) {
            pdf_obj* ocg = pdf_array_get(ctx, ocgs, i);
            // Page contents reach a layer by reference, so an entry that is not an indirect object
            // cannot be matched to them.
            if (!pdf_is_indirect(ctx, ocg))
                continue;
            // Asked of the source, whose usage settings are still whole; the copy loses its own
            // below.
            const int hidden = pdf_is_ocg_hidden(ctx, src, nullptr, "Print", ocg);
            pdf_obj* copy = GraftObject(ctx, &map, ocg);
            // Kept as printed for viewing as well: the copy has no say of its own per use.
            pdf_dict_del(ctx, copy, PDF_NAME(Usage));
            pdf_array_push(ctx, all, copy);
            if (hidden)
                pdf_array_push(ctx, off, copy);
            pdf_drop_obj(ctx, copy); // by hand: a longjmp skips holders
        }
    });
}

const SheetPages::PlacedForm& SheetPages::PageForm(pdf_page* page)
{
    fz_context* ctx = Ctx();
    // Object numbers are unique only within one document, so the document is part of the key.
    const auto key = std::make_pair(page->doc, pdf_to_num(ctx, page->obj));
    auto it = m_forms.find(key);
    if (it != m_forms.end())
        return it->second;
    GraftMap& map = MapFor(page->doc);
    PlacedForm placed;
    Call(ctx, [&] { placed.form = PageObjectAsForm(ctx, &map, page->obj, &placed.box); });
    // The cache takes over the reference; the destructor drops it.
    return m_forms[key] = placed;
}

// Writes operators to `ops` and enters their names in `resources`, so the two must end up in the
// same page or form. That lets the sheet and the grey group share this code. Annotations come
// after the contents and so lie on top, and `box` grows to cover all that was placed.
void SheetPages::AppendPage(pdf_page* page, bool contents, const std::vector<pdf_annot*>& annots, pdf_obj* resources,
                            std::string& ops, fz_rect* box)
{
    fz_context* ctx = Ctx();
    if (contents) {
        const PlacedForm& placed = PageForm(page);
        ops += '/' + AddResource(resources, PDF_NAME(XObject), placed.form) + " Do\n";
        *box = fz_union_rect(*box, placed.box);
    }
    GraftMap& map = MapFor(page->doc);
    for (pdf_annot* annot : annots) {
        Owned<pdf_obj> copy(ctx);
        fz_matrix at = fz_identity;
        fz_rect bounds = fz_empty_rect;
        Call(ctx, [&] {
            if (!AnnotDrawn(ctx, annot))
                return;
            // Appearances the library made for fields without one live in the document's local
            // objects, seen only while they are pushed.
            pdf_annot_push_local_xref(ctx, annot);
            // An inner try, so that the local objects are popped even when copying the appearance
            // fails.
            fz_try(ctx)
            {
                pdf_obj* ap = pdf_annot_ap(ctx, annot);
                if (pdf_is_stream(ctx, ap)) {
                    at = pdf_annot_transform(ctx, annot);
                    // The box passes through the form's own matrix, then the placement. A box of 0
                    // 0 100 50 with an identity form matrix, moved by (20, 30), covers 20 30 to
                    // 120 80. Only the placement is written to the operators, because Do applies
                    // the form's matrix itself.
                    bounds = fz_transform_rect(
                        fz_transform_rect(pdf_xobject_bbox(ctx, ap), pdf_xobject_matrix(ctx, ap)), at);
                    copy.reset(GraftObject(ctx, &map, ap));
                }
            }
            fz_always(ctx) pdf_annot_pop_local_xref(ctx, annot);
            fz_catch(ctx) fz_rethrow(ctx);
        });
        // Still empty when the annotation is not drawn or has no appearance stream.
        if (!copy)
            continue;
        ops += "q ";
        AppendMatrix(ops, at);
        ops += '/' + AddResource(resources, PDF_NAME(XObject), copy) + " Do Q\n";
        *box = fz_union_rect(*box, bounds);
    }
}

// Returns a new reference the caller must drop, or null when nothing covers any area. The
// resources are the group's own, since a form looks its names up there and not in the sheet's.
pdf_obj* SheetPages::GreyGroup(pdf_page* page, bool contents, const std::vector<pdf_annot*>& annots)
{
    fz_context* ctx = Ctx();
    Owned<pdf_obj> resources(ctx);
    Owned<pdf_obj> saturation(ctx);
    Call(ctx, [&] {
        resources.reset(pdf_new_dict(ctx, m_doc, 2));
        saturation.reset(pdf_new_dict(ctx, m_doc, 2));
        pdf_dict_put(ctx, saturation, PDF_NAME(Type), PDF_NAME(ExtGState));
        pdf_dict_put_name(ctx, saturation, PDF_NAME(BM), "Saturation");
    });
    std::string drawing;
    fz_rect box = fz_empty_rect;
    // Collected before the rest, because the white ground beneath needs the finished box.
    AppendPage(page, contents, annots, resources, drawing, &box);
    if (fz_is_empty_rect(box))
        return nullptr;
    // On white in a group of its own, then a grey of no saturation blended over it: each colour
    // keeps its luminosity and loses its hue, and nothing under the group is touched. The grey is
    // white, so the group's anti-aliased edge shows no line.
    std::string ops = "q 1 g ";
    AppendRect(ops, box, "f Q");
    ops += drawing;
    // Pure red, with a luminosity of 0.3, becomes a grey of 0.3 in all three components.
    ops += "q /" + AddResource(resources, PDF_NAME(ExtGState), saturation) + " gs 1 g ";
    AppendRect(ops, box, "f Q");
    Owned<fz_buffer> buf(ctx);
    Owned<pdf_obj> form(ctx);
    Call(ctx, [&] {
        buf.reset(fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(ops.data()), ops.size()));
        form.reset(pdf_new_xobject(ctx, m_doc, box, fz_identity, resources, buf));
        pdf_obj* group = pdf_dict_put_dict(ctx, form, PDF_NAME(Group), 3);
        pdf_dict_put(ctx, group, PDF_NAME(S), PDF_NAME(Transparency));
        // Isolated, so the blend sees only the group's own white ground and drawing, not what the
        // sheet already holds.
        pdf_dict_put_bool(ctx, group, PDF_NAME(I), 1);
        pdf_dict_put(ctx, group, PDF_NAME(CS), PDF_NAME(DeviceRGB));
    });
    return form.release();
}

void SheetPages::PlacePage(pdf_page* page, bool contents, const std::vector<pdf_annot*>& annots, fz_matrix pageToSheet,
                           fz_rect clip, bool grayscale)
{
    fz_context* ctx = Ctx();
    if (!InSheet())
        throw Error(FZ_ERROR_GENERIC, "no sheet is open");
    std::string ops = "q\n";
    // Set before the page's matrix, so the clip is measured on the sheet and not on the page.
    AppendClip(ops, clip);
    AppendMatrix(ops, pageToSheet);
    if (grayscale) {
        Owned<pdf_obj> group(ctx, GreyGroup(page, contents, annots));
        if (group)
            ops += '/' + AddResource(m_resources, PDF_NAME(XObject), group) + " Do\n";
    } else {
        // Only the grey path reads the box; here it just satisfies AppendPage.
        fz_rect box = fz_empty_rect;
        AppendPage(page, contents, annots, m_resources, ops, &box);
    }
    ops += "Q\n";
    Append(ops);
}

// For a rectangle from (10, 20) to (110, 70) the matrix is 100 0 0 -50 10 70: the picture's top, y
// = 1, lands at 20 and its bottom at 70, which is upright in the downward space.
void SheetPages::DrawImage(fz_image* image, fz_rect where, fz_rect clip)
{
    fz_context* ctx = Ctx();
    if (!InSheet())
        throw Error(FZ_ERROR_GENERIC, "no sheet is open");
    Owned<pdf_obj> ref(ctx);
    Call(ctx, [&] { ref.reset(pdf_add_image(ctx, m_doc, image)); });
    std::string ops = "q\n";
    AppendClip(ops, clip);
    // The picture's unit square, whose first row is its top, onto the rectangle.
    AppendMatrix(ops, fz_make_matrix(where.x1 - where.x0, 0, 0, where.y0 - where.y1, where.x0, where.y1));
    ops += '/' + AddResource(m_resources, PDF_NAME(XObject), ref) + " Do Q\n";
    Append(ops);
}

void SheetPages::DrawLine(fz_point from, fz_point to, float width)
{
    if (!InSheet())
        throw Error(FZ_ERROR_GENERIC, "no sheet is open");
    std::string ops = "q 0 G ";
    AppendNumbers(ops, {width});
    ops += "w ";
    AppendNumbers(ops, {from.x, from.y});
    ops += "m ";
    AppendNumbers(ops, {to.x, to.y});
    ops += "l S Q\n";
    Append(ops);
}

// The point (x, y) is where the baseline starts, not a corner of the text.
void SheetPages::DrawText(float x, float y, const QString& text, float size)
{
    fz_context* ctx = Ctx();
    if (!InSheet())
        throw Error(FZ_ERROR_GENERIC, "no sheet is open");
    // The face is chosen at the first text and kept for all sheets.
    if (!m_fontSet) {
        m_fonts.SetFace(ctx, QStringLiteral("Helvetica"));
        m_fontSet = true;
    }
    pdf_obj* fonts = nullptr;
    design::EncodedLine line;
    Call(ctx, [&] {
        fonts = pdf_dict_get(ctx, m_resources, PDF_NAME(Font));
        if (!fonts)
            fonts = pdf_dict_put_dict(ctx, m_resources, PDF_NAME(Font), 2);
        line = m_fonts.Encode(ctx, m_doc, fonts, text, size);
    });
    // Upright in the sheet's downward space: the text matrix turns y back up.
    std::string ops = "q 0 g BT\n";
    // Each run sets an absolute position, so x must advance by hand: a run 30 wide starting at 50
    // puts the next at 80.
    for (const design::TextRun& run : line.runs) {
        ops += '/' + run.resource + ' ';
        AppendNumbers(ops, {size});
        ops += "Tf 1 0 0 -1 ";
        AppendNumbers(ops, {x, y});
        ops += "Tm <" + run.codes + "> Tj\n";
        x += run.width;
    }
    ops += "ET Q\n";
    Append(ops);
}

void SheetPages::Write(fz_output* out)
{
    fz_context* ctx = Ctx();
    if (InSheet())
        throw Error(FZ_ERROR_GENERIC, "a sheet is still open");
    pdf_write_options opts = pdf_default_write_options;
    opts.do_compress = 1;
    // Objects that nothing refers to are left out of the file.
    opts.do_garbage = 1;
    Call(ctx, [&] {
        pdf_write_document(ctx, m_doc, out, &opts);
        // Closing flushes what is still buffered and reports a failed write here; dropping the
        // output stays with the caller.
        fz_close_output(ctx, out);
    });
}

} // namespace mu
